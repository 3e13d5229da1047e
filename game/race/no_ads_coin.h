#pragma once

#include "game/race/pickup.h"

namespace game {

/// An ad-token pickup worth one token (see Pickup).
class NoAdsCoin : public Pickup {
public:
    static constexpr int kTokens = 1;

protected:
    void Pay(CarSelectAndCreate& race) override;
};

}  // namespace game
