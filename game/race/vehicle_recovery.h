#pragma once

#include <functional>
#include <string>

#include <glm/glm.hpp>

#include "engine/core/ref.h"
#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "engine/ui/animator.h"

namespace platform {
class VehicleController;
}

namespace game {

class WaypointController;

/// When a vehicle counts as lost, and how it is put back.
struct VehicleRecoverySettings {
    /// A vehicle whose position falls below this height has left the ground for good (the scene
    /// sets it a little under its lowest ground).
    float fallBelowHeight = -1000.0f;
    /// Seconds on the roof or a side (its up axis under overturnedUp) before it is put back.
    double overturnedSeconds = 3.0;
    float overturnedUp = 0.3f;
    /// Seconds of asking to move (throttle or brake) without getting stuckDistance metres away.
    double stuckSeconds = 5.0;
    float stuckDistance = 1.0f;
    /// Seconds of the fade to black, and of the fade back.
    float fadeSeconds = 0.3f;
    /// Metres above the ground the vehicle is put down at.
    float dropHeight = 0.6f;
};

/// Keeps the player's vehicle in play: a vehicle that fell below the ground, lies on its roof or
/// side, or is stuck is put back on the route at the last checkpoint passed (the start marker
/// before the first), facing the next checkpoint, behind a short fade. The race clock runs on: a
/// reset costs time, not the level. The race screen's reset button and key call Reset.
class VehicleRecovery : public engine::Behaviour {
public:
    VehicleRecoverySettings settings;
    /// The fade overlay of the reset; its opacity follows the parameter "FadeOut".
    engine::Ref<engine::Animator> fade;
    /// The start markers by start position (1 to 10), read when no checkpoint was passed.
    std::function<engine::GameObject*(int position)> startMarker;
    /// The ground height at (x, z); without it the vehicle is put at the checkpoint's own height.
    std::function<float(float x, float z)> groundHeight;

    /// Puts the vehicle back (the fade first). False when there is nothing to put back (no
    /// vehicle, the race over, a reset under way).
    bool Reset();
    /// The reset button's and key's action.
    void PressReset() { Reset(); }
    /// True from Reset until the fade back has begun.
    bool Resetting() const { return mPhase == Phase::FadingOut; }
    /// How many times the vehicle was put back in this race.
    int Resets() const { return mResets; }
    /// Where the vehicle goes when put back now, and the way it then faces (unit, level).
    bool ResetPose(glm::vec3& position, glm::vec3& facing) const;

    void Update() override;

private:
    enum class Phase { Watching, FadingOut, FadingIn };

    /// Why the vehicle counts as lost now, or empty.
    std::string LostReason(platform::VehicleController& vehicle);
    void PutBack(platform::VehicleController& vehicle);
    WaypointController* Route() const;

    Phase mPhase = Phase::Watching;
    std::string mReason;
    double mUprightSince = -1.0;
    double mMovingSince = -1.0;
    glm::vec3 mMovingFrom{0.0f};
    int mResets = 0;
};

}  // namespace game
