#pragma once

#include "engine/scene/component.h"

namespace game {

/// An ad-token pickup worth one token, on an object whose collider is a trigger. Whatever enters it
/// pays into the race set-up's instance and removes the pickup; it pays once.
class NoAdsCoin : public engine::Behaviour {
public:
    static constexpr int kTokens = 1;

    void OnTriggerEnter(engine::Collider& other) override;

private:
    bool mTaken = false;
};

}  // namespace game
