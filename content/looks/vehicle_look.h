#pragma once

#include <array>
#include <cstdint>

#include <glm/glm.hpp>

namespace content::looks {

/// The body a vehicle's model is built as.
enum class BodyStyle : std::uint8_t {
    Buggy,
    Hatchback,
    Rally,
    Jeep,
    Crawler,
    Pickup,
    Suv,
    Van,
    Truck,
    Tractor,
    MonsterTruck,
};

/// Add-ons a body may carry (bits of VehicleLook::extras).
namespace extras {
inline constexpr std::uint32_t kRoofRack = 1u << 0;
inline constexpr std::uint32_t kLightBar = 1u << 1;
inline constexpr std::uint32_t kSpoiler = 1u << 2;
inline constexpr std::uint32_t kSnorkel = 1u << 3;
inline constexpr std::uint32_t kSpareWheel = 1u << 4;
inline constexpr std::uint32_t kLogs = 1u << 5;
inline constexpr std::uint32_t kContainer = 1u << 6;
inline constexpr std::uint32_t kStripe = 1u << 7;
inline constexpr std::uint32_t kBullBar = 1u << 8;
}  // namespace extras

/// One wheel of the model at rest, in the vehicle's space.
struct WheelLook {
    glm::vec3 centre{0.0f};
    float radius = 0.35f;
    float width = 0.25f;
    /// Twin tyres side by side (a truck's rear axle).
    bool dual = false;
};

/// What the renderer is given to draw one vehicle: the body's style and proportions, its colours and
/// where its wheels stand. The vehicle's space has x to the right, y up and z forward; the paint's
/// colour lives on the vehicle's paint material, every other colour is baked into the meshes.
struct VehicleLook {
    BodyStyle style = BodyStyle::Hatchback;
    /// The body shell: length (z), width (x), height above its underside, the underside's height and
    /// the shell's middle along z.
    float length = 4.0f;
    float width = 1.8f;
    float height = 1.3f;
    float underside = -0.25f;
    float centreZ = 0.0f;
    /// Height of the ground under the wheels at rest.
    float groundY = -0.5f;
    /// The factory paint (the paint material's colour), trim (bumpers, cage, flares), rims, tyres
    /// and glass.
    glm::vec4 paint{0.7f, 0.7f, 0.7f, 1.0f};
    glm::vec4 accent{0.15f, 0.15f, 0.16f, 1.0f};
    glm::vec4 rim{0.75f, 0.75f, 0.78f, 1.0f};
    glm::vec4 tyre{0.09f, 0.09f, 0.1f, 1.0f};
    glm::vec4 glass{0.18f, 0.26f, 0.34f, 1.0f};
    /// Front left, front right, rear left, rear right.
    std::array<WheelLook, 4> wheels{};
    std::uint32_t extras = 0;
};

}  // namespace content::looks
