/*
 * Checks the fluid effect, which moves and scales an object with a track emitter, fades its
 * brushes and ends the run by lifetime or by loss of speed. The first tests run one fluid with
 * fixed time steps and compare it with hand-worked motion; the later ones spawn copies from a
 * template and check their number, place and heading. Templates are left out of the live list, so
 * whatever that list holds after a spawn is a copy. Headings are compared as whole degrees, with 0
 * along +z and 90 along +x.
 */
#include <algorithm>
#include <memory>
#include <vector>

#include "engine/graphics/material.h"
#include "engine/graphics/shader_registry.h"
#include "engine/log/log.h"
#include "game/ground/furrow_fluid_effect.h"
#include "game/ground/furrow_track.h"
#include "game/ground/furrow_yaw.h"
#include "tests/game/ground/track_test_scene.h"

using namespace engine;
using game::frw_TrackLayer;
using game::Furrow_FluidEffect;
using game::Furrow_Track;
using game::HeadingDegrees;
using namespace track_test;

namespace {

std::shared_ptr<Material> Brush(float opacity) {
    auto brush = Material::Create(ShaderRegistry::kFurrowBrush);
    brush->SetFloat("_Opacity", opacity);
    return brush;
}

// A fluid object with an emitter (one layer with a brush, checking never) and the effect; on a
// template root when `asTemplate`.
Furrow_FluidEffect* AddFluid(Scene& s, const char* name, bool asTemplate = false) {
    GameObject* o = asTemplate ? s.CreateTemplate(name) : s.CreateObject(name);
    // The effect refuses to run without an emitter on the same object, and the fade works on the
    // brushes in its layers.
    auto* track = o->AddComponent<Furrow_Track>();
    track->frw_AlwaysCheckSurface = false;
    track->frw_UseInterval = false;
    frw_TrackLayer layer;
    layer.frw_TrackGraphic = TestGraphic();
    layer.frw_TrackBrush = Brush(1.0f);
    track->TrackLayer.push_back(layer);
    return o->AddComponent<Furrow_FluidEffect>();
}

// Adds to the track fixture the lookups and the fixed stepping that the fluid tests share.
class FurrowFluidTest : public TrackFixture {
protected:
    Furrow_FluidEffect* Fluid(const char* name = "fluid") { return Comp<Furrow_FluidEffect>(name); }
    // Live fluids other than templates, in creation order.
    std::vector<Furrow_FluidEffect*> LiveFluids() { return Active()->FindComponents<Furrow_FluidEffect>(); }
    // In tests that spawn from a template the list needs no exception. Creation order is kept, so
    // the results line up with the order of the spawn calls.
    std::vector<Furrow_FluidEffect*> Copies(const Furrow_FluidEffect* except = nullptr) {
        std::vector<Furrow_FluidEffect*> out;
        for (Furrow_FluidEffect* f : LiveFluids()) {
            if (f != except)
                out.push_back(f);
        }
        return out;
    }
    static std::vector<int> Headings(const std::vector<Furrow_FluidEffect*>& fluids) {
        std::vector<int> out;
        // The remainder folds a heading that rounds up to 360 back to 0, so a tiny error below
        // north does not fail a test.
        for (Furrow_FluidEffect* f : fluids)
            out.push_back(static_cast<int>(std::lround(HeadingDegrees(f->GetTransform()->Forward()))) % 360);
        return out;
    }
    void Steps(int n, float dt = 0.02f) {
        for (int i = 0; i < n; ++i)
            Eng().Tick(dt);
    }
};

}  // namespace

TEST_F(FurrowFluidTest, DefaultsTravelAbout35UnitsAndShrinkFast) {
    StartEngine({[](Scene& s) {
        Furrow_FluidEffect* f = AddFluid(s, "fluid");
        f->GetTransform()->SetRotation(EulerToQuat({0, 90, 0}));  // forward is world +x
    }});
    // The reference turns false when the object is destroyed, which ends the loop below.
    Ref<GameObject> fluid(Obj("fluid"));
    glm::vec3 last{0.0f};
    int frames = 0;
    // A negative start value shows whether the fluid was still alive at frame 50, that is after 1
    // s.
    float scaleAfterOneSecond = -1.0f;
    while (fluid && frames < 1000) {
        // Taken before the tick, because the tick may destroy the object.
        last = fluid->GetTransform()->Position();
        Eng().Tick(0.02f);
        ++frames;
        if (frames == 50 && fluid)
            scaleAfterOneSecond = fluid->GetTransform()->LocalScale().x;
    }
    EXPECT_FALSE(fluid);  // destroyed when its lifetime ended
    // Speed 12 falling by 2 per second covers 12 * 5 - 5 * 5 = 35 in 5 s. A step moves before it
    // slows down, which adds about 0.1.
    EXPECT_NEAR(last.x, 35.1f, 0.3f);
    EXPECT_NEAR(last.z, 0.0f, 1e-3f);
    EXPECT_GE(scaleAfterOneSecond, 0.0f);
    // A step closes dt * speed of the gap to the end size, at first about 0.02 * 12 = 24 percent,
    // so one second is plenty.
    EXPECT_LT(scaleAfterOneSecond, 0.01f);
    // At 2 per second the speed of 12 would last 6 s.
    EXPECT_NEAR(frames * 0.02f, 5.0f, 0.05f);  // the lifetime ends it before the speed runs out
}

TEST_F(FurrowFluidTest, ALifetimeOfZeroStillTakesOneStep) {
    StartEngine({[](Scene& s) {
        Furrow_FluidEffect* f = AddFluid(s, "fluid");
        f->FluidLifeTime = 0;
        f->FluidBrushSpeedOpacity = 10;
    }});
    Ref<GameObject> fluid(Obj("fluid"));
    Furrow_Track* track = Comp<Furrow_Track>("fluid");
    Eng().Tick(0.02f);
    ASSERT_TRUE(fluid);
    // The step moves with the full speed of 12; the drag applies afterwards, so it shows in the
    // speed but not yet in the position.
    EXPECT_NEAR(fluid->GetTransform()->Position().z, 12 * 0.02f, 1e-5f);
    EXPECT_NEAR(Fluid()->priv_fluidSpeed(), 12 - 2 * 0.02f, 1e-5f);
    // The fade rate is per second: 1 - 10 * 0.02 = 0.8.
    EXPECT_NEAR(track->TrackLayer[0].frw_TrackBrush->GetFloat("_Opacity"), 0.8f, 1e-5f);
    // The lifetime is tested before a further step, so the object goes now.
    Eng().Tick(0.02f);
    EXPECT_FALSE(fluid);
}

TEST_F(FurrowFluidTest, NoSpeedEndsAtTheFirstStepAfterTheStartScale) {
    for (bool destroy : {true, false}) {
        // Both outcomes need a fresh scene, because the first one destroys the fluid.
        Restart([destroy](Scene& s) {
            Furrow_FluidEffect* f = AddFluid(s, "fluid");
            f->FluidSpeed = 0;
            f->FluidStartSize = 2;
            f->DestroyFluidOnLifeTimeEnd = destroy;
            f->GetTransform()->SetPosition({1, 2, 3});
        });
        Ref<GameObject> fluid(Obj("fluid"));
        Eng().Tick(0.02f);
        EXPECT_EQ(static_cast<bool>(fluid), !destroy);
        if (!destroy) {
            EXPECT_EQ(fluid->GetTransform()->Position(), glm::vec3(1, 2, 3));
            // The start size was applied even though the run ended without a single move.
            EXPECT_EQ(fluid->GetTransform()->LocalScale(), glm::vec3(2.0f));
            // Once a run has ended without destroying its object, later frames leave the object
            // alive.
            Steps(5);
            EXPECT_TRUE(fluid);
        }
    }
}

TEST_F(FurrowFluidTest, ScaleOnlyStaysPutWhileTheSpeedStillRules) {
    StartEngine({[](Scene& s) {
        Furrow_FluidEffect* f = AddFluid(s, "fluid");
        f->priv_ScaleOnly = true;
        f->FluidSpeed = 1;
        f->FluidDrag = 1;
        // Long enough that the lifetime cannot be what ends this run.
        f->FluidLifeTime = 100;
        f->FluidEndSize = 3;
        f->GetTransform()->SetPosition({4, 0, 4});
    }});
    Ref<GameObject> fluid(Obj("fluid"));
    Steps(1, 0.25f);
    // Speed 1 - 0.25 = 0.75; scale 1 + (3 - 1) × (0.25 × 0.75).
    EXPECT_NEAR(Fluid()->priv_fluidSpeed(), 0.75f, 1e-6f);
    EXPECT_NEAR(fluid->GetTransform()->LocalScale().x, 1.375f, 1e-5f);
    EXPECT_EQ(fluid->GetTransform()->Position(), glm::vec3(4, 0, 4));
    // 0.75 - 3 * 0.25 = 0. Quarters are exact in binary, so the speed is truly 0 and not a small
    // rest that would allow another step.
    Steps(3, 0.25f);  // the speed reaches 0 ...
    ASSERT_TRUE(fluid);
    Steps(1, 0.25f);  // ... and the next step ends the run, long before its lifetime
    EXPECT_FALSE(fluid);
}

TEST_F(FurrowFluidTest, BrushesFadeToZeroAndStayThereOnPrivateCopies) {
    auto shared = Brush(0.3f);
    auto plain = Material::Create(ShaderRegistry::kStandard);  // no "_Opacity": skipped
    StartEngine({[shared, plain](Scene& s) {
        Furrow_FluidEffect* f = AddFluid(s, "fluid");
        f->FluidLifeTime = 100;
        // With no drag and a long lifetime the run goes on after the fade is over, so the last two
        // steps can show that the opacity stays put.
        f->FluidDrag = 0;
        auto* track = f->GetGameObject()->GetComponent<Furrow_Track>();
        track->TrackLayer[0].frw_TrackBrush = shared;
        frw_TrackLayer second;
        second.frw_TrackBrush = plain;
        frw_TrackLayer third;  // no brush at all
        track->TrackLayer.push_back(second);
        track->TrackLayer.push_back(third);
    }});
    Furrow_Track* track = Comp<Furrow_Track>("fluid");
    std::vector<float> opacity;
    for (int i = 0; i < 5; ++i) {
        Eng().Tick(0.05f);
        opacity.push_back(track->TrackLayer[0].frw_TrackBrush->GetFloat("_Opacity"));
    }
    // The default rate works out at 2 per second, so a step of 0.05 s takes off 0.1.
    EXPECT_NEAR(opacity[0], 0.2f, 1e-5f);
    EXPECT_NEAR(opacity[1], 0.1f, 1e-5f);
    EXPECT_NEAR(opacity[2], 0.0f, 1e-5f);  // 0.15 s
    // Compared exactly: the third step may leave a rounding rest, but from here on the value is
    // held at 0 and does not turn negative.
    EXPECT_EQ(opacity[3], 0.0f);
    EXPECT_EQ(opacity[4], 0.0f);
    // The effect puts a copy of the brush into the layer before it fades it, so other users of the
    // shared material keep their 0.3.
    EXPECT_NE(track->TrackLayer[0].frw_TrackBrush, shared);
    EXPECT_FLOAT_EQ(shared->GetFloat("_Opacity"), 0.3f);
    // A material without the faded property is copied too; just the fade passes over it.
    EXPECT_NE(track->TrackLayer[1].frw_TrackBrush, plain);
    EXPECT_FALSE(track->TrackLayer[2].frw_TrackBrush);
    // The flag is set on the layer without a brush as well.
    for (const frw_TrackLayer& layer : track->TrackLayer)
        EXPECT_TRUE(layer.frw_FixObjectScaleWithTrackSize);
}

TEST_F(FurrowFluidTest, WithoutAnEmitterNothingRuns) {
    StartEngine({[](Scene& s) {
        GameObject* o = s.CreateObject("fluid");
        o->GetTransform()->SetPosition({1, 1, 1});
        o->AddComponent<Furrow_FluidEffect>();
    }});
    Ref<GameObject> fluid(Obj("fluid"));
    Steps(3);
    // Three frames give one message, so the complaint is not repeated per frame.
    EXPECT_EQ(mLog.Count("Fluid Effect - Furrow is very required!"), 1);
    EXPECT_TRUE(mLog.Contains(LogLevel::Error, "Fluid Effect - Furrow is very required!"));
    // A start by hand is refused in the same way: no routine begins and the object keeps its pose
    // and scale.
    Fluid()->PUBLIC_SimulateFluid();
    Steps(3);
    ASSERT_TRUE(fluid);
    EXPECT_EQ(fluid->GetTransform()->Position(), glm::vec3(1, 1, 1));
    EXPECT_EQ(fluid->GetTransform()->LocalScale(), glm::vec3(1.0f));
    EXPECT_EQ(Fluid()->RunningRoutines(), 0);
}

TEST_F(FurrowFluidTest, SimulateFluidOverloadsAllRunInPlace) {
    StartEngine({[](Scene& s) {
        Furrow_FluidEffect* f = AddFluid(s, "fluid");
        // No run starts by itself, so the routines counted below come from the three calls.
        f->StartFluidOnStart = false;
        f->DestroyFluidOnLifeTimeEnd = false;
        f->FluidLifeTime = 100;
        f->FluidDrag = 0;
    }});
    Steps(1);
    Furrow_FluidEffect* f = Fluid();
    EXPECT_EQ(f->RunningRoutines(), 0);
    f->PUBLIC_SimulateFluid();
    f->PUBLIC_SimulateFluid({50, 50, 50}, EulerToQuat({0, 90, 0}));
    // The pose and the numbers in these calls do not reach the object: it stays near x 0 and keeps
    // the speed of 12, not 99.
    f->PUBLIC_SimulateFluid({50, 50, 50}, EulerToQuat({0, 90, 0}), 99, 99, 5, 5);
    // A further call does not replace the run before it; the three go on side by side on one
    // object.
    EXPECT_EQ(f->RunningRoutines(), 3);
    // Each run moves it once per frame along its own forward (+z), at the shared speed of 12.
    const float z = f->GetTransform()->Position().z;
    Steps(1);
    // Three runs of 12 * 0.02 = 0.24 add up to 0.72 in one frame.
    EXPECT_NEAR(f->GetTransform()->Position().z - z, 3 * 12 * 0.02f, 1e-4f);
    EXPECT_NEAR(f->GetTransform()->Position().x, 0.0f, 1e-6f);
}

TEST_F(FurrowFluidTest, RingCountsAndAngles) {
    struct Case {
        int count;
        std::vector<int> headings;
    };
    // The step between copies is 360 / count in whole degrees. For 7 that is 51, so the last copy
    // faces 6 * 51 = 306 and the gap back to the first is 54. A count of zero or below makes no
    // copies.
    for (const Case& c : {Case{0, {}}, Case{-3, {}}, Case{1, {0}}, Case{4, {0, 90, 180, 270}},
                          Case{6, {0, 60, 120, 180, 240, 300}}, Case{7, {0, 51, 102, 153, 204, 255, 306}}}) {
        Restart([](Scene& s) {
            Furrow_FluidEffect* t = AddFluid(s, "template", true);
            t->FluidSpeed = 0;  // copies stay where they were made
            t->DestroyFluidOnLifeTimeEnd = false;
            GameObject* location = s.CreateObject("location");
            location->GetTransform()->SetPositionAndRotation({2, 1, 3}, EulerToQuat({10, 40, 0}));
        });
        Furrow_FluidEffect* t = Comp<Furrow_FluidEffect>("template");
        t->PUBLIC_BlobEffect_Count(c.count);
        // The count is kept as given, even -3; it takes effect when the ring is made.
        EXPECT_EQ(t->blobCount(), c.count);
        t->PUBLIC_InstantiateFluidAndSimulateFluid_Effect_Blob(Obj("location")->GetTransform());
        std::vector<Furrow_FluidEffect*> copies = Copies();
        // The location's yaw of 40 leaves no trace: the ring starts at world heading 0, and the
        // location gives just the position.
        EXPECT_EQ(Headings(copies), c.headings) << c.count;
        for (Furrow_FluidEffect* copy : copies) {
            EXPECT_NEAR(glm::distance(copy->GetTransform()->Position(), glm::vec3(2, 1, 3)), 0.0f, 1e-5f);
            EXPECT_NEAR(copy->GetTransform()->Forward().y, 0.0f, 1e-5f);  // the location's pitch is not used
        }
    }
    EXPECT_EQ(mLog.CountLevel(LogLevel::Error), 0);
    // Beyond 360 copies the step is 0: all face the same way.
    Restart([](Scene& s) {
        Furrow_FluidEffect* t = AddFluid(s, "template", true);
        t->FluidSpeed = 0;
        t->DestroyFluidOnLifeTimeEnd = false;
        s.CreateObject("location");
    });
    // 360 / 361 is 0 in whole numbers, so no copy is turned away from the first.
    Comp<Furrow_FluidEffect>("template")->PUBLIC_BlobEffect_Count(361);
    Comp<Furrow_FluidEffect>("template")
        ->PUBLIC_InstantiateFluidAndSimulateFluid_Effect_Blob(Obj("location")->GetTransform());
    std::vector<int> headings = Headings(Copies());
    EXPECT_EQ(headings.size(), 361u);
    EXPECT_TRUE(std::all_of(headings.begin(), headings.end(), [](int h) { return h == 0; }));
}

TEST_F(FurrowFluidTest, RightAndLeftFaceOppositeSidesOfTheLocationFromOnePoint) {
    StartEngine({[](Scene& s) {
        Furrow_FluidEffect* t = AddFluid(s, "template", true);
        t->FluidSpeed = 0;
        t->DestroyFluidOnLifeTimeEnd = false;
        GameObject* location = s.CreateObject("location");
        location->GetTransform()->SetPositionAndRotation({2, 1, 3}, EulerToQuat({0, 30, 0}));
    }});
    // The template itself stays out of the scene's live fluids, so the two spawns below give
    // exactly two entries.
    Furrow_FluidEffect* t = Comp<Furrow_FluidEffect>("template");
    Transform* location = Obj("location")->GetTransform();
    t->PUBLIC_InstantiateFluidAndSimulateFluid_Effect_RightOffset(location);
    t->PUBLIC_InstantiateFluidAndSimulateFluid_Effect_LeftOffset(location);
    std::vector<Furrow_FluidEffect*> copies = Copies();
    ASSERT_EQ(copies.size(), 2u);
    // Right is the location's yaw plus 90, 30 + 90 = 120; left is 30 - 90 = -60, which reads as
    // 300.
    EXPECT_EQ(Headings(copies), (std::vector<int>{120, 300}));
    // Despite the names of the two calls there is no sideways shift: both copies start at the
    // location itself.
    EXPECT_EQ(copies[0]->GetTransform()->Position(), copies[1]->GetTransform()->Position());
    EXPECT_NEAR(glm::distance(copies[0]->GetTransform()->Position(), glm::vec3(2, 1, 3)), 0.0f, 1e-5f);
    EXPECT_FALSE(copies[0]->priv_ScaleOnly);

    // A tilted location: the turn is about its own up axis.
    location->SetRotation(EulerToQuat({0, 0, 90}));
    t->PUBLIC_InstantiateFluidAndSimulateFluid_Effect_RightOffset(location);
    // The list is in creation order, so the last entry is the copy just made; the first two keep
    // the headings they were given earlier.
    Furrow_FluidEffect* turned = Copies().back();
    // The quarter turn is applied first, in the location's own space, and the location's rotation
    // after it. In the other order the turn would be about world up and give another direction for
    // a tilted location.
    const glm::vec3 expected = location->Rotation() * (game::YawRotation(90.0f) * glm::vec3(0, 0, 1));
    EXPECT_NEAR(glm::distance(turned->GetTransform()->Forward(), expected), 0.0f, 1e-5f);
}

TEST_F(FurrowFluidTest, ScaleOnlyCopiesAreMarkedAndTurnedRight) {
    StartEngine({[](Scene& s) {
        Furrow_FluidEffect* t = AddFluid(s, "template", true);
        // Switched off, so that any scaling seen below comes from the run the spawn call starts.
        t->StartFluidOnStart = false;
        s.CreateObject("location")->GetTransform()->SetPosition({5, 0, 5});
    }});
    Comp<Furrow_FluidEffect>("template")
        ->PUBLIC_InstantiateFluidAndSimulateFluid_Effect_ScaleOnly(Obj("location")->GetTransform());
    std::vector<Furrow_FluidEffect*> copies = Copies();
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_TRUE(copies[0]->priv_ScaleOnly);
    // The location is not rotated, so the quarter turn to the right shows as 90.
    EXPECT_EQ(Headings(copies), (std::vector<int>{90}));
    Ref<GameObject> copy(copies[0]->GetGameObject());
    Steps(10);
    ASSERT_TRUE(copy);  // one simulation runs although the template does not start one by itself
    EXPECT_EQ(copy->GetTransform()->Position(), glm::vec3(5, 0, 5));
    // The scale moves while the position does not, which shows that the run is active and not
    // merely idle.
    EXPECT_LT(copy->GetTransform()->LocalScale().x, 1.0f);
}

TEST_F(FurrowFluidTest, FromCursorSpawnsAtTheLocationEmittersLastHit) {
    StartEngine({[](Scene& s) {
        Furrow_FluidEffect* t = AddFluid(s, "template", true);
        t->StartFluidOnStart = false;
        GameObject* withEmitter = s.CreateObject("withEmitter");
        withEmitter->GetTransform()->SetPosition({9, 9, 9});
        auto* emitter = withEmitter->AddComponent<Furrow_Track>();
        emitter->frw_AlwaysCheckSurface = false;
        emitter->frw_UseInterval = false;
        s.CreateObject("plain")->GetTransform()->SetPosition({-4, 2, 1});
    }});
    Furrow_FluidEffect* t = Comp<Furrow_FluidEffect>("template");
    // Written by hand, because this emitter does no surface checks that would record a hit. It
    // differs from the object's own position so that the two sources can be told apart.
    Comp<Furrow_Track>("withEmitter")->frw_HitLocationHistory = {3, 0, 7};
    EXPECT_FALSE(t->FromCursor());
    // Spawned before the switch is set, as the control case: the emitter's recorded hit is
    // ignored.
    t->PUBLIC_InstantiateFluidAndSimulateFluid_Effect_ScaleOnly(Obj("withEmitter")->GetTransform());
    t->PUBLIC_CursorIsSender(true);
    EXPECT_TRUE(t->FromCursor());
    t->PUBLIC_InstantiateFluidAndSimulateFluid_Effect_ScaleOnly(Obj("withEmitter")->GetTransform());
    t->PUBLIC_InstantiateFluidAndSimulateFluid_Effect_ScaleOnly(Obj("plain")->GetTransform());
    std::vector<Furrow_FluidEffect*> copies = Copies();
    ASSERT_EQ(copies.size(), 3u);
    EXPECT_EQ(copies[0]->GetTransform()->Position(), glm::vec3(9, 9, 9));
    // The copy is placed 0.5 above the recorded hit, (3, 0, 7).
    EXPECT_EQ(copies[1]->GetTransform()->Position(), glm::vec3(3, 0.5f, 7));
    // A location without an emitter has no hit to offer, so its own position is used although the
    // switch is on.
    EXPECT_EQ(copies[2]->GetTransform()->Position(), glm::vec3(-4, 2, 1));
}

TEST_F(FurrowFluidTest, TheSmartRuleTurnsByTheLocationsMotion) {
    StartEngine({[](Scene& s) {
        Furrow_FluidEffect* t = AddFluid(s, "template", true);
        t->FluidSpeed = 0;
        t->DestroyFluidOnLifeTimeEnd = false;
        // With this on, the spawn turns from the direction in which the location moved and not
        // from its rotation, so the location needs an emitter that remembers a previous position.
        t->UseSmartTracksLogic = true;
        GameObject* location = s.CreateObject("location");
        location->GetTransform()->SetPosition({0, 0, 0});
        auto* emitter = location->AddComponent<Furrow_Track>();
        emitter->frw_AlwaysCheckSurface = false;
        emitter->frw_UseInterval = false;
    }});
    // The location came from +x: the motion (P − previousPos) heads toward −x, 270 degrees.
    Comp<Furrow_Track>("location")->previousPos = {1, 0, 0};
    Furrow_FluidEffect* t = Comp<Furrow_FluidEffect>("template");
    t->PUBLIC_InstantiateFluidAndSimulateFluid_Effect_RightOffset(Obj("location")->GetTransform());
    t->PUBLIC_InstantiateFluidAndSimulateFluid_Effect_LeftOffset(Obj("location")->GetTransform());
    // 270 + 90 = 360, which reads as 0, and 270 - 90 = 180.
    EXPECT_EQ(Headings(Copies()), (std::vector<int>{0, 180}));
}

TEST_F(FurrowFluidTest, TheExplicitSpawnTunesOnlyTheCopy) {
    StartEngine({[](Scene& s) {
        Furrow_FluidEffect* t = AddFluid(s, "template", true);
        t->StartFluidOnStart = false;
    }});
    Steps(1);  // spawns come from a running frame
    Furrow_FluidEffect* t = Comp<Furrow_FluidEffect>("template");
    // The last four numbers are speed, drag, start size and end size.
    t->PUBLIC_InstantiateFluidAndSimulateFluid({1, 2, 3}, EulerToQuat({0, 90, 0}), 4, 0.5f, 2, 1);
    std::vector<Furrow_FluidEffect*> copies = Copies();
    ASSERT_EQ(copies.size(), 1u);
    Furrow_FluidEffect* copy = copies[0];
    EXPECT_EQ(copy->FluidSpeed, 4);
    EXPECT_EQ(copy->FluidDrag, 0.5f);
    EXPECT_EQ(copy->FluidStartSize, 2);
    EXPECT_EQ(copy->FluidEndSize, 1);
    // The template keeps its own values, so later spawns are not affected by this one.
    EXPECT_EQ(t->FluidSpeed, 12);
    EXPECT_EQ(Headings(copies), (std::vector<int>{90}));
    // Its first step ran at once, from the start size.
    EXPECT_GT(copy->GetTransform()->Position().x, 1.0f);
    EXPECT_NEAR(copy->GetTransform()->Position().y, 2.0f, 1e-5f);
    EXPECT_GT(copy->GetTransform()->LocalScale().x, 1.0f);
    // The copy's layers fade a brush of their own, and follow its scale.
    const frw_TrackLayer& layer = copy->priv_Track()->TrackLayer[0];
    // The copy must not share its brush with the template, or its fade would also dim the template
    // and what is spawned from it later.
    EXPECT_NE(layer.frw_TrackBrush,
              t->GetGameObject()->GetComponent<Furrow_Track>()->TrackLayer[0].frw_TrackBrush);
    EXPECT_TRUE(layer.frw_FixObjectScaleWithTrackSize);
}

TEST_F(FurrowFluidTest, SpawnsWithoutALocationAreLogged) {
    StartEngine({[](Scene& s) { AddFluid(s, "template", true); }});
    Furrow_FluidEffect* t = Comp<Furrow_FluidEffect>("template");
    // A null location is reported and the call returns without a copy, for the ring and for the
    // single spawn alike.
    t->PUBLIC_InstantiateFluidAndSimulateFluid_Effect_Blob(nullptr);
    t->PUBLIC_InstantiateFluidAndSimulateFluid_Effect_RightOffset(nullptr);
    EXPECT_EQ(mLog.CountLevel(LogLevel::Error), 2);
    EXPECT_TRUE(Copies().empty());
}
