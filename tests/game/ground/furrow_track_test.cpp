/*
 * Drives Furrow_Track through small physics scenes and compares what a check leaves behind: the
 * hit and its stored location, the vehicle's drag, event counts, log messages, and the stamp or
 * dent in the ground. A test builds its scene in the callback handed to StartEngine or Restart,
 * then either calls PUBLIC_CheckSurface itself or lets frames run the check. The three fixtures
 * cover rays from the emitter object, rays from the pointer or a touch, and hits on real surfaces
 * in texture or vertex mode. Layers are copied into the component, so changes made after the start
 * must go through its TrackLayer, while the event counters are shared and can be read from
 * outside.
 */
#include <memory>
#include <vector>

#include <algorithm>

#include "engine/graphics/material.h"
#include "engine/graphics/render_texture.h"
#include "engine/graphics/shader_registry.h"
#include "engine/log/log.h"
#include "engine/physics/mesh_collider.h"
#include "engine/time/time.h"
#include "game/ground/furrow_object.h"
#include "game/ground/furrow_track.h"
#include "tests/game/ground/ground_fixture.h"
#include "tests/game/ground/track_test_scene.h"

using namespace engine;
using game::frw_RayDirectionE;
using game::frw_TrackLayer;
using game::Furrow_Track;
using testing_support::StaticBox;
using namespace track_test;

namespace {

// An emitter object named "emitter" with these layers; it checks only when the test asks unless
// `everyFrame`.
Furrow_Track* AddEmitter(Scene& s, const glm::vec3& position, std::vector<frw_TrackLayer> layers,
                         bool everyFrame = false) {
    // The name is fixed because the fixtures' Track() and the scene callbacks find the emitter by
    // it.
    GameObject* e = s.CreateObject("emitter");
    e->GetTransform()->SetPosition(position);
    auto* track = e->AddComponent<Furrow_Track>();
    track->frw_AlwaysCheckSurface = everyFrame;
    // With the interval off and `everyFrame` false, passing frames add no checks, so the counts
    // match the explicit calls.
    track->frw_UseInterval = false;
    track->TrackLayer = std::move(layers);
    return track;
}

// Ground with its top at y = 0 around the origin, the current vehicle, and an emitter 2 above the
// ground whose layers the test gives; the emitter checks only when the test asks.
void GroundScene(Scene& s, std::vector<frw_TrackLayer> layers) {
    // A box 20 wide around the origin ends at x = 10, so an emitter moved to x = 100 is well past
    // its edge.
    StaticBox(s, "ground", {0, -0.5f, 0}, {20, 1, 20});
    AddVehicle(s);
    AddEmitter(s, {0, 2, 0}, std::move(layers));
}

// The helpers look the component up by name on each call instead of storing a pointer, so they go
// on working after Restart has built another scene.
class FurrowTrackTest : public TrackFixture {
protected:
    Furrow_Track* Track() { return Comp<Furrow_Track>("emitter"); }
    // Refers to the component's own list element, so edits take effect at the next check. The
    // reference must not be kept across a change of the list.
    frw_TrackLayer& Layer(std::size_t i = 0) { return Track()->TrackLayer[i]; }
    // Tests set equal values such as 3 and 3 before a check. They differ from both pairs a check
    // writes, 10 and 1 on entering and 0 and 0.25 on a miss, so an unchanged 3 proves that nothing
    // was written.
    void SetDrag(float angular, float linear) {
        Vehicle()->SetAngularDrag(angular);
        Vehicle()->SetDrag(linear);
    }
    // Takes the angular value first, then the linear one, in the same order as SetDrag.
    void ExpectDrag(float angular, float linear) {
        EXPECT_FLOAT_EQ(Vehicle()->AngularDrag(), angular);
        EXPECT_FLOAT_EQ(Vehicle()->Drag(), linear);
    }
    // Moves the emitter off the ground, so its downward ray misses.
    void LiftOff() { Obj("emitter")->GetTransform()->SetPosition({100, 2, 0}); }
    void BackOn() { Obj("emitter")->GetTransform()->SetPosition({0, 2, 0}); }
};

}  // namespace

TEST_F(FurrowTrackTest, GetDirectionGivesWorldAxes) {
    struct Case {
        int value;
        glm::vec3 expected;
    };
    // Values 0 to 5 are down, up, right, left, forward and back. The neighbours on both sides, -1
    // and 6, give the zero vector instead of falling back to an axis.
    for (Case c : {Case{0, {0, -1, 0}}, Case{1, {0, 1, 0}}, Case{2, {1, 0, 0}}, Case{3, {-1, 0, 0}},
                   Case{4, {0, 0, 1}}, Case{5, {0, 0, -1}}, Case{6, {0, 0, 0}}, Case{-1, {0, 0, 0}}}) {
        EXPECT_EQ(Furrow_Track::GetDirection(static_cast<frw_RayDirectionE>(c.value)), c.expected) << c.value;
    }
}

// With no layer there is no cast, so the hit stays empty, the stored location keeps its initial
// zero and the drag is not released as it would be on a miss.
TEST_F(FurrowTrackTest, AnEmptyLayerListChangesNothing) {
    StartEngine({[](Scene& s) { GroundScene(s, {}); }});
    SetDrag(5, 5);
    Track()->PUBLIC_CheckSurface();
    ExpectDrag(5, 5);
    EXPECT_FALSE(Track()->frw_Hit);
    EXPECT_EQ(Track()->frw_HitLocationHistory, glm::vec3(0.0f));
    EXPECT_EQ(mLog.CountLevel(LogLevel::Error), 0);
}

TEST_F(FurrowTrackTest, AZeroScaleMultiplierBecomesOne) {
    frw_TrackLayer layer;
    layer.frw_InternalScaleMultiplier = 0.0f;
    layer.frw_TrackGraphic = TestGraphic();
    StartEngine({[layer](Scene& s) { GroundScene(s, {layer}); }});
    Track()->PUBLIC_CheckSurface();
    // The correction is written back to the stored layer. The multiplier is a factor of the
    // scale-derived track size, so a zero left in place would make that size zero.
    EXPECT_FLOAT_EQ(Layer().frw_InternalScaleMultiplier, 1.0f);
}

// Event_Enter is the latch of entry mode. The first accepted hit sets it, sends the detected event
// and writes the heavy drag pair; a miss clears it, sends the exit event and writes the free pair.
TEST_F(FurrowTrackTest, EntryModeSendsDetectedOnceRaisesDragAndExitsOnAMiss) {
    auto counts = std::make_shared<EventCounts>();
    StartEngine({[counts](Scene& s) { GroundScene(s, {EventLayer(counts)}); }});
    SetDrag(3, 3);
    // The ground carries no Furrow_Object: nothing is stamped, yet events and drag follow the hit.
    Track()->PUBLIC_CheckSurface();
    EXPECT_EQ(counts->detected, 1);
    EXPECT_TRUE(Layer().Event_Enter);
    ExpectDrag(10, 1);
    EXPECT_NEAR(Track()->frw_HitLocationHistory.y, 0.0f, 1e-4f);
    EXPECT_EQ(Track()->frw_Hit.GetGameObject(), Obj("ground"));

    // The drag is set back to 3 because the 10 and 1 left by the first check would hide a second
    // write of the same values.
    SetDrag(3, 3);
    Track()->PUBLIC_CheckSurface();
    EXPECT_EQ(counts->detected, 1);
    ExpectDrag(3, 3);  // already entered: the drag is left alone

    LiftOff();
    Track()->PUBLIC_CheckSurface();
    EXPECT_EQ(counts->exit, 1);
    EXPECT_FALSE(Layer().Event_Enter);
    EXPECT_FALSE(Track()->frw_Hit);
    ExpectDrag(0, 0.25f);
    Track()->PUBLIC_CheckSurface();
    EXPECT_EQ(counts->exit, 1);  // not entered any more

    BackOn();
    Track()->PUBLIC_CheckSurface();
    // The miss cleared the latch, so coming back counts as a new entry and the event is sent
    // again.
    EXPECT_EQ(counts->detected, 2);
}

// In this mode the latch stays unset, so a later miss has no entry to end and sends no exit event.
// The miss still writes the free drag pair.
TEST_F(FurrowTrackTest, EveryCheckModeSendsDetectedEachTimeAndNeverExits) {
    auto counts = std::make_shared<EventCounts>();
    frw_TrackLayer layer = EventLayer(counts);
    layer.frw_Event_UpdateEventEveryFrame = true;
    StartEngine({[layer](Scene& s) { GroundScene(s, {layer}); }});
    SetDrag(3, 3);
    for (int i = 0; i < 3; ++i)
        Track()->PUBLIC_CheckSurface();
    EXPECT_EQ(counts->detected, 3);
    EXPECT_FALSE(Layer().Event_Enter);
    ExpectDrag(3, 3);  // the heavy pair belongs to entry mode
    LiftOff();
    Track()->PUBLIC_CheckSurface();
    EXPECT_EQ(counts->exit, 0);
    ExpectDrag(0, 0.25f);
}

TEST_F(FurrowTrackTest, AMissFreesTheDragWhateverTheEventSettings) {
    frw_TrackLayer layer;
    layer.frw_TrackGraphic = TestGraphic();
    // The emitter stands above the ground with nothing over it, so an upward ray misses without
    // moving the object.
    layer.frw_RayDirection = frw_RayDirectionE::Up;
    StartEngine({[layer](Scene& s) { GroundScene(s, {layer}); }});
    SetDrag(3, 3);
    Track()->PUBLIC_CheckSurface();
    ExpectDrag(0, 0.25f);
    // An unnamed direction is a zero ray, which hits nothing either.
    Layer().frw_RayDirection = static_cast<frw_RayDirectionE>(9);
    // Set again so that the free pair must come from this second check and not from the first.
    SetDrag(3, 3);
    Track()->PUBLIC_CheckSurface();
    ExpectDrag(0, 0.25f);
    EXPECT_EQ(Track()->frw_Ray.direction, glm::vec3(0.0f));
}

// A hit refused by tag or speed is not treated like a miss. The entry ends and the exit event is
// sent in both cases, but a refusal leaves the drag and the last accepted location as they were.
TEST_F(FurrowTrackTest, RejectionsSendTheExitEventAndLeaveTheDrag) {
    enum class Reject { Tag, SlowSpeed, FastSpeed };
    for (Reject reject : {Reject::Tag, Reject::SlowSpeed, Reject::FastSpeed}) {
        auto counts = std::make_shared<EventCounts>();
        // Each reason gets a fresh scene, since the filters set on the layer and the cleared latch
        // would otherwise carry over to the next one.
        Restart([counts](Scene& s) { GroundScene(s, {EventLayer(counts)}); });
        Track()->PUBLIC_CheckSurface();  // entered
        ASSERT_EQ(counts->detected, 1);
        // A marker value no hit on this ground can produce, as its top is at y = 0; an accepted
        // hit would overwrite it.
        Track()->frw_HitLocationHistory = glm::vec3(7.0f);
        switch (reject) {
            case Reject::Tag:
                // The ground is not tagged "Mud" here, so the tag filter refuses it once objects
                // in general are no longer allowed.
                Layer().frw_AllObjectsAllowed = false;
                Layer().frw_AllowedWithTag = "Mud";
                break;
            case Reject::SlowSpeed:
            case Reject::FastSpeed:
                Layer().frw_UseSpeedLimits = true;
                Layer().frw_SpeedLimitMin = 2;
                Layer().frw_SpeedLimitMax = 10;
                // Both speeds lie exactly on a limit, and the limits themselves are refused. No
                // frame runs before the check, so the speed estimate cannot replace the value
                // written here.
                Track()->speed = reject == Reject::SlowSpeed ? 2.0f : 10.0f;
                break;
        }
        SetDrag(3, 3);
        Track()->PUBLIC_CheckSurface();
        EXPECT_EQ(counts->exit, 1) << int(reject);
        EXPECT_FALSE(Layer().Event_Enter);
        ExpectDrag(3, 3);
        EXPECT_EQ(Track()->frw_HitLocationHistory, glm::vec3(7.0f)) << int(reject);
        Track()->PUBLIC_CheckSurface();
        EXPECT_EQ(counts->exit, 1);  // due only once
    }
}

TEST_F(FurrowTrackTest, TheSpeedWindowIsOpenAtBothEnds) {
    struct Case {
        float speed;
        bool accepted;
    };
    frw_TrackLayer layer;
    layer.frw_TrackGraphic = TestGraphic();
    layer.frw_UseSpeedLimits = true;
    layer.frw_SpeedLimitMin = 2;
    layer.frw_SpeedLimitMax = 10;
    StartEngine({[layer](Scene& s) { GroundScene(s, {layer}); }});
    for (Case c :
         {Case{1.99f, false}, Case{2.0f, false}, Case{2.01f, true}, Case{9.99f, true}, Case{10.0f, false}}) {
        // The marker must be restored for each case: 9.99 is accepted and stores a ground point,
        // which would make the refused 10 after it look accepted.
        Track()->frw_HitLocationHistory = glm::vec3(7.0f);
        Track()->speed = c.speed;
        Track()->PUBLIC_CheckSurface();
        EXPECT_EQ(Track()->frw_HitLocationHistory != glm::vec3(7.0f), c.accepted) << c.speed;
    }
    // A tag match is needed first: the tagged ground passes.
    Obj("ground")->SetTag("Mud");
    Layer().frw_AllObjectsAllowed = false;
    Layer().frw_AllowedWithTag = "Mud";
    // Inside the window of 2 to 10, so the tag alone decides whether the hit is accepted.
    Track()->speed = 5;
    Track()->frw_HitLocationHistory = glm::vec3(7.0f);
    Track()->PUBLIC_CheckSurface();
    EXPECT_NE(Track()->frw_HitLocationHistory, glm::vec3(7.0f));
}

// The size is the scale's x times the multiplier, and it is stored before the speed window can
// refuse the hit. A refused layer therefore still shows an up-to-date size.
TEST_F(FurrowTrackTest, TheScaleDerivedSizeIsStoredEvenWhenTheSpeedRejects) {
    frw_TrackLayer layer;
    layer.frw_TrackGraphic = TestGraphic();
    layer.frw_FixObjectScaleWithTrackSize = true;
    layer.frw_InternalScaleMultiplier = 3;
    layer.frw_UseSpeedLimits = true;
    layer.frw_SpeedLimitMin = 5;
    StartEngine({[layer](Scene& s) {
        GroundScene(s, {layer});
        GameObject* root = s.CreateObject("root");
        root->GetTransform()->SetLocalScale({4, 1, 1});
        GameObject* emitter = s.FindObject("emitter");
        emitter->GetTransform()->SetParent(root->GetTransform());
        // Set after SetParent, so the local scale is exactly this whatever parenting does to it.
        // The 9s show that y and z are ignored, and the expected 6 rules out the combined scale,
        // which would give 2 × 4 × 3 = 24.
        emitter->GetTransform()->SetLocalScale({2, 9, 9});
    }});
    Track()->speed = 1;  // rejected by the window
    Track()->PUBLIC_CheckSurface();
    EXPECT_FLOAT_EQ(Layer().frw_TrackSize, 6.0f);  // own local scale.x 2 × 3
    Layer().frw_GetScaleFromRoot = true;
    Track()->PUBLIC_CheckSurface();
    EXPECT_FLOAT_EQ(Layer().frw_TrackSize, 12.0f);  // root's 4 × 3
}

// A layer without a graphic gets as far as storing the hit location and then stops, so the latch
// stays clear and the drag keeps its 3.
TEST_F(FurrowTrackTest, AMissingGraphicIsLoggedAndSkipsStampEventsAndDrag) {
    auto counts = std::make_shared<EventCounts>();
    frw_TrackLayer layer = EventLayer(counts);
    layer.frw_TrackGraphic = nullptr;
    layer.frw_TrackName = "Left tyre";
    StartEngine({[layer](Scene& s) { GroundScene(s, {layer}); }});
    SetDrag(3, 3);
    for (int frame = 0; frame < 50; ++frame)
        Track()->PUBLIC_CheckSurface();
    // Once per run, not once per wheel and frame.
    EXPECT_EQ(mLog.Count("Track Graphic is missing in Track Layer array element! Track Name: Left tyre"), 1);
    EXPECT_TRUE(mLog.Contains(LogLevel::Error, "Track Name: Left tyre"));
    EXPECT_EQ(counts->detected, 0);
    EXPECT_FALSE(Layer().Event_Enter);
    ExpectDrag(3, 3);
    // The hit still counts as the last accepted location.
    EXPECT_NEAR(Track()->frw_HitLocationHistory.y, 0.0f, 1e-4f);
}

TEST_F(FurrowTrackTest, ObjectRaysStartAtTheOffsetAlongTheObjectsOwnAxes) {
    frw_TrackLayer layer;
    layer.frw_TrackGraphic = TestGraphic();
    layer.frw_RayOriginOffset = {1, 0.5f, 2};
    StartEngine({[layer](Scene& s) {
        GroundScene(s, {layer});
        // Turned 90 degrees: its right is world -z, its forward world +x.
        s.FindObject("emitter")->GetTransform()->SetRotation(EulerToQuat({0, 90, 0}));
    }});
    Track()->PUBLIC_CheckSurface();
    const glm::vec3 origin = Track()->frw_Ray.origin;
    // The emitter is at (0, 2, 0). One step right moves it to z = -1, half a step up to y = 2.5
    // and two steps forward to x = 2, so each axis of the offset shows up in a different world
    // axis.
    EXPECT_NEAR(origin.x, 2.0f, 1e-5f);
    EXPECT_NEAR(origin.y, 2.5f, 1e-5f);
    EXPECT_NEAR(origin.z, -1.0f, 1e-5f);
    EXPECT_EQ(Track()->frw_Ray.direction, glm::vec3(0, -1, 0));  // world down, whatever the turn
    EXPECT_NEAR(Track()->frw_Hit.point.x, 2.0f, 1e-4f);
}

// frw_Ray and frw_Hit belong to the component, not to a layer, so after a check they describe the
// last layer that cast a ray.
TEST_F(FurrowTrackTest, LayersAreProcessedInOrderAndShareTheHit) {
    auto first = std::make_shared<EventCounts>();
    auto second = std::make_shared<EventCounts>();
    frw_TrackLayer up = EventLayer(first);
    up.frw_RayDirection = frw_RayDirectionE::Up;
    // The downward layer, counted by `second`, comes first in the list and the upward one after
    // it.
    StartEngine({[up, second](Scene& s) { GroundScene(s, {EventLayer(second), up}); }});
    SetDrag(3, 3);
    Track()->PUBLIC_CheckSurface();
    // The second layer's miss came last, so the free pair holds and the hit is empty.
    EXPECT_EQ(second->detected, 1);
    ExpectDrag(0, 0.25f);
    EXPECT_FALSE(Track()->frw_Hit);
    // The later miss empties the hit but leaves the stored location of the earlier accepted one.
    EXPECT_NEAR(Track()->frw_HitLocationHistory.y, 0.0f, 1e-4f);
}

TEST_F(FurrowTrackTest, ListenersMayChangeTheLayerList) {
    auto counts = std::make_shared<EventCounts>();
    frw_TrackLayer layer = EventLayer(counts);
    // Both copies feed the same counter, so a second layer that still ran would bring detected to
    // 2.
    StartEngine({[layer](Scene& s) { GroundScene(s, {layer, layer}); }});
    Furrow_Track* track = Track();
    // The first layer's listener empties the list: the check stops cleanly.
    Layer(0).frw_Event_SurfaceDetected->AddListener([track] { track->TrackLayer.clear(); });
    SetDrag(3, 3);
    track->PUBLIC_CheckSurface();
    EXPECT_TRUE(track->TrackLayer.empty());
    EXPECT_EQ(counts->detected, 1);
    // The heavy pair holds although the listener removed the layer that raised the event. clear()
    // destroys the elements, so a check must not reach into the old list once listeners have run.
    ExpectDrag(10, 1);
}

// The drag has no vehicle to go to here, and that must neither stop the events nor log an error.
// Entry mode keeps the count at 1 over both frames.
TEST_F(FurrowTrackTest, WithoutAVehicleTheCheckStillRuns) {
    auto counts = std::make_shared<EventCounts>();
    StartEngine({[counts](Scene& s) {
        StaticBox(s, "ground", {0, -0.5f, 0}, {20, 1, 20});
        AddEmitter(s, {0, 2, 0}, {EventLayer(counts)}, true);
    }});
    Frames(2);
    EXPECT_EQ(counts->detected, 1);
    EXPECT_EQ(mLog.CountLevel(LogLevel::Error), 0);
}

TEST_F(FurrowTrackTest, TheIntervalMustBeExceededThenRestartsFromZero) {
    auto counts = std::make_shared<EventCounts>();
    frw_TrackLayer layer = EventLayer(counts);
    // Sending the event at each check makes the detected count equal to the number of checks.
    layer.frw_Event_UpdateEventEveryFrame = true;
    StartEngine({[layer](Scene& s) {
        GroundScene(s, {layer});
        // AddEmitter turned the interval off, so it is switched on again before the engine starts.
        s.FindObject("emitter")->GetComponent<Furrow_Track>()->frw_UseInterval = true;
    }});
    std::vector<int> checksAfterFrame;
    for (int i = 0; i < 18; ++i) {
        // 0.25 is exact in binary, so the timer adds up without rounding and reaches exactly 2.0
        // at the eighth frame. That makes the test of "more than 2" reliable.
        Eng().Tick(0.25f);
        checksAfterFrame.push_back(counts->detected);
    }
    // Frames of 0.25 s: at 2.0 (not more than 2) nothing, at 2.25 a check; then again from 0.
    EXPECT_EQ(checksAfterFrame, (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2}));
    EXPECT_FLOAT_EQ(Track()->timer, 0.0f);

    // Every frame wins over the interval; with both off nothing runs by itself.
    Track()->frw_AlwaysCheckSurface = true;
    Frames(3);
    // The two interval checks plus one for each of the three frames.
    EXPECT_EQ(counts->detected, 5);
    EXPECT_FLOAT_EQ(Track()->timer, 0.0f);  // the interval count stands still meanwhile
    Track()->frw_AlwaysCheckSurface = false;
    Track()->frw_UseInterval = false;
    Frames(200);
    EXPECT_EQ(counts->detected, 5);
}

TEST_F(FurrowTrackTest, TheSpeedIsRoundedToHundredthsWithHalvesToEven) {
    struct Case {
        float distance;  // moved in one frame of 0.125 s (exact binary fractions)
        float expected;
    };
    // Each distance divided by 0.125 s gives the speed: 0.015625 gives 0.125, which is 12.5
    // hundredths and goes to the even 12, while 0.046875 gives 37.5 and goes to 38. Rounding
    // halves up would turn the first into 0.13 and the third into 0.63.
    for (Case c : {Case{0.015625f, 0.12f}, Case{0.046875f, 0.38f}, Case{0.078125f, 0.62f},
                   Case{0.171875f, 1.38f}, Case{0.25f, 2.0f}}) {
        // A new scene for each case, so that neither the speed nor the previous position of the
        // last case affects the next.
        Restart([](Scene& s) { GroundScene(s, {}); });
        Eng().Tick(0.125f);  // starts: previousPos is the position
        GameObject* e = Obj("emitter");
        e->GetTransform()->SetPosition(e->GetTransform()->Position() + glm::vec3(c.distance, 0, 0));
        Eng().Tick(0.125f);  // a frame of 0.1 s or more takes the instant speed outright
        EXPECT_FLOAT_EQ(Track()->speed, c.expected) << c.distance;
    }
    EXPECT_FLOAT_EQ(Furrow_Track::RoundToHundredths(0.125f), 0.12f);
    EXPECT_FLOAT_EQ(Furrow_Track::RoundToHundredths(1.375f), 1.38f);
    // The even rule also holds below zero: -12.5 hundredths goes to -12, not to -13.
    EXPECT_FLOAT_EQ(Furrow_Track::RoundToHundredths(-0.125f), -0.12f);
    EXPECT_FLOAT_EQ(Furrow_Track::RoundToHundredths(0.126f), 0.13f);
}

TEST_F(FurrowTrackTest, TheSpeedEstimateSmoothsAndHoldsThroughAPause) {
    StartEngine({[](Scene& s) { GroundScene(s, {}); }});
    // The first frame starts the component and sets previousPos to the position, so the later move
    // is the whole distance measured.
    Eng().Tick(0.02f);
    GameObject* e = Obj("emitter");
    // 0.1 units in a frame of 0.02 s: instant 5, taken at 10 × 0.02 = 0.2 of the way.
    e->GetTransform()->SetPosition(e->GetTransform()->Position() + glm::vec3(0.1f, 0, 0));
    Eng().Tick(0.02f);
    EXPECT_FLOAT_EQ(Track()->speed, 1.0f);
    // previousPos went half way toward the position.
    EXPECT_NEAR(Track()->previousPos.x, 0.05f, 1e-6f);

    // At time scale 0 no game time passes, so distance over time has no meaning and the speed is
    // held. previousPos still goes half of the remaining way: 0.05 plus half of 0.05 is 0.075.
    Time::SetTimeScale(0.0f);
    Eng().Tick(0.02f);
    EXPECT_FLOAT_EQ(Track()->speed, 1.0f);
    EXPECT_NEAR(Track()->previousPos.x, 0.075f, 1e-6f);
    // The scale is set through a static call and not on this scene, so it is put back before the
    // test ends.
    Time::SetTimeScale(1.0f);
}

// StampYaw takes its settings from the layer passed in, so a local layer is enough and the
// component's list can stay empty.
TEST_F(FurrowTrackTest, StampYawFollowsMotionOrTheObject) {
    StartEngine({[](Scene& s) { GroundScene(s, {}); }});
    Eng().Tick(0.02f);
    Furrow_Track* track = Track();
    Transform* t = Obj("emitter")->GetTransform();
    t->SetRotation(EulerToQuat({0, 30, 0}));
    frw_TrackLayer layer;
    // The object is already turned by 30 degrees, yet without either rotation option the stamp
    // stays unturned.
    EXPECT_FLOAT_EQ(track->StampYaw(layer), 0.0f);
    layer.frw_CopyObjectRotation = true;
    EXPECT_NEAR(track->StampYaw(layer), 30.0f, 1e-3f);
    t->SetRotation(EulerToQuat({0, -30, 0}));
    // Yaw is reported from 0 up to 360, so a turn of -30 comes out as 330.
    EXPECT_NEAR(track->StampYaw(layer), 330.0f, 1e-3f);
    // Smart rotation wins; it is the heading back toward the smoothed previous position.
    layer.frw_UseSmartLayerRotation = true;
    EXPECT_FLOAT_EQ(track->StampYaw(layer), 0.0f);  // not moved: no heading
    track->previousPos = t->Position() + glm::vec3(0, 0, -1);
    EXPECT_NEAR(track->StampYaw(layer), 180.0f, 1e-3f);  // moving ahead (+z) gives 180
    // The angle grows from +z toward +x. A previous position on the +x side, left behind by motion
    // toward -x, therefore gives 90.
    track->previousPos = t->Position() + glm::vec3(1, 0, 0);
    EXPECT_NEAR(track->StampYaw(layer), 90.0f, 1e-3f);
    // The mirrored case would be -90 and is wrapped to 270.
    track->previousPos = t->Position() + glm::vec3(-1, 0, 0);
    EXPECT_NEAR(track->StampYaw(layer), 270.0f, 1e-3f);
}

TEST_F(FurrowTrackTest, TheSurfaceIsLookedForOnTheObjectThenItsParentThenItsRoot) {
    StartEngine({[](Scene& s) {
        GameObject* root = s.CreateObject("root");
        GameObject* parent = s.CreateObject("parent", root);
        GameObject* hit = s.CreateObject("hit", parent);
        GameObject* lone = s.CreateObject("lone");
        (void)hit;
        (void)lone;
    }});
    GameObject* root = Obj("root");
    GameObject* parent = Obj("parent");
    GameObject* hit = Obj("hit");
    EXPECT_EQ(Furrow_Track::FindSurface(*hit), nullptr);
    EXPECT_EQ(Furrow_Track::FindSurface(*Obj("lone")), nullptr);
    // Surfaces are added from the root down to the hit object, and each addition must take over
    // from the one above it. In the opposite order the nearest would be found from the start and
    // the later steps would prove nothing.
    auto* onRoot = root->AddComponent<game::Furrow_Object>();
    EXPECT_EQ(Furrow_Track::FindSurface(*hit), onRoot);
    auto* onParent = parent->AddComponent<game::Furrow_Object>();
    EXPECT_EQ(Furrow_Track::FindSurface(*hit), onParent);
    auto* own = hit->AddComponent<game::Furrow_Object>();
    EXPECT_EQ(Furrow_Track::FindSurface(*hit), own);
}

namespace {

// Two boxes on either side of the origin under a camera looking down from 10 above, and an
// emitter that checks every frame with the given layers.
void CursorScene(Scene& s, std::vector<frw_TrackLayer> layers, bool withCamera = true) {
    // The boxes cover x from -7 to -3 and from 3 to 7. A pointer over the origin looks through the
    // gap, and so does the emitter's own downward ray at x = 0.
    StaticBox(s, "left", {-5, -0.5f, 0}, {4, 1, 4});
    StaticBox(s, "right", {5, -0.5f, 0}, {4, 1, 4});
    AddVehicle(s);
    if (withCamera)
        AddTopCamera(s, {0, 10, 0});
    AddEmitter(s, {0, 2, 0}, std::move(layers), true);  // its own ray would miss both boxes
}

// `touch` chooses where the screen position comes from: the last touch when true, the pointer when
// false.
frw_TrackLayer CursorLayer(const std::shared_ptr<EventCounts>& counts, bool touch) {
    frw_TrackLayer layer = EventLayer(counts);
    layer.frw_RayOriginIsCursor = true;
    layer.frw_MobilePlatform = touch;
    // The camera is 10 above the boxes and a box centre is about 11.2 away from it, so the ray has
    // to reach further than that.
    layer.frw_RayDistance = 100;
    return layer;
}

// The boxes differ in name, so comparing the hit object shows where the ray went without working
// with coordinates.
class FurrowTrackCursorTest : public TrackFixture {
protected:
    Furrow_Track* Track() { return Comp<Furrow_Track>("emitter"); }
    GameObject* HitObject() { return Track()->frw_Hit.GetGameObject(); }
};

}  // namespace

TEST_F(FurrowTrackCursorTest, ThePointerRayIsCastOnlyWhileTheKeyIsHeld) {
    auto counts = std::make_shared<EventCounts>();
    frw_TrackLayer layer = CursorLayer(counts, false);
    layer.frw_InputEvent = true;
    layer.frw_InputKey = KeyCode::Space;
    StartEngine({[layer](Scene& s) { CursorScene(s, {layer}); }});
    // The pointer is over a box from the start, so the missing event below is due to the key and
    // not to the aim.
    mInput->SetPointer(ScreenOver({5, 0, 0}));
    Frames(2);
    EXPECT_EQ(counts->detected, 0);
    EXPECT_FALSE(Track()->frw_Hit);

    mInput->PressKey(KeyCode::Space);
    Frames(1);
    EXPECT_EQ(HitObject(), Obj("right"));
    EXPECT_EQ(counts->detected, 1);
    EXPECT_NEAR(Track()->frw_HitLocationHistory.x, 5.0f, 1e-3f);

    // Key up over empty ground: no cast, so no exit event and the drag stays as it was.
    mInput->ReleaseKey(KeyCode::Space);
    mInput->SetPointer(ScreenOver({0, 0, 0}));
    // Replaces the heavy pair written on entering, so that a write of either pair during the next
    // frames would show.
    Vehicle()->SetDrag(3);
    Vehicle()->SetAngularDrag(3);
    Frames(2);
    EXPECT_EQ(counts->exit, 0);
    EXPECT_TRUE(Track()->TrackLayer[0].Event_Enter);
    EXPECT_FLOAT_EQ(Vehicle()->Drag(), 3.0f);
    EXPECT_EQ(HitObject(), Obj("right"));  // the last cast's hit is kept

    mInput->PressKey(KeyCode::Space);
    Frames(1);
    EXPECT_EQ(counts->exit, 1);  // now cast, and it misses
    EXPECT_FLOAT_EQ(Vehicle()->Drag(), 0.25f);
}

// No key is pressed in this test, and a single frame is enough for the hit.
TEST_F(FurrowTrackCursorTest, APointerLayerWithoutInputEventCastsAlways) {
    auto counts = std::make_shared<EventCounts>();
    StartEngine({[counts](Scene& s) { CursorScene(s, {CursorLayer(counts, false)}); }});
    mInput->SetPointer(ScreenOver({-5, 0, 0}));
    Frames(1);
    EXPECT_EQ(HitObject(), Obj("left"));
    EXPECT_EQ(counts->detected, 1);
}

TEST_F(FurrowTrackCursorTest, OnlyTheLastTouchIsCastAndNoTouchSkipsTheLayer) {
    auto counts = std::make_shared<EventCounts>();
    StartEngine({[counts](Scene& s) { CursorScene(s, {CursorLayer(counts, true)}); }});
    Frames(2);
    EXPECT_FALSE(Track()->frw_Hit);
    EXPECT_EQ(counts->detected, 0);

    // The two touches lie over different boxes, so the hit object tells which of them was used.
    mInput->TouchBegin(1, ScreenOver({-5, 0, 0}));
    mInput->TouchBegin(2, ScreenOver({5, 0, 0}));
    Frames(1);
    EXPECT_EQ(HitObject(), Obj("right"));
    EXPECT_EQ(counts->detected, 1);

    // The fingers lift: the layer is skipped, nothing leaves.
    mInput->TouchEnd(1);
    mInput->TouchEnd(2);
    // A skipped layer differs from a miss: over these frames the latch stays set, as no ray has
    // shown that the surface was left.
    Frames(3);
    EXPECT_EQ(counts->exit, 0);
    EXPECT_TRUE(Track()->TrackLayer[0].Event_Enter);
}

TEST_F(FurrowTrackCursorTest, CursorLayersIgnoreTheSpeedWindow) {
    auto counts = std::make_shared<EventCounts>();
    frw_TrackLayer layer = CursorLayer(counts, false);
    layer.frw_UseSpeedLimits = true;
    layer.frw_SpeedLimitMin = 2;
    layer.frw_SpeedLimitMax = 10;
    StartEngine({[layer](Scene& s) { CursorScene(s, {layer}); }});
    mInput->SetPointer(ScreenOver({5, 0, 0}));
    Frames(1);
    // Confirms the condition under test: a speed of 0 is outside the window of 2 to 10 and would
    // get an object ray refused.
    EXPECT_FLOAT_EQ(Track()->speed, 0.0f);
    EXPECT_EQ(counts->detected, 1);
}

TEST_F(FurrowTrackCursorTest, WithoutAMainCameraTheWholeCheckEndsAndIsTriedAgain) {
    auto cursor = std::make_shared<EventCounts>();
    auto below = std::make_shared<EventCounts>();
    StartEngine({[cursor, below](Scene& s) {
        CursorScene(s, {CursorLayer(cursor, false), EventLayer(below)}, false);
        // From here the second layer's downward ray would hit, so a count of 0 shows that it did
        // not run.
        s.FindObject("emitter")->GetTransform()->SetPosition({5, 2, 0});  // over "right"
    }});
    Frames(2);
    // One message for each of the two frames. Unlike the missing graphic, this is reported again
    // at each check.
    EXPECT_EQ(mLog.Count("Main Camera is missing in Furrow_Track!"), 2);
    EXPECT_TRUE(mLog.Contains(LogLevel::Error, "Main Camera is missing in Furrow_Track!"));
    EXPECT_EQ(below->detected, 0);  // the later layer never ran

    // The camera joins the running scene. The next check finds it, so an earlier failure must not
    // be remembered, and both layers run in the same frame.
    AddTopCamera(*Active(), {0, 10, 0});
    mInput->SetPointer(ScreenOver({-5, 0, 0}));
    Frames(1);
    EXPECT_EQ(cursor->detected, 1);
    EXPECT_EQ(below->detected, 1);
}

namespace {

// A 10 × 10 ground (a scaled unit plane at the origin) in the given mode, with a 128-pixel canvas
// in texture mode, and an emitter 2 above (2.5, 0, -2.5): texture coordinates (0.75, 0.25),
// canvas pixel (96, 96).
void SurfaceScene(Scene& s, bool textureMode, std::vector<frw_TrackLayer> layers) {
    // The ground spans -5 to 5, so x = 2.5 gives (2.5 + 5) / 10 = 0.75 and z = -2.5 gives 0.25. On
    // 128 pixels that is column 96 and, with rows counted from the top, row (1 - 0.25) × 128 = 96.
    TenByTenGround(s, textureMode, 11);
    AddVehicle(s);
    AddEmitter(s, {2.5f, 2, -2.5f}, std::move(layers));
}

// In texture mode the size is in canvas pixels.
frw_TrackLayer StampLayer(float size = 8) {
    frw_TrackLayer layer;
    layer.frw_TrackGraphic = TestGraphic();
    layer.frw_TrackSize = size;
    return layer;
}

// Needs a surface that has a canvas, as the texture is read without a test. Alpha 0 means that
// nothing has been stamped on the pixel.
float CanvasAlpha(game::Furrow_Object& surface, int x, int y) {
    return surface.frw_RenderTex()->GetPixel(x, y).a;
}

float LowestVertex(const game::Furrow_Object& surface) {
    // Starts far above any height used here, so the first vertex replaces it. With no vertices
    // this value itself would be returned.
    float lowest = 1e9f;
    for (const glm::vec3& v : surface.storedVertices())
        lowest = std::min(lowest, v.y);
    return lowest;
}

// Surface() takes a name because one test has several surfaces in the same hierarchy.
class FurrowTrackSurfaceTest : public TrackFixture {
protected:
    Furrow_Track* Track() { return Comp<Furrow_Track>("emitter"); }
    game::Furrow_Object* Surface(const char* name = "ground") { return Comp<game::Furrow_Object>(name); }
};

}  // namespace

TEST_F(FurrowTrackSurfaceTest, TextureModeStampsAtTheHitsTextureCoordinatesWithTheYaw) {
    frw_TrackLayer layer = StampLayer();
    // The test keeps its own brush on the layer so that the rotation used for the stamp can be
    // read back from it.
    layer.frw_TrackBrush = Material::Create(ShaderRegistry::kFurrowBrush);
    layer.frw_CopyObjectRotation = true;
    StartEngine({[layer](Scene& s) {
        SurfaceScene(s, true, {layer});
        s.FindObject("emitter")->GetTransform()->SetRotation(EulerToQuat({0, 30, 0}));
    }});
    game::Furrow_Object* surface = Surface();
    ASSERT_TRUE(surface->frw_RenderTex());
    EXPECT_EQ(CanvasAlpha(*surface, 96, 96), 0.0f);
    Track()->PUBLIC_CheckSurface();
    EXPECT_NEAR(Track()->frw_Hit.textureCoord.x, 0.75f, 1e-4f);
    EXPECT_NEAR(Track()->frw_Hit.textureCoord.y, 0.25f, 1e-4f);
    EXPECT_GT(CanvasAlpha(*surface, 96, 96), 0.5f);
    EXPECT_EQ(CanvasAlpha(*surface, 32, 32), 0.0f);
    // This pixel is 16 rows from the centre. An 8-pixel square reaches at most about 5.7 pixels
    // from its centre however it is turned, so the pixel must stay empty.
    EXPECT_EQ(CanvasAlpha(*surface, 96, 80), 0.0f);  // an 8-pixel stamp
    EXPECT_NEAR(Track()->TrackLayer[0].frw_TrackBrush->GetFloat("_Rotation"), 30.0f, 1e-3f);
    EXPECT_EQ(mLog.CountLevel(LogLevel::Error), 0);
}

TEST_F(FurrowTrackSurfaceTest, VertexModeDentsAtTheHitWithTheSurfacesOwnDirection) {
    StartEngine({[](Scene& s) { SurfaceScene(s, false, {StampLayer()}); }});
    game::Furrow_Object* surface = Surface();
    // An unusual depth, so that the lowest vertex afterwards can be traced to the surface's own
    // direction.
    surface->frw_Direction = {0, -0.25f, 0};
    EXPECT_FLOAT_EQ(LowestVertex(*surface), 0.0f);
    Track()->PUBLIC_CheckSurface();
    EXPECT_FLOAT_EQ(LowestVertex(*surface), -0.25f);
    // Only vertices near the hit (2.5, -2.5) moved.
    const std::vector<glm::vec3> stored = surface->storedVertices();
    const std::vector<glm::vec3> start = surface->startingVertices();
    for (std::size_t i = 0; i < stored.size(); ++i) {
        // Vertices are stored in the plane's local space, where the hit is at (0.25, -0.25). They
        // are brought to world space so that the distance is in the same units as the 10 × 10
        // ground.
        const glm::vec3 world = Obj("ground")->GetTransform()->TransformPoint(start[i]);
        if (glm::distance(glm::vec2(world.x, world.z), glm::vec2(2.5f, -2.5f)) > 3.0f) {
            EXPECT_EQ(stored[i], start[i]) << i;
        }
    }
    EXPECT_EQ(mLog.CountLevel(LogLevel::Error), 0);
}

// The graphic is required even though vertex mode moves vertices and paints nothing, so the mesh
// stays flat and the error is logged.
TEST_F(FurrowTrackSurfaceTest, NoGraphicNoDentEvenInVertexMode) {
    frw_TrackLayer layer = StampLayer();
    layer.frw_TrackGraphic = nullptr;
    StartEngine({[layer](Scene& s) { SurfaceScene(s, false, {layer}); }});
    Track()->PUBLIC_CheckSurface();
    EXPECT_FLOAT_EQ(LowestVertex(*Surface()), 0.0f);
    EXPECT_TRUE(mLog.Contains(LogLevel::Error, "Track Graphic is missing in Track Layer array element!"));
}

TEST_F(FurrowTrackSurfaceTest, TheParentsSurfaceTakesTheStampBeforeTheRoots) {
    StartEngine({[](Scene& s) {
        // Root and parent carry canvases but no colliders of their own; the child is what rays hit.
        auto canvasOnly = [](game::Furrow_Object& f) {
            f.frw_CanvasQuality = game::_frw_CanvasQuality::x128;
            f.frw_Collider_GenerateMeshCollider = false;
        };
        GameObject* root = ground_testing::BuildGround(s, ground_testing::CanvasGround(canvasOnly));
        // Both grounds come from the same builder, so they are renamed for the lookups by name to
        // tell them apart.
        root->SetName("root");
        GameObject* parent = ground_testing::BuildGround(s, ground_testing::CanvasGround(canvasOnly));
        parent->SetName("parent");
        parent->GetTransform()->SetParent(root->GetTransform());
        GameObject* child = s.CreateObject("child", parent);
        child->GetTransform()->SetLocalScale({10, 1, 10});
        // Texture coordinates are (x + 0.5, z + 0.5), so a hit at local (0.25, -0.25) has (0.75,
        // 0.25), which is pixel (96, 96) again. The corners are wound so that both triangles face
        // up, toward the emitter.
        child->AddComponent<MeshCollider>()->SetMeshData(
            {{-0.5f, 0, -0.5f}, {-0.5f, 0, 0.5f}, {0.5f, 0, 0.5f}, {0.5f, 0, -0.5f}}, {0, 1, 2, 0, 2, 3},
            {{0, 0}, {0, 1}, {1, 1}, {1, 0}});
        AddVehicle(s);
        AddEmitter(s, {2.5f, 2, -2.5f}, {StampLayer()});
    }});
    Track()->PUBLIC_CheckSurface();
    // The search starts at the object that was hit, so the canvas checks below mean something only
    // if that is the child, which has no surface of its own.
    ASSERT_EQ(Track()->frw_Hit.GetGameObject(), Obj("child"));
    EXPECT_GT(CanvasAlpha(*Surface("parent"), 96, 96), 0.5f);
    // The same pixel is read on both canvases, so the empty one shows that the search stopped at
    // the parent.
    EXPECT_EQ(CanvasAlpha(*Surface("root"), 96, 96), 0.0f);
}
