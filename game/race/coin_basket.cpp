#include "game/race/coin_basket.h"

#include "engine/scene/game_object.h"
#include "game/race/car_select_and_create.h"

namespace game {

void CoinBasket::OnTriggerEnter(engine::Collider&) {
    if (mTaken) {
        return;
    }
    mTaken = true;
    CarSelectAndCreate::Instance().CoinPlus(kCoins);
    engine::Destroy(GetGameObject());
}

}  // namespace game
