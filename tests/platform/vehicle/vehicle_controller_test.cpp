/*
 * Simulates whole drives on simple ground and checks where the car ends up, how fast it goes and
 * what its engine sound does. Tests start a scene with a template, Spawn a copy, set its input and
 * let time pass with Seconds. These scenes have no driving controls, so SetInput decides what the
 * car does. A new car is held for five seconds, and waits written as 5 + n mean that hold plus n
 * seconds of driving. Limits are wide, since they describe behaviour and not exact physics.
 */
#include <cmath>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "engine/time/time.h"
#include "platform/vehicle/driving_controls.h"
#include "platform/vehicle/vehicle_controller.h"
#include "platform/vehicle/vehicle_package.h"
#include "tests/platform/vehicle/vehicle_test_scene.h"
#include "tests/support/engine_fixture.h"

using namespace engine;
using platform::DrivingInput;
using platform::VehicleController;
using platform::VehiclePackage;

namespace {

class VehicleTest : public testing_support::EngineFixture {
protected:
    // Copies the named template of the active scene; the copy wakes during the call. The result is
    // null when no copy could be made.
    VehicleController* Spawn(const glm::vec3& at, const glm::quat& rotation = glm::quat(1, 0, 0, 0),
                             const char* name = "car") {
        GameObject* copy = Instantiate(Active()->FindObject(name), at, rotation);
        return copy ? copy->GetComponent<VehicleController>() : nullptr;
    }
    // Converts to frames at 60 per second, so 4.8 becomes 288. Rounding instead of cutting keeps a
    // product just below a whole number from losing a frame.
    void Seconds(float seconds) { Frames(static_cast<int>(std::lround(seconds * 60.0f))); }
    static DrivingInput Throttle(float throttle, float steer = 0.0f) {
        DrivingInput input;
        input.throttle = throttle;
        input.steer = steer;
        return input;
    }
    // Heading in degrees seen from above: 0 faces +z, positive values turn towards +x, so 90 faces
    // along +x.
    static float Yaw(const VehicleController* v) {
        glm::vec3 f = v->GetTransform()->Forward();
        return glm::degrees(std::atan2(f.x, f.z));
    }
};

/// Flat ground and a car template whose engine sound is a looping source on a child.
void CarWithEngineSound(Scene& s) {
    vehicle_test::FlatGround(s);
    GameObject* car = vehicle_test::CarTemplate(s);
    auto* sound = s.CreateObject("engine sound", car)->AddComponent<AudioSource>();
    // With playOnAwake off, a playing source proves that the controller started it.
    sound->playOnAwake = false;
    sound->loop = true;
    // The clip lasts one second, so a test that waits longer can tell a loop from a single play.
    sound->SetClip(std::make_shared<AudioClip>("engine", 1.0f));
    // Points at the template's own child; a copy has to be given its own child instead.
    car->GetComponent<VehicleController>()->engineSound = sound;
}

}  // namespace

TEST_F(VehicleTest, HoldsForFiveSecondsThenDrivesForward) {
    StartEngine({[](Scene& s) {
        vehicle_test::FlatGround(s);
        vehicle_test::CarTemplate(s);
    }});
    VehicleController* car = Spawn({0, 0.8f, 0});
    ASSERT_NE(car, nullptr);
    car->SetInput(Throttle(1.0f));
    // Just short of the five second hold. The 0.3 seconds further down carry the clock to 5.1,
    // past its end.
    Seconds(4.8f);
    EXPECT_TRUE(car->StartHoldActive());
    glm::vec3 held = car->GetTransform()->Position();
    // Full throttle has been set since the start, so standing at z = 0 shows that the hold
    // suppresses it.
    EXPECT_NEAR(held.z, 0.0f, 0.05f);
    // Resting on its springs: about 0.65 m above the ground, level.
    EXPECT_NEAR(held.y, 0.65f, 0.06f);
    EXPECT_NEAR(car->GetTransform()->Up().y, 1.0f, 1e-3f);
    for (const platform::WheelState& w : car->WheelStates())
        EXPECT_TRUE(w.grounded);
    Seconds(0.3f);
    EXPECT_FALSE(car->StartHoldActive());
    Seconds(4.0f);
    glm::vec3 p = car->GetTransform()->Position();
    EXPECT_GT(p.z, 20.0f);
    EXPECT_NEAR(p.x, 0.0f, 0.5f);
    EXPECT_GT(car->ForwardSpeed(), 10.0f);
    EXPECT_NEAR(car->GetTransform()->Up().y, 1.0f, 0.02f);
}

TEST_F(VehicleTest, TopSpeedIsSensibleOnTheGroundDrag) {
    struct Case {
        float drag;
        float low, high;
    };
    // More drag must lower the speed reached, so each case has its own window in metres per
    // second.
    for (Case c : {Case{0.0f, 24.0f, 30.0f}, Case{0.25f, 18.0f, 26.0f}, Case{1.0f, 4.0f, 9.0f}}) {
        StartEngine({[](Scene& s) {
            // The ground is long enough for the whole run: 20 seconds at the highest allowed 30
            // m/s cover no more than 600 m.
            vehicle_test::FlatGround(s, 2000.0f);
            vehicle_test::CarTemplate(s);
        }});
        VehicleController* car = Spawn({0, 0.8f, -900});
        car->Body()->SetDrag(c.drag);
        car->SetInput(Throttle(1.0f));
        Seconds(5.0f + 20.0f);
        EXPECT_GT(car->ForwardSpeed(), c.low) << "drag " << c.drag;
        EXPECT_LT(car->ForwardSpeed(), c.high) << "drag " << c.drag;
        // Ends this round's engine so that the next case starts with a fresh scene and a new hold.
        mEngine.reset();
    }
}

TEST_F(VehicleTest, SteersToTheSideOfTheInput) {
    for (float steer : {1.0f, -1.0f}) {
        StartEngine({[](Scene& s) {
            vehicle_test::FlatGround(s);
            vehicle_test::CarTemplate(s);
        }});
        VehicleController* car = Spawn({0, 0.8f, 0});
        car->SetInput(Throttle(0.6f));
        // Five seconds of hold and one of straight driving, so the car is moving before it steers.
        Seconds(6.0f);
        car->SetInput(Throttle(0.6f, steer));
        Seconds(2.0f);
        // Multiplying by the steer sign folds both directions into one check: a yaw of -40 with
        // steer -1 gives 40, while a turn to the wrong side comes out negative.
        EXPECT_GT(Yaw(car) * steer, 30.0f) << "steer " << steer;
        EXPECT_GT(car->GetTransform()->Position().x * steer, 1.0f) << "steer " << steer;
        EXPECT_GT(car->GetTransform()->Up().y, 0.9f);  // it turned, it didn't roll over
        EXPECT_GT(car->WheelStates()[0].steerAngle * steer, 5.0f);
        mEngine.reset();
    }
}

TEST_F(VehicleTest, ClimbsAGentleRamp) {
    StartEngine({[](Scene& s) {
        vehicle_test::FlatGround(s);
        vehicle_test::CarTemplate(s);
        // A 10 degree ramp rising along +z from z = 10.
        float angle = glm::radians(10.0f);
        float length = 60.0f;
        // Puts the lower edge of the ramp's top face at y = 0, z = 10, so the car meets no step.
        // From there the centre lies half the length up the slope and half the 1 m thickness below
        // the surface: y = 5.21 - 0.49 = 4.72 and z = 10 + 29.54 + 0.09 = 39.63.
        glm::vec3 centre(0.0f, std::sin(angle) * length * 0.5f - std::cos(angle) * 0.5f,
                         10.0f + std::cos(angle) * length * 0.5f + std::sin(angle) * 0.5f);
        // The negative pitch lifts the far end, the one towards +z.
        testing_support::StaticBox(s, "ramp", centre, {10.0f, 1.0f, length},
                                   EulerToQuat({-10.0f, 0.0f, 0.0f}));
    }});
    VehicleController* car = Spawn({0, 0.8f, 0});
    car->SetInput(Throttle(1.0f));
    Seconds(5.0f + 4.0f);
    glm::vec3 p = car->GetTransform()->Position();
    EXPECT_GT(p.z, 25.0f);
    EXPECT_GT(p.y, 3.0f);  // well up the slope
    EXPECT_GT(car->ForwardSpeed(), 8.0f);
    // From a standstill on the slope, it sets off uphill again.
    car->SetInput(DrivingInput{0, 0, 1, false});
    Seconds(3.0f);
    // Taken after three seconds of full brake, so the 5 m below are gained from a standstill and
    // not from leftover speed.
    float stopped = car->GetTransform()->Position().z;
    EXPECT_NEAR(car->ForwardSpeed(), 0.0f, 0.3f);
    car->SetInput(Throttle(1.0f));
    Seconds(2.0f);
    EXPECT_GT(car->GetTransform()->Position().z, stopped + 5.0f);
}

TEST_F(VehicleTest, StaysKinematicWhileTargetTimeBoolIsFalse) {
    StartEngine({[](Scene& s) {
        vehicle_test::FlatGround(s);
        vehicle_test::CarTemplate(s);
    }});
    // Spawned well above its resting height, so a body that was not kinematic would visibly fall.
    VehicleController* car = Spawn({0, 2.0f, 0});
    car->targetTimeBool = false;
    car->SetInput(Throttle(1.0f));
    // Longer than the start hold, which shows that the end of the hold alone does not release a
    // car whose flag is off.
    Seconds(7.0f);
    EXPECT_TRUE(car->Body()->IsKinematic());
    EXPECT_NEAR(car->GetTransform()->Position().y, 2.0f, 1e-4f);  // not even falling
    EXPECT_NEAR(car->GetTransform()->Position().z, 0.0f, 1e-4f);
    car->targetTimeBool = true;
    // The car gets more than 3 m away within three seconds, so the hold is not served again once
    // the flag comes on.
    Seconds(3.0f);
    EXPECT_FALSE(car->Body()->IsKinematic());
    EXPECT_GT(car->GetTransform()->Position().z, 3.0f);
    // The finish: flag off and body kinematic; it stops at once.
    car->targetTimeBool = false;
    car->Body()->SetIsKinematic(true);
    car->StopEngine();
    glm::vec3 frozen = car->GetTransform()->Position();
    Seconds(2.0f);
    // Exact equality is fair here: a kinematic body is not moved by forces, so not even rounding
    // may change the position.
    EXPECT_EQ(car->GetTransform()->Position(), frozen);
    EXPECT_FALSE(car->engineRunning);
}

TEST_F(VehicleTest, EngineOffGivesNoDrive) {
    StartEngine({[](Scene& s) {
        vehicle_test::FlatGround(s);
        vehicle_test::CarTemplate(s);
    }});
    VehicleController* car = Spawn({0, 0.8f, 0});
    EXPECT_TRUE(car->engineRunning);
    car->StopEngine();
    car->SetInput(Throttle(1.0f));
    // Three seconds past the hold with full throttle: the car stands still because the engine is
    // off, not because it is held.
    Seconds(8.0f);
    EXPECT_NEAR(car->GetTransform()->Position().z, 0.0f, 0.1f);
    EXPECT_FLOAT_EQ(car->EngineLoad(), 0.0f);
    car->StartEngine();
    // Starting the engine again brings no new hold; the throttle set earlier acts at once.
    Seconds(2.0f);
    EXPECT_GT(car->GetTransform()->Position().z, 2.0f);
    // 0.15 is the load the sound test counts as idle, so more than that means the engine is
    // pulling.
    EXPECT_GT(car->EngineLoad(), 0.15f);
}

TEST_F(VehicleTest, TheEngineSoundRunsWithTheEngine) {
    StartEngine({CarWithEngineSound});
    VehicleController* car = Spawn({0, 0.8f, 0});
    ASSERT_NE(car->engineSound.Get(), nullptr);
    EXPECT_NE(car->engineSound->GetGameObject()->GetTransform()->Parent(), nullptr);
    // Climbing to the root tells whose child the source is, as the template has one of the same
    // name.
    EXPECT_EQ(car->engineSound->GetGameObject()->GetTransform()->Root(), car->GetTransform())
        << "the copy's own source, not the template's";
    EXPECT_TRUE(car->engineSound->IsPlaying()) << "the engine starts when the vehicle wakes";
    // Two and a half times the length of the clip, so just a looping source is still playing.
    Seconds(2.5f);
    EXPECT_TRUE(car->engineSound->IsPlaying()) << "the loop goes on";
    car->StopEngine();
    // No frame runs between the call and the check: stopping and starting act on the source
    // immediately.
    EXPECT_FALSE(car->engineSound->IsPlaying());
    car->StartEngine();
    EXPECT_TRUE(car->engineSound->IsPlaying());
}

TEST_F(VehicleTest, TheEngineSoundRisesWithSpeedAndSwellsWithThrottle) {
    StartEngine({CarWithEngineSound});
    VehicleController* car = Spawn({0, 0.8f, 0});
    AudioSource* sound = car->engineSound.Get();
    const platform::EngineSoundSettings& s = car->engineSoundSettings;
    // Pitch and volume each add a share of the load to a base value. At rest the load is 0.15, not
    // zero, so an idling engine is already slightly above its base.
    const float idlePitch = s.basePitch + s.loadPitch * 0.15f;
    EXPECT_NEAR(sound->Pitch(), idlePitch, 1e-4f) << "starts at idle, not at the clip's own pitch";
    EXPECT_NEAR(sound->Volume(), s.idleVolume + s.loadVolume * 0.15f, 1e-4f);
    car->SetInput(Throttle(1.0f));
    Seconds(4.5f);  // held at the start: the throttle is not applied yet
    EXPECT_NEAR(sound->Pitch(), idlePitch, 1e-3f);
    // 8.5 seconds in all, 3.5 of them driving, enough for speed to raise the pitch and for full
    // load to raise the volume.
    Seconds(4.0f);
    const float driving = sound->Pitch();
    EXPECT_GT(car->ForwardSpeed(), 8.0f);
    EXPECT_GT(driving, idlePitch + 0.4f) << "faster is higher";
    EXPECT_GT(sound->Volume(), 0.9f) << "full throttle is loud";
    car->SetInput(Throttle(0.0f));
    Seconds(1.0f);
    // A second without throttle removes the load's share, so both values fall although the car may
    // still be rolling.
    EXPECT_LT(sound->Pitch(), driving) << "off the throttle it drops";
    EXPECT_LT(sound->Volume(), 0.8f);
}

TEST_F(VehicleTest, TheLastVehicleToWakeIsTheCurrentOne) {
    StartEngine({[](Scene& s) {
                     vehicle_test::FlatGround(s);
                     vehicle_test::CarTemplate(s);
                 },
                 [](Scene& s) { vehicle_test::FlatGround(s); }});
    EXPECT_EQ(VehiclePackage::CurrentVehicle(), nullptr);  // the template never wakes
    VehicleController* first = Spawn({0, 0.8f, 0});
    // Holds right after Spawn without a frame in between, because the copy registers itself as it
    // wakes.
    EXPECT_EQ(VehiclePackage::CurrentVehicle(), first);
    EXPECT_EQ(VehiclePackage::CurrentRigidbody(), first->Body());
    VehicleController* second = Spawn({10, 0.8f, 0});
    EXPECT_EQ(VehiclePackage::CurrentVehicle(), second);
    // Destroying the current vehicle leaves none at once. It does not fall back to the first car,
    // although that one is still in the scene.
    Destroy(second->GetGameObject());
    EXPECT_EQ(VehiclePackage::CurrentVehicle(), nullptr);
    EXPECT_EQ(VehiclePackage::CurrentRigidbody(), nullptr);
    Frames(1);
    VehicleController* third = Spawn({0, 0.8f, 10});
    EXPECT_EQ(VehiclePackage::CurrentVehicle(), third);
    // The second scene has ground but no car, so nothing takes the place of the vehicle that goes
    // with the first.
    Eng().Scenes().LoadScene(1);
    Frames(2);
    EXPECT_EQ(VehiclePackage::CurrentVehicle(), nullptr);
}

TEST_F(VehicleTest, VisualWheelFollowsTheSuspension) {
    StartEngine({[](Scene& s) {
        vehicle_test::FlatGround(s);
        vehicle_test::CarTemplate(s);
    }});
    VehicleController* car = Spawn({0, 0.8f, 0});
    // Still inside the start hold: the car has time to settle on its springs and stays at x = 0.
    Seconds(2.0f);
    Transform* visual = car->wheels[0].visual.Get();
    ASSERT_NE(visual, nullptr);
    EXPECT_NE(visual->GetGameObject(), Active()->FindObject("wheelFL"));  // remapped into the copy
    // The wheel's centre sits one radius above the ground.
    EXPECT_NEAR(visual->Position().y, 0.35f, 0.02f);
    // The car's centre is at x = 0, so this is the wheel's own sideways offset, 0.8 m to the left.
    EXPECT_NEAR(visual->Position().x, -0.8f, 0.02f);
}

// A car brought to a standstill by any of the ways a player stops (reversing to a stop, a long
// rest that lets the body fall asleep, a wall ahead) must set off again under throttle.
TEST_F(VehicleTest, AStoppedCarRespondsToThrottleAgain) {
    StartEngine({[](Scene& s) {
        vehicle_test::FlatGround(s);
        vehicle_test::CarTemplate(s);
        // The box is 1 m thick and centred at z = 60, so its near face is at 59.5. The car's
        // centre must stop short of that.
        testing_support::StaticBox(s, "wall", {0, 1, 60}, {20, 2, 1});
    }});
    VehicleController* car = Spawn({0, 0.8f, 0});
    ASSERT_NE(car, nullptr);
    car->SetInput(Throttle(1.0f));
    Seconds(5.0f + 3.0f);
    // Held backwards: brakes, then reverses; then a long rest with nothing held.
    car->SetInput(Throttle(-1.0f));
    // Long enough to cancel the forward speed first and then build up speed in reverse.
    Seconds(6.0f);
    EXPECT_LT(car->ForwardSpeed(), -2.0f);
    car->SetInput(DrivingInput{0, 0, 1, false});
    // Full brake ends the reversing. The ten seconds without input that follow let physics put the
    // resting body to sleep, the state from which throttle has to wake it.
    Seconds(3.0f);
    car->SetInput(DrivingInput{});
    Seconds(10.0f);
    EXPECT_NEAR(car->ForwardSpeed(), 0.0f, 0.3f);
    // Distances are measured from here, so rolling during the stop does not count as setting off.
    float rested = car->GetTransform()->Position().z;
    car->SetInput(Throttle(1.0f));
    Seconds(2.0f);
    EXPECT_GT(car->GetTransform()->Position().z, rested + 5.0f);
    // Pressed against the wall until it rests there, it backs off and drives on again.
    Seconds(12.0f);
    // Throttle has stayed at full since the rest, so the car has driven up to the wall and is
    // standing still while pushing against it.
    EXPECT_NEAR(car->ForwardSpeed(), 0.0f, 0.3f);
    float atWall = car->GetTransform()->Position().z;
    EXPECT_GT(atWall, 55.0f);
    car->SetInput(Throttle(-1.0f));
    // Contact with the wall must not pin the car: it has to back off by more than 5 m before it is
    // sent forwards again.
    Seconds(3.0f);
    EXPECT_LT(car->GetTransform()->Position().z, atWall - 5.0f);
    car->SetInput(Throttle(1.0f));
    Seconds(3.0f);
    EXPECT_GT(car->ForwardSpeed(), 3.0f);
}
