#pragma once

#include "platform/vehicle/driving_input.h"

namespace game {

/// What the keyboard and the game pad ask of the vehicle this frame: W or Up accelerates, S or
/// Down brakes and then reverses, A/D or Left/Right steer, Space holds the handbrake; the pad's left
/// stick steers, its right trigger accelerates, its left trigger brakes and reverses and its bottom
/// face button holds the handbrake. Both add up (clamped).
platform::DrivingInput PlayerDrivingInput();

}  // namespace game
