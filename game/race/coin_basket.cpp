/*
 * Passes the basket's fixed worth to the race's coin counter.
 */
#include "game/race/coin_basket.h"

#include "game/race/car_select_and_create.h"

namespace game {

void CoinBasket::Pay(CarSelectAndCreate& race) {
    race.CoinPlus(kCoins);
}

}  // namespace game
