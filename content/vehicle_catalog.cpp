/*
 * Holds the table of physical values each vehicle is built from and derives two views of a row:
 * the ratings shown to the player and the look, which is the geometry and colours of the model.
 * RatingOf and LookOf are pure functions of one row, and VehicleRatings keeps the ratings of the
 * whole table after its first call. The order of the rows is the vehicle number that ratings,
 * specs and paint materials share, so moving a row changes which vehicle a saved index means.
 */
#include "content/vehicle_catalog.h"

#include <algorithm>

namespace content {

using looks::BodyStyle;
namespace extras = looks::extras;

// clang-format off
const std::array<VehicleData, kVehicleCount> kVehicleCatalog = {{
    {"Dune Hopper", BodyStyle::Buggy, {3.3f, 1.85f, 1.05f, 0.34f}, {2.4f, 1.6f, 0.36f, 0.3f, 0.32f},
     {820.0f, 0.52f, 0.05f}, {295.0f, 125.0f, 1.12f, 0.012f}, {1.22f, 9.5f, 34.0f, 0.3f, 6000.0f},
     {{0.95f, 0.55f, 0.1f, 1.0f}, {0.12f, 0.12f, 0.13f, 1.0f}, {0.2f, 0.2f, 0.22f, 1.0f}, extras::kLightBar}},
    {"Mud Runner", BodyStyle::Pickup, {5.2f, 1.95f, 1.25f, 0.3f}, {3.1f, 1.65f, 0.4f, 0.28f, 0.26f},
     {1950.0f, 0.78f, 0.25f}, {550.0f, 110.0f, 1.0f, 0.018f}, {1.02f, 8.2f, 32.0f, 0.38f, 14000.0f},
     {{0.45f, 0.32f, 0.2f, 1.0f}, {0.1f, 0.1f, 0.1f, 1.0f}, {0.6f, 0.6f, 0.62f, 1.0f}, extras::kRoofRack | extras::kSnorkel}},
    {"Rock Crawler", BodyStyle::Crawler, {3.9f, 1.9f, 1.35f, 0.4f}, {2.4f, 1.65f, 0.47f, 0.36f, 0.38f},
     {1750.0f, 0.8f, 0.1f}, {210.0f, 70.0f, 0.95f, 0.03f}, {1.15f, 7.4f, 38.0f, 0.45f, 5000.0f},
     {{0.2f, 0.55f, 0.25f, 1.0f}, {0.1f, 0.1f, 0.1f, 1.0f}, {0.85f, 0.75f, 0.2f, 1.0f}, extras::kSpareWheel | extras::kBullBar}},
    {"Trail Blazer", BodyStyle::Suv, {4.6f, 1.9f, 1.35f, 0.26f}, {2.75f, 1.62f, 0.38f, 0.26f, 0.24f},
     {1850.0f, 0.74f, 0.2f}, {620.0f, 120.0f, 1.09f, 0.018f}, {1.04f, 8.8f, 33.0f, 0.4f, 16000.0f},
     {{0.15f, 0.3f, 0.6f, 1.0f}, {0.12f, 0.12f, 0.13f, 1.0f}, {0.75f, 0.75f, 0.78f, 1.0f}, extras::kRoofRack}},
    {"Swamp Rat", BodyStyle::Buggy, {3.0f, 1.75f, 1.1f, 0.38f}, {2.2f, 1.5f, 0.38f, 0.32f, 0.36f},
     {760.0f, 0.55f, 0.0f}, {190.0f, 105.0f, 0.93f, 0.012f}, {1.18f, 9.0f, 36.0f, 0.28f, 4000.0f},
     {{0.35f, 0.42f, 0.18f, 1.0f}, {0.2f, 0.2f, 0.2f, 1.0f}, {0.3f, 0.3f, 0.3f, 1.0f}, 0}},
    {"Ridge Rider", BodyStyle::Jeep, {4.1f, 1.8f, 1.3f, 0.3f}, {2.5f, 1.55f, 0.39f, 0.27f, 0.28f},
     {1550.0f, 0.7f, 0.1f}, {480.0f, 115.0f, 1.05f, 0.02f}, {1.08f, 8.6f, 35.0f, 0.38f, 10000.0f},
     {{0.75f, 0.7f, 0.55f, 1.0f}, {0.15f, 0.15f, 0.15f, 1.0f}, {0.25f, 0.25f, 0.27f, 1.0f}, extras::kSpareWheel}},
    {"Gravel King", BodyStyle::Rally, {4.1f, 1.8f, 0.95f, 0.22f}, {2.5f, 1.56f, 0.33f, 0.24f, 0.22f},
     {1200.0f, 0.48f, 0.15f}, {535.0f, 140.0f, 1.24f, 0.012f}, {1.24f, 10.5f, 33.0f, 0.42f, 18000.0f},
     {{0.05f, 0.25f, 0.75f, 1.0f}, {0.95f, 0.8f, 0.1f, 1.0f}, {0.95f, 0.85f, 0.3f, 1.0f}, extras::kStripe}},
    {"Canyon Goat", BodyStyle::Pickup, {5.0f, 2.0f, 1.3f, 0.36f}, {3.0f, 1.7f, 0.43f, 0.3f, 0.32f},
     {2050.0f, 0.85f, 0.2f}, {525.0f, 105.0f, 0.95f, 0.018f}, {1.05f, 7.9f, 33.0f, 0.36f, 11000.0f},
     {{0.7f, 0.35f, 0.15f, 1.0f}, {0.1f, 0.1f, 0.1f, 1.0f}, {0.2f, 0.2f, 0.2f, 1.0f}, extras::kLightBar | extras::kBullBar}},
    {"Desert Fox", BodyStyle::Buggy, {3.6f, 1.95f, 1.0f, 0.32f}, {2.6f, 1.68f, 0.37f, 0.3f, 0.34f},
     {900.0f, 0.5f, 0.05f}, {430.0f, 145.0f, 1.29f, 0.012f}, {1.26f, 10.0f, 32.0f, 0.32f, 7000.0f},
     {{0.9f, 0.78f, 0.45f, 1.0f}, {0.55f, 0.25f, 0.1f, 1.0f}, {0.8f, 0.8f, 0.8f, 1.0f}, extras::kLightBar}},
    {"Forest Ranger", BodyStyle::Suv, {4.8f, 1.95f, 1.45f, 0.28f}, {2.85f, 1.66f, 0.39f, 0.27f, 0.26f},
     {2000.0f, 0.8f, 0.22f}, {615.0f, 115.0f, 1.05f, 0.018f}, {1.0f, 8.4f, 32.0f, 0.42f, 17000.0f},
     {{0.13f, 0.33f, 0.18f, 1.0f}, {0.75f, 0.72f, 0.6f, 1.0f}, {0.7f, 0.7f, 0.7f, 1.0f}, extras::kRoofRack | extras::kSpareWheel}},
    {"Boulder Basher", BodyStyle::MonsterTruck, {4.9f, 2.6f, 1.3f, 1.05f}, {2.9f, 2.2f, 0.82f, 0.55f, 0.55f},
     {3600.0f, 1.35f, 0.1f}, {790.0f, 95.0f, 0.9f, 0.03f}, {1.06f, 7.0f, 30.0f, 0.3f, 9000.0f},
     {{0.55f, 0.1f, 0.6f, 1.0f}, {0.9f, 0.9f, 0.1f, 1.0f}, {0.85f, 0.85f, 0.88f, 1.0f}, extras::kLightBar}},
    {"Sand Viper", BodyStyle::Buggy, {3.5f, 1.9f, 0.95f, 0.3f}, {2.55f, 1.7f, 0.36f, 0.32f, 0.36f},
     {860.0f, 0.47f, 0.0f}, {440.0f, 150.0f, 1.33f, 0.012f}, {1.28f, 10.2f, 33.0f, 0.3f, 6500.0f},
     {{0.2f, 0.8f, 0.3f, 1.0f}, {0.08f, 0.08f, 0.08f, 1.0f}, {0.15f, 0.15f, 0.15f, 1.0f}, 0}},
    {"Hill Climber", BodyStyle::Jeep, {3.8f, 1.8f, 1.4f, 0.34f}, {2.35f, 1.56f, 0.42f, 0.3f, 0.32f},
     {1650.0f, 0.76f, 0.05f}, {390.0f, 100.0f, 0.92f, 0.02f}, {1.12f, 8.0f, 37.0f, 0.4f, 8000.0f},
     {{0.85f, 0.2f, 0.15f, 1.0f}, {0.12f, 0.12f, 0.12f, 1.0f}, {0.8f, 0.8f, 0.82f, 1.0f}, extras::kSnorkel | extras::kSpareWheel}},
    {"Creek Jumper", BodyStyle::Hatchback, {4.0f, 1.75f, 1.45f, 0.24f}, {2.5f, 1.5f, 0.32f, 0.22f, 0.22f},
     {1250.0f, 0.6f, 0.3f}, {450.0f, 125.0f, 1.13f, 0.015f}, {1.1f, 9.2f, 36.0f, 0.4f, 15000.0f},
     {{0.2f, 0.65f, 0.75f, 1.0f}, {0.2f, 0.2f, 0.2f, 1.0f}, {0.75f, 0.75f, 0.78f, 1.0f}, extras::kSpoiler}},
    {"Timber Wolf", BodyStyle::Truck, {7.2f, 2.4f, 2.2f, 0.4f}, {4.2f, 1.95f, 0.55f, 0.34f, 0.26f},
     {5200.0f, 1.2f, 0.6f}, {995.0f, 90.0f, 0.83f, 0.022f}, {0.96f, 6.8f, 31.0f, 0.4f, 40000.0f},
     {{0.3f, 0.3f, 0.32f, 1.0f}, {0.6f, 0.15f, 0.1f, 1.0f}, {0.75f, 0.7f, 0.3f, 1.0f}, extras::kLogs}},
    {"Storm Chaser", BodyStyle::Suv, {4.7f, 1.95f, 1.3f, 0.27f}, {2.85f, 1.65f, 0.38f, 0.27f, 0.25f},
     {1900.0f, 0.68f, 0.2f}, {805.0f, 135.0f, 1.23f, 0.018f}, {1.14f, 9.6f, 32.0f, 0.42f, 19000.0f},
     {{0.35f, 0.35f, 0.4f, 1.0f}, {0.9f, 0.45f, 0.05f, 1.0f}, {0.1f, 0.1f, 0.1f, 1.0f}, extras::kLightBar | extras::kStripe}},
    {"Iron Mule", BodyStyle::Tractor, {4.3f, 2.2f, 2.6f, 0.45f}, {2.6f, 1.85f, 0.8f, 0.48f, 0.18f},
     {4400.0f, 1.0f, 0.4f}, {400.0f, 60.0f, 0.7f, 0.04f}, {1.15f, 6.0f, 40.0f, 0.45f, 30000.0f},
     {{0.15f, 0.45f, 0.15f, 1.0f}, {0.85f, 0.75f, 0.1f, 1.0f}, {0.95f, 0.8f, 0.1f, 1.0f}, 0}},
    {"Red Scorpion", BodyStyle::Rally, {4.0f, 1.78f, 0.92f, 0.2f}, {2.45f, 1.55f, 0.33f, 0.24f, 0.22f},
     {1150.0f, 0.46f, 0.1f}, {575.0f, 148.0f, 1.32f, 0.012f}, {1.27f, 10.8f, 33.0f, 0.44f, 19000.0f},
     {{0.8f, 0.05f, 0.05f, 1.0f}, {0.1f, 0.1f, 0.1f, 1.0f}, {0.9f, 0.9f, 0.9f, 1.0f}, extras::kStripe}},
    {"Glacier Bear", BodyStyle::Van, {5.2f, 2.0f, 2.05f, 0.3f}, {3.25f, 1.7f, 0.4f, 0.26f, 0.24f},
     {2500.0f, 0.95f, 0.35f}, {580.0f, 100.0f, 0.91f, 0.018f}, {0.98f, 7.6f, 32.0f, 0.4f, 20000.0f},
     {{0.9f, 0.92f, 0.95f, 1.0f}, {0.2f, 0.45f, 0.7f, 1.0f}, {0.6f, 0.6f, 0.65f, 1.0f}, extras::kRoofRack}},
    {"Lava Runner", BodyStyle::Pickup, {5.1f, 2.0f, 1.2f, 0.28f}, {3.1f, 1.7f, 0.39f, 0.3f, 0.28f},
     {1850.0f, 0.7f, 0.2f}, {840.0f, 140.0f, 1.27f, 0.018f}, {1.18f, 9.4f, 32.0f, 0.38f, 17000.0f},
     {{0.95f, 0.35f, 0.05f, 1.0f}, {0.08f, 0.08f, 0.08f, 1.0f}, {0.1f, 0.1f, 0.1f, 1.0f}, extras::kStripe}},
    {"Thunder Bull", BodyStyle::MonsterTruck, {4.7f, 2.5f, 1.25f, 1.0f}, {3.1f, 2.1f, 0.78f, 0.52f, 0.55f},
     {3300.0f, 1.12f, 0.0f}, {800.0f, 100.0f, 0.95f, 0.03f}, {1.1f, 7.4f, 30.0f, 0.3f, 8000.0f},
     {{0.1f, 0.2f, 0.55f, 1.0f}, {0.95f, 0.35f, 0.1f, 1.0f}, {0.9f, 0.9f, 0.92f, 1.0f}, extras::kBullBar}},
    {"Night Owl", BodyStyle::Van, {5.0f, 1.95f, 1.95f, 0.28f}, {3.1f, 1.66f, 0.38f, 0.25f, 0.22f},
     {2300.0f, 0.9f, 0.3f}, {645.0f, 110.0f, 1.0f, 0.018f}, {1.02f, 8.0f, 34.0f, 0.42f, 22000.0f},
     {{0.08f, 0.08f, 0.1f, 1.0f}, {0.5f, 0.1f, 0.6f, 1.0f}, {0.6f, 0.1f, 0.7f, 1.0f}, extras::kLightBar}},
    {"Steel Rhino", BodyStyle::Truck, {6.8f, 2.45f, 2.4f, 0.45f}, {3.9f, 2.0f, 0.58f, 0.38f, 0.28f},
     {6000.0f, 1.3f, 0.5f}, {905.0f, 80.0f, 0.74f, 0.022f}, {0.95f, 6.4f, 30.0f, 0.42f, 45000.0f},
     {{0.55f, 0.6f, 0.65f, 1.0f}, {0.15f, 0.3f, 0.5f, 1.0f}, {0.7f, 0.7f, 0.72f, 1.0f}, extras::kContainer}},
    {"Sky Hawk", BodyStyle::Hatchback, {3.9f, 1.75f, 1.4f, 0.22f}, {2.45f, 1.5f, 0.32f, 0.22f, 0.21f},
     {1150.0f, 0.56f, 0.3f}, {480.0f, 135.0f, 1.21f, 0.015f}, {1.15f, 9.8f, 36.0f, 0.42f, 16000.0f},
     {{0.95f, 0.85f, 0.15f, 1.0f}, {0.1f, 0.1f, 0.1f, 1.0f}, {0.15f, 0.15f, 0.15f, 1.0f}, extras::kSpoiler | extras::kStripe}},
    {"Wild Mustang", BodyStyle::Rally, {4.3f, 1.85f, 1.0f, 0.24f}, {2.6f, 1.6f, 0.34f, 0.26f, 0.24f},
     {1300.0f, 0.5f, 0.2f}, {595.0f, 142.0f, 1.26f, 0.012f}, {1.22f, 10.4f, 33.0f, 0.4f, 17000.0f},
     {{0.95f, 0.95f, 0.95f, 1.0f}, {0.1f, 0.2f, 0.7f, 1.0f}, {0.2f, 0.2f, 0.7f, 1.0f}, extras::kStripe | extras::kSpoiler}},
}};
// clang-format on

namespace {

// Turns the grip coefficient into the greatest deceleration the tyres can pass on, in m/s².
constexpr float kGravity = 9.81f;

/// Share of the overhang (length beyond the wheelbase) that lies ahead of the front axle.
float FrontOverhangShare(VehicleClass kind) {
    // A share above one half moves the body forward over its wheels, one below moves it back. A
    // style not listed here gets an even split, which centres the body on the wheelbase.
    switch (kind) {
        case BodyStyle::Truck:
            return 0.4f;
        case BodyStyle::Tractor:
            return 0.75f;
        case BodyStyle::Van:
        case BodyStyle::Hatchback:
        case BodyStyle::Rally:
            return 0.55f;
        default:
            return 0.5f;
    }
}

/// Whether the class's wheels stand out beside the body rather than under it.
bool WheelsStandProud(VehicleClass kind) {
    // The three styles excluded here keep their full body width in LookOf; the others have their
    // shell narrowed to fit between the wheels. A new style counts as standing proud unless it is
    // added to this test.
    return kind != BodyStyle::Buggy && kind != BodyStyle::Tractor && kind != BodyStyle::Truck;
}

}  // namespace

VehicleRating RatingOf(const VehicleData& vehicle) {
    VehicleRating rating;
    // Only the pointer is copied, so the text must outlive the rating. The catalogue's names are
    // string literals, which last for the whole run.
    rating.name = vehicle.name;
    rating.speed = vehicle.engine.topSpeedKmh;
    // The lower of the two limits counts. Dune Hopper's tyres could hold 1.22 × 9.81 = 11.97 m/s²,
    // but its brakes reach 9.5, so it rates 950. A grip of 0.8 would cap the same brakes at 7.85
    // and give 785.
    rating.braking = 100.0f * std::min(vehicle.handling.brakeDecel, vehicle.handling.grip * kGravity);
    // Watts per kilogram equal kilowatts per tonne, so no further scaling is needed: 295 kW over
    // 820 kg gives about 360. A mass of zero or less rates 0 instead of dividing by it.
    rating.nitro = vehicle.mass.mass > 0.0f ? vehicle.engine.powerKw * 1000.0f / vehicle.mass.mass : 0.0f;
    return rating;
}

const std::array<VehicleRating, kVehicleCount>& VehicleRatings() {
    // Filled once, on the first call, which the language makes safe from several threads. The
    // returned reference stays valid afterwards, so callers may keep it.
    static const std::array<VehicleRating, kVehicleCount> ratings = [] {
        std::array<VehicleRating, kVehicleCount> made{};
        for (size_t i = 0; i < made.size(); ++i)
            made[i] = RatingOf(kVehicleCatalog[i]);
        return made;
    }();
    return ratings;
}

// Lengths are in the vehicle's space: x to the right, y up, z ahead, with z = 0 at the middle of
// the wheelbase. SpecOf takes the wheel centres and radii, the ground height, the underside and
// the body's centre from this result for the suspension and the collider, so a change here alters
// how the vehicle drives as well as how it looks.
looks::VehicleLook LookOf(const VehicleData& vehicle) {
    looks::VehicleLook look;
    look.style = vehicle.kind;
    look.length = vehicle.body.length;
    look.width = vehicle.body.width;
    // For Mud Runner the shell becomes 1.65 + 0.2 × 0.28 = 1.706 m wide instead of 1.95, leaving
    // 0.4 of a tyre's width, 0.112 m, outside it on each side. The minimum keeps a body that is
    // already narrower as it is. The collider in SpecOf still uses the full body width.
    if (WheelsStandProud(vehicle.kind)) {
        // The shell sits between the wheels, whose outer part stands out under the flares.
        look.width = std::min(vehicle.body.width, vehicle.wheels.track + 0.2f * vehicle.wheels.tyreWidth);
    }
    // The origin rides kRideHeight above the ground, so the ground lies at -0.5 and heights are
    // counted up from there. Dune Hopper's clearance of 0.34 puts its underside at -0.16.
    look.groundY = -kRideHeight;
    look.underside = look.groundY + vehicle.body.clearance;
    look.height = vehicle.body.height;
    // A wheelbase longer than the body counts as no overhang, which leaves the body centred.
    const float overhang = std::max(vehicle.body.length - vehicle.wheels.wheelbase, 0.0f);
    const float front = overhang * FrontOverhangShare(vehicle.kind);
    // The body reaches half the wheelbase plus its overhang at either end, so its centre lies at
    // half the difference between the front and rear overhangs. Timber Wolf has 7.2 - 4.2 = 3.0 m
    // of overhang, 1.2 ahead and 1.8 behind, giving -0.3; Iron Mule has 1.275 and 0.425, giving
    // +0.425.
    look.centreZ = (front - (overhang - front)) * 0.5f;
    look.paint = vehicle.look.paint;
    look.accent = vehicle.look.accent;
    look.rim = vehicle.look.rim;
    look.extras = vehicle.look.extras;
    const bool tractor = vehicle.kind == BodyStyle::Tractor;
    const bool truck = vehicle.kind == BodyStyle::Truck;
    // The order is front left, front right, rear left, rear right: the first two are the front
    // axle and even indices are on the left. SpecOf and the wheel names in the vehicle templates
    // rely on the same order.
    for (int i = 0; i < 4; ++i) {
        looks::WheelLook& wheel = look.wheels[static_cast<size_t>(i)];
        const bool frontAxle = i < 2;
        // Only a tractor's front wheels shrink: Iron Mule's 0.8 m becomes 0.496 m.
        wheel.radius = vehicle.wheels.radius * (tractor && frontAxle ? kTractorFrontWheelShare : 1.0f);
        // Iron Mule's front tyres narrow from 0.48 to 0.288 m, and Timber Wolf's rear ones widen
        // from 0.34 to 0.646 m to cover a twin pair. The vehicle templates pass these widths to
        // the track emitters, so they also set how wide the tread prints are.
        wheel.width = vehicle.wheels.tyreWidth * (tractor && frontAxle ? 0.6f : 1.0f) *
                      (truck && !frontAxle ? 1.9f : 1.0f);
        wheel.dual = truck && !frontAxle;
        // The height comes from this wheel's own radius, which must be set first, so small and
        // large wheels alike rest on the ground. For Iron Mule the front centres lie at -0.004 and
        // the rear ones at 0.3.
        wheel.centre = {(i % 2 == 0 ? -0.5f : 0.5f) * vehicle.wheels.track, look.groundY + wheel.radius,
                        (frontAxle ? 0.5f : -0.5f) * vehicle.wheels.wheelbase};
    }
    return look;
}

}  // namespace content
