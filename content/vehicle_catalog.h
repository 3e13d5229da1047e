#pragma once

#include <array>
#include <cstdint>

#include <glm/glm.hpp>

#include "content/looks/vehicle_look.h"
#include "content/vehicle_paints.h"

namespace content {

/// A vehicle's size class: the body it is built as.
using VehicleClass = looks::BodyStyle;

/// The body shell: overall length, width and height (metres) and the ground clearance at rest.
struct BodyData {
    float length, width, height, clearance;
};
/// Running gear: wheelbase, track (wheel centre to wheel centre), wheel radius, tyre width and
/// suspension travel, metres.
struct WheelData {
    float wheelbase, track, radius, tyreWidth, travel;
};
/// Mass (kg), the centre of mass's height above the ground at rest and its distance ahead of the
/// wheelbase's middle (metres).
struct MassData {
    float mass, comHeight, comForward;
};
/// Engine power at the wheels (kW), the top gear's limit (km/h), the lowest gear's pull as a share of
/// the vehicle's weight, and rolling resistance per kilogram (N per m/s per kg).
struct EngineData {
    float powerKw, topSpeedKmh, launch, rolling;
};
/// Tyre grip (friction coefficient), the brakes' strongest deceleration (m/s²), steering lock
/// (degrees), the suspension's damping ratio and the anti-roll bars' rate (N/m).
struct HandlingData {
    float grip, brakeDecel, steerLock, damping, antiRoll;
};
/// Colours of the look (the paint becomes the vehicle's paint material) and its add-ons.
struct LookData {
    glm::vec4 paint, accent, rim;
    std::uint32_t extras;
};

/// One vehicle as built: everything else (the race's template, its model, the garage's name and
/// ratings) is made from these values.
struct VehicleData {
    const char* name;
    VehicleClass kind;
    BodyData body;
    WheelData wheels;
    MassData mass;
    EngineData engine;
    HandlingData handling;
    LookData look;
};

/// The 25 vehicles in saved-index order.
extern const std::array<VehicleData, kVehicleCount> kVehicleCatalog;

/// A vehicle of the garage as the player sees it: its name and ratings.
struct VehicleRating {
    const char* name;
    float speed;    ///< the top speed in km/h
    float braking;  ///< 100 × the strongest braking deceleration in m/s²
    float nitro;    ///< the power-to-weight ratio in kW per tonne
};

/// The garage's ratings of a vehicle, all read from its physics values by one rule: speed is the
/// top gear's limit in km/h, braking 100 × the deceleration the brakes reach within the tyres' grip,
/// nitro the power per tonne.
VehicleRating RatingOf(const VehicleData& vehicle);
/// RatingOf for each vehicle of the catalogue, in saved-index order.
const std::array<VehicleRating, kVehicleCount>& VehicleRatings();

/// The vehicle's look: its class's body at its own proportions, its colours and its wheels where
/// its physics puts them at rest.
looks::VehicleLook LookOf(const VehicleData& vehicle);

/// Height of the ground under a vehicle at rest in the vehicle's space: every template's origin
/// rides this far above the ground, whatever its size.
inline constexpr float kRideHeight = 0.5f;
/// A tractor's front wheels are this share of its rear wheels' radius.
inline constexpr float kTractorFrontWheelShare = 0.62f;

}  // namespace content
