/*
 * Passes the pickup's fixed worth to the race's ad-token counter.
 */
#include "game/race/no_ads_coin.h"

#include "game/race/car_select_and_create.h"

namespace game {

void NoAdsCoin::Pay(CarSelectAndCreate& race) {
    race.AdsCoinPlus(kTokens);
}

}  // namespace game
