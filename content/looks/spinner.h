#pragma once

#include "engine/scene/component.h"

namespace content::looks {

/// Turns its object about its local vertical axis and bobs it up and down around where it started:
/// pickups that catch the eye.
class Spinner : public engine::Behaviour {
public:
    /// Turn rate, degrees per second of scaled time.
    float degreesPerSecond = 120.0f;
    /// Height of the bob above and below the start (metres) and its period (seconds); 0 height keeps
    /// the object still.
    float bobHeight = 0.15f;
    float bobSeconds = 1.6f;

    void Start() override;
    void Update() override;

private:
    float mBaseY = 0.0f;
    float mAngle = 0.0f;
    float mPhase = 0.0f;
};

/// Makes its renderer's own colour breathe between two colours: the current checkpoint's banner.
class Pulse : public engine::Behaviour {
public:
    float fromR = 1.0f, fromG = 0.55f, fromB = 0.05f;
    float toR = 1.0f, toG = 0.95f, toB = 0.3f;
    float periodSeconds = 1.2f;

    void Update() override;

private:
    float mPhase = 0.0f;
};

}  // namespace content::looks
