#include "game/race/no_ads_coin.h"

#include "engine/scene/game_object.h"
#include "game/race/car_select_and_create.h"

namespace game {

void NoAdsCoin::OnTriggerEnter(engine::Collider&) {
    if (mTaken) {
        return;
    }
    mTaken = true;
    CarSelectAndCreate::Instance().AdsCoinPlus(kTokens);
    engine::Destroy(GetGameObject());
}

}  // namespace game
