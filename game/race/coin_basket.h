#pragma once

#include "engine/scene/component.h"

namespace game {

/// A coin pickup worth 100 coins, on an object whose collider is a trigger. Whatever enters it
/// pays into the race set-up's instance and removes the pickup; it pays once, however many colliders
/// of one vehicle enter it in the same step.
class CoinBasket : public engine::Behaviour {
public:
    static constexpr int kCoins = 100;

    void OnTriggerEnter(engine::Collider& other) override;

private:
    bool mTaken = false;
};

}  // namespace game
