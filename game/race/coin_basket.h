#pragma once

#include "game/race/pickup.h"

namespace game {

/// A coin pickup worth 100 coins (see Pickup).
class CoinBasket : public Pickup {
public:
    static constexpr int kCoins = 100;

protected:
    void Pay(CarSelectAndCreate& race) override;
};

}  // namespace game
