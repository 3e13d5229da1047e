/*
 * Drives the catalogue's vehicles through the physics and checks that they behave as their data
 * promises: top speed, climbing, holding on slopes, leaning, braking and rolling over. The shared
 * fixture builds a tilted plane and spawns one vehicle. A typical test then waits out the start
 * hold, sets the input, steps frames at 60 per second and compares positions or axes with those
 * noted earlier. Most suites run once per vehicle number, and tests that spawn several vehicles in
 * one body reset the engine between them. The catalogue tests at the end compare data tables
 * without running a scene.
 */
#include "content/vehicles.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <tuple>

#include <gtest/gtest.h>

#include "content/vehicle_catalog.h"
#include "content/world_content.h"
#include "engine/physics/rigidbody.h"
#include "tests/content/vehicle_drive_fixture.h"

namespace {

// Metres per second to kilometres per hour: 14 m/s is 50.4 km/h.
constexpr float kKmh = 3.6f;

/// What a vehicle does flat out on firm flat ground.
struct FlatRun {
    // Highest forward speed seen in any frame of the run, not the speed at its end.
    float topKmh = 0.0f;
    /// Seconds from the release to 100 km/h, or to 95 % of the top speed for a slower vehicle.
    float sprintSeconds = -1.0f;
    // The two times beside this start at -1, which stands for a speed that was not reached.
    float sprintTargetKmh = 0.0f;
    /// Seconds to 50 km/h, a speed every vehicle reaches.
    float to50Seconds = -1.0f;
    // Lowest y of the body's up axis during the run: 1 is level, and 0.9 is a tilt of about 26
    // degrees.
    float upright = 1.0f;
};

// Kept free of a test parameter so that a plain TEST_F can measure the whole catalogue in one
// body, while FlatOut adds the parameter for one test per vehicle.
class FlatOutRuns : public vehicle_drive::VehicleDrive {
protected:
    FlatRun Measure(int number) {
        FlatRun run;
        // The ground reaches 1500 each way from the origin, so starting at -1200 leaves 2700
        // ahead. At 40 m/s the 45 seconds below use up 1800 of that.
        if (!Spawn(number, 0.0f, 0.0f, -1200.0f))
            return run;
        const content::VehicleData& data = content::kVehicleCatalog[static_cast<size_t>(number)];
        // A vehicle with a top speed of 60 km/h is timed to 57, one with 150 to 100, so slow
        // vehicles get a target they can reach.
        run.sprintTargetKmh = std::min(100.0f, 0.95f * data.engine.topSpeedKmh);
        // Full throttle is already applied while the start hold runs out, so the clock below
        // starts with the vehicle about to move.
        Drive(1.0f);
        Seconds(HoldLeft());
        const float dt = 1.0f / 60.0f;
        // The time is that at the start of the frame, so a crossing is recorded to within one
        // frame, a sixtieth of a second.
        for (float t = 0.0f; t < 45.0f; t += dt) {
            Frames(1);
            const float kmh = vehicle->ForwardSpeed() * kKmh;
            run.topKmh = std::max(run.topKmh, kmh);
            run.upright = std::min(run.upright, vehicle->GetTransform()->Up().y);
            // The negative start value doubles as a flag, so only the first crossing is kept even
            // if the speed dips and rises again.
            if (run.sprintSeconds < 0.0f && kmh >= run.sprintTargetKmh)
                run.sprintSeconds = t;
            if (run.to50Seconds < 0.0f && kmh >= 50.0f)
                run.to50Seconds = t;
        }
        return run;
    }
};

class FlatOut : public FlatOutRuns, public ::testing::WithParamInterface<int> {};

}  // namespace

TEST_P(FlatOut, ReachesTheTopSpeedItsGearingAndPowerGive) {
    const int number = GetParam();
    const content::VehicleData& data = content::kVehicleCatalog[static_cast<size_t>(number)];
    const FlatRun run = Measure(number);
    std::printf("vehicle %2d %-15s top %6.1f km/h (data %5.1f), %.0f km/h in %5.2f s\n", number, data.name,
                run.topKmh, data.engine.topSpeedKmh, run.sprintTargetKmh, run.sprintSeconds);
    // Within five percent either way: a vehicle with 100 km/h in its data must top out between 95
    // and 105.
    EXPECT_NEAR(run.topKmh, data.engine.topSpeedKmh, 0.05f * data.engine.topSpeedKmh) << data.name;
    // Also fails when the target speed was never reached, since the time then stays at -1.
    EXPECT_GT(run.sprintSeconds, 0.0f) << data.name;
    // A monster truck rears up when it sets off, but nothing goes over.
    EXPECT_GT(run.upright, 0.9f) << data.name << " stays on its wheels flat out";
}

// The end of Range is exclusive, so the parameters are exactly the valid catalogue indices.
INSTANTIATE_TEST_SUITE_P(Catalogue, FlatOut, ::testing::Range(0, content::kVehicleCount));

namespace {

class Slopes : public vehicle_drive::VehicleDrive, public ::testing::WithParamInterface<int> {};

/// How far along the vehicle's forward axis it moved from `from`.
float Along(const platform::VehicleController& v, const glm::vec3& from) {
    // Uses the heading at the time of the call, not the one at the start. On a slope the result is
    // distance along the surface, and it is negative for a vehicle that rolled backwards.
    return glm::dot(v.GetTransform()->Position() - from, v.GetTransform()->Forward());
}

}  // namespace

TEST_P(Slopes, ClimbsAThirtyDegreeSlopeFromAStandstill) {
    const int number = GetParam();
    ASSERT_TRUE(Spawn(number, 30.0f));
    Drive(1.0f);
    Seconds(HoldLeft());
    const glm::vec3 held = vehicle->GetTransform()->Position();
    // The spawn point is raised along the slope's normal, which leans towards -z, so z begins
    // slightly below zero even without any rolling. The limit leaves room for that.
    EXPECT_GT(held.z, -0.6f) << "the start hold keeps it from rolling back down";
    Seconds(8.0f);
    EXPECT_GT(Along(*vehicle, held), 20.0f) << content::kVehicleCatalog[static_cast<size_t>(number)].name;
    // The slope's own normal, built from the same rotation as the ground. World up would not do: a
    // vehicle sitting squarely on 30 degrees has an up.y of only 0.87 and would miss the 0.9
    // limit.
    const glm::vec3 slopeUp = engine::EulerToQuat({-30.0f, 0.0f, 0.0f}) * glm::vec3(0, 1, 0);
    EXPECT_GT(glm::dot(vehicle->GetTransform()->Up(), slopeUp), 0.9f) << "on its wheels";
}

TEST_P(Slopes, StandsStillOnATenDegreeSideSlope) {
    const int number = GetParam();
    ASSERT_TRUE(Spawn(number, 0.0f, 10.0f));
    Seconds(HoldLeft());
    // Taken after the hold has ended, so settling on the suspension does not count as creeping.
    const glm::vec3 settled = vehicle->GetTransform()->Position();
    // Released and left alone: no creeping sideways down the slope.
    Seconds(4.0f);
    const glm::vec3 moved = vehicle->GetTransform()->Position() - settled;
    EXPECT_LT(glm::length(moved), 0.03f) << content::kVehicleCatalog[static_cast<size_t>(number)].name;
}

TEST_P(Slopes, LetGoOnAFifteenDegreeSlopeItHoldsUntilTheThrottleReleasesIt) {
    const int number = GetParam();
    const char* name = content::kVehicleCatalog[static_cast<size_t>(number)].name;
    // Pointing downhill, the harder case for a hold: nothing but the brakes keeps it there.
    ASSERT_TRUE(Spawn(number, -15.0f));
    // The extra half second makes sure the start hold is over, so what keeps the vehicle in place
    // from here on is not that hold.
    Seconds(HoldLeft() + 0.5f);
    const glm::vec3 held = vehicle->GetTransform()->Position();
    Seconds(4.0f);
    EXPECT_LT(glm::length(vehicle->GetTransform()->Position() - held), 0.1f) << name << " rolled away";
    Drive(1.0f);
    Seconds(3.0f);
    // Forward is downhill here, so a positive distance also shows that it left in the direction it
    // points.
    EXPECT_GT(Along(*vehicle, held), 5.0f) << name << " the throttle releases the hold";
}

TEST_P(Slopes, DrivesAndTurnsAcrossAFifteenDegreeSideSlopeOnItsWheels) {
    const int number = GetParam();
    ASSERT_TRUE(Spawn(number, 0.0f, 15.0f));
    const glm::vec3 slopeUp = engine::EulerToQuat({0.0f, 0.0f, 15.0f}) * glm::vec3(0, 1, 0);
    Seconds(HoldLeft());
    float lowest = 1.0f;
    // Along the slope at full throttle, then a turn downhill and one uphill.
    for (float steer : {0.0f, 1.0f, -1.0f}) {
        // Each steering phase lasts 150 frames, or 2.5 seconds, and follows on from the last
        // without a reset, so the turns begin at the speed already gained.
        Drive(1.0f, steer);
        for (int f = 0; f < 150; ++f) {
            Frames(1);
            lowest = std::min(lowest, glm::dot(vehicle->GetTransform()->Up(), slopeUp));
        }
    }
    // The lowest value over all three phases counts. 0.7 allows a lean of about 45 degrees from
    // the slope's normal.
    EXPECT_GT(lowest, 0.7f) << content::kVehicleCatalog[static_cast<size_t>(number)].name << " tipped";
}

TEST_P(Slopes, ASmallRockUnderTheBodyOrAWheelDoesNotStopItDead) {
    const int number = GetParam();
    const char* name = content::kVehicleCatalog[static_cast<size_t>(number)].name;
    // The smallest rocks the scenes scatter, under the middle of the body and under a wheel line.
    for (float x : {0.0f, 0.8f}) {
        // Set before Spawn, which calls it while building the scene. The position is captured by
        // value for that later call.
        extras = [x](engine::Scene& s) {
            content::ObstacleLayout rock;
            rock.kind = "rock";
            rock.position = {x, 0.0f, 12.0f};
            rock.size = {0.9f, 0.6f, 0.9f};
            content::AddObstacle(s, rock);
        };
        ASSERT_TRUE(Spawn(number));
        Seconds(HoldLeft());
        Drive(1.0f);
        Seconds(6.0f);
        // It may be slowed or turned aside, but it gets past and keeps going.
        const glm::vec3 at = vehicle->GetTransform()->Position();
        // The rock lies 12 ahead of the start, so a distance of more than 16 in any direction on
        // the plane means the vehicle is past it, even when it was turned aside.
        EXPECT_GT(glm::length(glm::vec2(at.x, at.z)), 16.0f) << name << ", rock at x " << x;
        // The body's full velocity is used and not the forward speed, so sliding or travelling at
        // an angle still counts as moving.
        EXPECT_GT(glm::length(vehicle->GetGameObject()->GetComponent<engine::Rigidbody>()->Velocity()), 3.0f)
            << name << ", rock at x " << x << " at " << at.x << " " << at.y << " " << at.z << " up "
            << vehicle->GetTransform()->Up().y;
        mEngine.reset();
    }
}

INSTANTIATE_TEST_SUITE_P(Catalogue, Slopes, ::testing::Range(0, content::kVehicleCount));

TEST_F(FlatOutRuns, ClassesDifferAsTheirDataSays) {
    std::array<FlatRun, content::kVehicleCount> runs;
    // All vehicles are measured in a single test because the comparisons below need every result
    // at once.
    for (int n = 0; n < content::kVehicleCount; ++n) {
        runs[static_cast<size_t>(n)] = Measure(n);
        mEngine.reset();
    }
    const auto& ratings = content::VehicleRatings();
    int speedPairs = 0, pullPairs = 0;
    for (size_t a = 0; a < runs.size(); ++a) {
        for (size_t b = 0; b < runs.size(); ++b) {
            // Only vehicles of different classes are compared, and each pair is visited in both
            // orders, so a one-sided condition is enough.
            if (content::kVehicleCatalog[a].kind == content::kVehicleCatalog[b].kind)
                continue;
            // Clearly faster on paper: faster on the ground.
            if (ratings[a].speed >= ratings[b].speed + 15.0f) {
                // A pair counts from a gap of 15 km/h: 115 against 100 is compared, 110 against
                // 100 is not.
                ++speedPairs;
                EXPECT_GT(runs[a].topKmh, runs[b].topKmh)
                    << ratings[a].name << " against " << ratings[b].name;
            }
            // Clearly more power per tonne and no weaker a low gear: quicker to 50 km/h.
            if (ratings[a].nitro >= 1.5f * ratings[b].nitro &&
                content::kVehicleCatalog[a].engine.launch >=
                    content::kVehicleCatalog[b].engine.launch + 0.1f) {
                // Both conditions must hold: a rating of 30 against 20 power per mass qualifies,
                // but only with a launch value at least 0.1 higher.
                ++pullPairs;
                EXPECT_LT(runs[a].to50Seconds, runs[b].to50Seconds)
                    << ratings[a].name << " against " << ratings[b].name;
            }
        }
    }
    // Without these floors the test would pass on a catalogue where no pair met the conditions and
    // nothing was compared.
    EXPECT_GT(speedPairs, 100);
    EXPECT_GT(pullPairs, 20);
}

namespace {

/// Steady turns and hard braking of one vehicle on flat ground.
class Handling : public vehicle_drive::VehicleDrive, public ::testing::WithParamInterface<int> {
protected:
    /// Sideways lean of the body, degrees, positive to its left (its right side up).
    float Lean() const {
        // The right axis points up by the sine of the lean, so y = 0.1 is about 5.7 degrees. The
        // clamp keeps a rounding error just past 1 from turning asin into NaN.
        return glm::degrees(std::asin(std::clamp(vehicle->GetTransform()->Right().y, -1.0f, 1.0f)));
    }
    /// Nose-down pitch, degrees.
    float Dive() const {
        // Negated because the forward axis points below the horizon when the nose is down.
        return -glm::degrees(std::asin(std::clamp(vehicle->GetTransform()->Forward().y, -1.0f, 1.0f)));
    }
};

}  // namespace

TEST_P(Handling, LeansOutOfTurnsAndDivesUnderBraking) {
    const int number = GetParam();
    const char* name = content::kVehicleCatalog[static_cast<size_t>(number)].name;
    ASSERT_TRUE(Spawn(number, 0.0f, 0.0f, -1000.0f));
    Drive(1.0f);
    Seconds(HoldLeft());
    // The loop ends only at 14 m/s, so every catalogue vehicle must be able to reach about 50
    // km/h.
    while (vehicle->ForwardSpeed() < 14.0f)
        Frames(1);
    // Holding 14 m/s in a right turn: the body leans out, to the left, and stays on its wheels.
    Drive(0.0f, 0.6f);
    float lean = 0.0f;
    for (int f = 0; f < 90; ++f) {
        // A simple speed hold: half throttle below 14 m/s, none above. Drive replaces the whole
        // input, so the steering has to be given again each time.
        Drive(vehicle->ForwardSpeed() < 14.0f ? 0.5f : 0.0f, 0.6f);
        Frames(1);
        // Starts from zero and keeps the maximum, so a body that leans only into the turn scores 0
        // and fails the lower limit.
        lean = std::max(lean, Lean());
    }
    EXPECT_GT(lean, 0.5f) << name;
    EXPECT_LT(lean, 12.0f) << name;
    EXPECT_GT(vehicle->GetTransform()->Up().y, 0.9f) << name;
    // Straight again, then a full stop: the nose dips.
    Drive(1.0f);
    Seconds(3.0f);
    Drive(0.0f, 0.0f, 1.0f);
    float dive = 0.0f;
    // One second of braking is watched for its peak, because the nose comes up again once the
    // vehicle slows to a stop.
    for (int f = 0; f < 60; ++f) {
        Frames(1);
        dive = std::max(dive, Dive());
    }
    std::printf("%-15s leans %.1f degrees, dives %.1f degrees\n", name, lean, dive);
    EXPECT_GT(dive, 0.3f) << name;
    EXPECT_LT(dive, 10.0f) << name;
}

INSTANTIATE_TEST_SUITE_P(Catalogue, Handling, ::testing::Range(0, content::kVehicleCount));

namespace {

class Terrain : public vehicle_drive::VehicleDrive {
protected:
    // Compares text, not pointers. Spawn uses the result as an index, so the names in the tests
    // below must match the catalogue exactly.
    static int Number(const char* name) {
        for (int n = 0; n < content::kVehicleCount; ++n) {
            if (std::string(content::kVehicleCatalog[static_cast<size_t>(n)].name) == name)
                return n;
        }
        return -1;
    }
};

}  // namespace

TEST_F(Terrain, ATallVehicleRollsOverOnASteepSideSlopeWhereALowOneHolds) {
    struct Case {
        const char* name;
        bool rolls;
    };
    for (Case c : {Case{"Steel Rhino", true}, Case{"Glacier Bear", true}, Case{"Sand Viper", false}}) {
        ASSERT_TRUE(Spawn(Number(c.name), 0.0f, 42.0f)) << c.name;
        const glm::vec3 slopeUp = engine::EulerToQuat({0.0f, 0.0f, 42.0f}) * glm::vec3(0, 1, 0);
        float lowest = 1.0f;
        // Four seconds without any input: the slope alone has to tip the tall vehicles.
        for (int f = 0; f < 240; ++f) {
            Frames(1);
            lowest = std::min(lowest, glm::dot(vehicle->GetTransform()->Up(), slopeUp));
        }
        // Below zero the up axis has turned more than 90 degrees from the slope's normal, while
        // 0.95 allows a lean of about 18 degrees.
        if (c.rolls)
            EXPECT_LT(lowest, 0.0f) << c.name << " is on its side or roof";
        else
            EXPECT_GT(lowest, 0.95f) << c.name << " stays on its wheels";
        mEngine.reset();
    }
}

TEST_F(Terrain, DeepMudHoldsAHeavyTruckThatFirmGroundLetsClimb) {
    // Mud: a slick surface (a fifth of firm ground's friction) with the heavy drag pair of soft
    // ground on the body.
    struct Case {
        float friction;
        bool heavyDrag;
        bool climbs;
    };
    for (Case c : {Case{0.6f, false, true}, Case{0.12f, true, false}}) {
        ASSERT_TRUE(Spawn(Number("Timber Wolf"), 15.0f, 0.0f, 0.0f, c.friction));
        if (c.heavyDrag) {
            // Set by hand on the spawned body, since the fixture turns off the wheel emitters. It
            // has to follow Spawn, which creates that body.
            vehicle->Body()->SetDrag(1.0f);
            vehicle->Body()->SetAngularDrag(10.0f);
        }
        Drive(1.0f);
        Seconds(HoldLeft());
        const glm::vec3 from = vehicle->GetTransform()->Position();
        Seconds(8.0f);
        const float climbed = Along(*vehicle, from);
        if (c.climbs)
            EXPECT_GT(climbed, 20.0f);
        else
            EXPECT_LT(climbed, 2.0f) << "stuck, wheels spinning";
        mEngine.reset();
    }
}

TEST(VehicleCatalogue, NoTwoVehiclesShareTheirBodyAndHandling) {
    // Two vehicles clash only when every one of these values is equal, so sharing a few of them is
    // allowed.
    auto key = [](const content::VehicleData& v) {
        return std::make_tuple(v.body.length, v.body.width, v.body.height, v.body.clearance,
                               v.wheels.wheelbase, v.wheels.track, v.wheels.radius, v.wheels.travel,
                               v.mass.mass, v.mass.comHeight, v.engine.powerKw, v.engine.topSpeedKmh,
                               v.handling.grip, v.handling.brakeDecel);
    };
    std::map<decltype(key(content::kVehicleCatalog[0])), const char*> seen;
    std::map<content::VehicleClass, int> classes;
    for (const content::VehicleData& v : content::kVehicleCatalog) {
        // When the key is already present, emplace leaves the old entry alone, so the lookup in
        // the message names the earlier vehicle.
        EXPECT_TRUE(seen.emplace(key(v), v.name).second) << v.name << " copies " << seen[key(v)];
        ++classes[v.kind];
    }
    EXPECT_GE(classes.size(), 8u) << "buggies to tractors";
    // Starting values beyond any real speed, so the first rating replaces both.
    float slowest = 1e9f, fastest = 0.0f;
    for (const content::VehicleRating& r : content::VehicleRatings()) {
        slowest = std::min(slowest, r.speed);
        fastest = std::max(fastest, r.speed);
    }
    EXPECT_LE(slowest, 65.0f);
    EXPECT_GE(fastest, 145.0f);
}

TEST(VehicleCatalogue, RatingsAreReadFromThePhysicsByOneRule) {
    // The catalogue, the specs and the ratings are parallel tables: one index must mean the same
    // vehicle in all three, which the name checks confirm.
    for (size_t n = 0; n < content::kVehicleCatalog.size(); ++n) {
        const content::VehicleData& v = content::kVehicleCatalog[n];
        const content::VehicleSpec& spec = content::VehicleSpecs()[n];
        const content::VehicleRating& r = content::VehicleRatings()[n];
        EXPECT_STREQ(r.name, v.name);
        EXPECT_EQ(spec.name, v.name);
        EXPECT_NEAR(r.speed, spec.settings.maxSpeed * kKmh, 1e-3f) << v.name;
        // The weaker of brakes and tyres decides. A force of 16000 on a mass of 2000 gives 8, but
        // a grip of 0.7 allows only 6.87, so the rating would be 687.
        EXPECT_NEAR(
            r.braking,
            100.0f * std::min(spec.settings.brakeForce / spec.settings.mass, spec.settings.grip * 9.81f),
            1e-2f)
            << v.name;
        EXPECT_NEAR(r.nitro, spec.settings.enginePower / spec.settings.mass, 1e-2f) << v.name;
    }
}

// Belongs to the Slopes suite, so the instantiation further up also runs it for every vehicle,
// although it is defined later.
TEST_P(Slopes, CrossesSoftGroundSlowly) {
    // Soft ground: the heavy drag pair on the body, the ground half as grippy as firm ground.
    const int number = GetParam();
    ASSERT_TRUE(Spawn(number, 0.0f, 0.0f, 0.0f, 0.3f));
    vehicle->Body()->SetDrag(1.0f);
    vehicle->Body()->SetAngularDrag(10.0f);
    Drive(1.0f);
    Seconds(HoldLeft());
    const glm::vec3 from = vehicle->GetTransform()->Position();
    Seconds(6.0f);
    const char* name = content::kVehicleCatalog[static_cast<size_t>(number)].name;
    EXPECT_GT(Along(*vehicle, from), 15.0f) << name << " gets through";
    // The forward speed at the end of the run is compared: a vehicle with a maximum of 20 m/s must
    // be doing less than 12.
    EXPECT_LT(vehicle->ForwardSpeed(), 0.6f * vehicle->settings.maxSpeed) << name << " slowly";
}
