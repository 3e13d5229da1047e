/*
 * Checks the content that marks the ground: the brush pictures, the wheel emitters, the puddle and
 * the mud spray. The scene tests build their objects in the start callback, run frames so the
 * effects paint into the main ground's render texture, then read that canvas back around world
 * points. Vehicles come from a template that is found by name and instantiated above the ground.
 * Each painting test also looks at a distant spot that must stay clean, or at a run that must
 * paint nothing.
 */
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "content/ground_content.h"
#include "content/puddle_splash.h"
#include "content/track_content.h"
#include "engine/graphics/material.h"
#include "engine/graphics/render_texture.h"
#include "engine/graphics/texture2d.h"
#include "engine/log/log.h"
#include "engine/particles/particle_system.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "game/ground/furrow_fluid_effect.h"
#include "game/ground/furrow_object.h"
#include "game/ground/furrow_particles.h"
#include "game/ground/furrow_track.h"
#include "tests/platform/vehicle/vehicle_test_scene.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/physics_builders.h"

using namespace engine;

namespace {

// Shared by the ground and by MaxNear, which divides world positions by it. The ground spans -10
// to 10 on x and z, so a ground of another size or centre would be sampled in the wrong place.
constexpr float kGroundSide = 20.0f;

// A 20 × 20 main ground at the origin with a 128-pixel canvas.
GameObject* SmallMainGround(Scene& s) {
    content::MainGroundSettings settings;
    settings.canvasQuality = 0;
    settings.pictureSide = 16;
    return content::AddMainGround(s, {0, 0, 0}, kGroundSide, settings);
}

class TrackContentTest : public testing_support::EngineFixture {
protected:
    // Physics settings are reached through static calls, so they are reset here instead of
    // carrying over from the test before.
    void SetUp() override { Physics::ResetSettings(); }
    GameObject* Obj(const char* name) { return Active()->FindObject(name); }
    const RenderTexture& Canvas() {
        // Nothing is checked for null here, so a test has to build the main ground before it reads
        // the canvas.
        return *Obj("MainGround")->GetComponent<game::Furrow_Object>()->frw_RenderTex();
    }
    // Largest value of a canvas channel within `radius` pixels of the pixel over a world point.
    float MaxNear(const glm::vec3& world, int channel, int radius = 3) {
        const RenderTexture& c = Canvas();
        // World x runs from the left edge to the right: x = 2 gives (0.1 + 0.5) * 128 = 76.8, so
        // column 76.
        const int px = static_cast<int>((world.x / kGroundSide + 0.5f) * c.Width());
        // Rows count down from the +z edge, hence the subtraction: z = -3 gives 128 - 0.35 * 128 =
        // 83.2, so row 83.
        const int py = static_cast<int>(c.Height() - (world.z / kGroundSide + 0.5f) * c.Height());
        float best = 0.0f;
        // The window is a square, 7 by 7 pixels at the default radius, or about 1.1 world units
        // across. It is not clipped to the canvas, so the points asked for must lie well inside
        // the ground.
        for (int y = py - radius; y <= py + radius; ++y) {
            for (int x = px - radius; x <= px + radius; ++x)
                best = std::max(best, c.GetPixel(x, y).ToVec4()[channel]);
        }
        return best;
    }
    // Largest value of a channel anywhere.
    float MaxAll(int channel) {
        float best = 0.0f;
        const RenderTexture& c = Canvas();
        for (int y = 0; y < c.Height(); ++y) {
            for (int x = 0; x < c.Width(); ++x)
                best = std::max(best, c.GetPixel(x, y).ToVec4()[channel]);
        }
        return best;
    }
};

// Channel indices into the pixel's vec4, as MaxNear and MaxAll take them.
constexpr int kDepth = 0;
constexpr int kWetness = 2;

}  // namespace

TEST(TrackGraphicsTest, TheGeneratedPicturesHaveTheShapesTheBrushesNeed) {
    struct Case {
        const char* file;
        std::function<std::shared_ptr<Texture2D>()> load;
        glm::ivec2 clear;   // a texel that must be transparent
        glm::ivec2 marked;  // a texel that must be opaque and dark
    };
    for (const Case& c : {Case{"tyre", content::TyreTrackGraphic, {2, 32}, {32, 5}},
                          Case{"blob", content::FluidBlobGraphic, {0, 0}, {32, 32}},
                          Case{"mud", content::MudBrushGraphic, {1, 1}, {32, 32}}}) {
        // The table holds the loader itself, not a loaded picture, so that it can be called a
        // second time below and the two pointers compared.
        std::shared_ptr<Texture2D> t = c.load();
        ASSERT_TRUE(t) << c.file;
        EXPECT_EQ(t->Width(), 64);
        EXPECT_EQ(t->Height(), 64);
        EXPECT_EQ(t->GetPixel32(c.clear.x, c.clear.y).a, 0) << c.file;
        const Color32 m = t->GetPixel32(c.marked.x, c.marked.y);
        EXPECT_GT(m.a, 200) << c.file;
        EXPECT_LT(m.r, 128) << c.file;
        // Loaded once, then shared.
        EXPECT_EQ(c.load(), t);
    }
    // The tyre graphic is a band down the middle: clear at both sides along its whole length.
    std::shared_ptr<Texture2D> tyre = content::TyreTrackGraphic();
    // Columns 5 and 58 lie equally far from their edges of the 64-pixel picture. The middle only
    // needs alpha above 100 here, so the band may be fainter in some rows than at the marked
    // texel.
    for (int y = 0; y < 64; ++y) {
        EXPECT_EQ(tyre->GetPixel32(5, y).a, 0);
        EXPECT_EQ(tyre->GetPixel32(58, y).a, 0);
        EXPECT_GT(tyre->GetPixel32(32, y).a, 100);
    }
}

TEST(TrackGraphicsTest, AMissingPictureIsLoggedOncePerRun) {
    // The capture has to exist before the first load, because only that load is expected to log.
    LogCapture log;
    EXPECT_FALSE(content::LoadContentTexture("no_such_graphic.png"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "no_such_graphic.png"));
    // The count after the first failure is the baseline. The test does not demand exactly one
    // line, only that a hundred more requests add none.
    const int once = log.Count("no_such_graphic.png");
    // Every wheel of every vehicle template asks again.
    for (int ask = 0; ask < 100; ++ask)
        EXPECT_FALSE(content::LoadContentTexture("no_such_graphic.png"));
    EXPECT_EQ(log.Count("no_such_graphic.png"), once);
}

TEST_F(TrackContentTest, WheelEmittersSitUnderEveryWheelWithATyreAndARutLayer) {
    StartEngine({[](Scene& s) {
        GameObject* car = vehicle_test::CarTemplate(s);
        content::AddWheelTrackEmitters(car);
    }});
    GameObject* car = Obj("car");
    const auto& wheels = car->GetComponent<platform::VehicleController>()->wheels;
    std::vector<game::Furrow_Track*> emitters = car->GetComponentsInChildren<game::Furrow_Track>(true);
    // Emitters and wheels are compared by index below, so the counts must match first and the
    // emitters must come in wheel order.
    ASSERT_EQ(emitters.size(), wheels.size());
    for (std::size_t i = 0; i < emitters.size(); ++i) {
        EXPECT_EQ(emitters[i]->GetTransform()->LocalPosition(), wheels[i].anchor);
        ASSERT_EQ(emitters[i]->TrackLayer.size(), 2u);
        const game::frw_TrackLayer& layer = emitters[i]->TrackLayer[0];
        // This compares pointers, which works because the loader hands out one shared texture.
        EXPECT_EQ(layer.frw_TrackGraphic, content::TyreTrackGraphic());
        ASSERT_TRUE(layer.frw_TrackBrush);
        EXPECT_TRUE(layer.frw_TrackBrush->HasProperty("_Opacity"));
        EXPECT_FALSE(layer.frw_EnableEvents);
        EXPECT_TRUE(layer.frw_CopyObjectRotation);
        const game::frw_TrackLayer& rut = emitters[i]->TrackLayer[1];
        // The two layers split the work: the tyre layer has events off, while the rut layer has
        // them on and is limited to the soft ground layers.
        EXPECT_TRUE(rut.frw_EnableEvents);
        EXPECT_FALSE(rut.frw_Event_UpdateEventEveryFrame);
        EXPECT_EQ(rut.frw_AllowedLayers, content::kSoftGroundLayers);
        EXPECT_TRUE(emitters[i]->frw_AlwaysCheckSurface);
    }
}

TEST_F(TrackContentTest, WheelEmittersNeedWheels) {
    StartEngine({[](Scene& s) {
        EXPECT_TRUE(content::AddWheelTrackEmitters(s.CreateTemplate("sled")).empty());
        // A wheel position is passed explicitly, so the empty result comes from the null vehicle
        // and not from a lack of wheels. The two refusals also differ in level: a warning for no
        // wheels, an error for no vehicle.
        EXPECT_TRUE(content::AddWheelTrackEmitters(nullptr, std::vector<glm::vec3>{{0, 0, 0}}).empty());
    }});
    EXPECT_TRUE(mLog.Contains(LogLevel::Warning, "sled has no wheels"));
    EXPECT_TRUE(mLog.Contains(LogLevel::Error, "no vehicle"));
}

TEST_F(TrackContentTest, AVehicleOnFirmGroundLeavesTyreTracksAndRunsFree) {
    StartEngine({[](Scene& s) {
        SmallMainGround(s);
        content::WheelTrackSettings settings;
        settings.trackSize = 4;
        content::AddWheelTrackEmitters(vehicle_test::CarTemplate(s), settings);
    }});
    // Dropped from a small height and turned by 30 degrees, so the marks are looked up under
    // wheels that do not line up with the canvas axes.
    GameObject* car = Instantiate(Obj("car"), {2, 0.8f, -3}, EulerToQuat({0, 30, 0}));
    Frames(30);
    auto* body = car->GetComponent<Rigidbody>();
    EXPECT_FLOAT_EQ(body->AngularDrag(), 0.0f);
    EXPECT_FLOAT_EQ(body->Drag(), 0.25f);
    for (game::Furrow_Track* wheel : car->GetComponentsInChildren<game::Furrow_Track>()) {
        const glm::vec3 p = wheel->GetTransform()->Position();
        EXPECT_GT(MaxNear(p, kDepth), 0.3f) << p.x << ", " << p.z;
    }
    EXPECT_EQ(MaxNear({-6, 0, 6}, kDepth), 0.0f);

    // Lifted off the ground, the wheels' rays miss: the free-running pair.
    car->GetComponent<Rigidbody>()->SetIsKinematic(true);
    // The body was made kinematic first, so it stays at this height instead of falling back during
    // the frame.
    car->GetTransform()->SetPosition({2, 30, -3});
    Frames(1);
    EXPECT_FLOAT_EQ(body->AngularDrag(), 0.0f);
    EXPECT_FLOAT_EQ(body->Drag(), 0.25f);
}

TEST_F(TrackContentTest, APuddleThrowsOneRingOfWetBlobsPerVehicleEntry) {
    StartEngine({[](Scene& s) {
        SmallMainGround(s);
        content::AddPuddle(s, {-4, 0, 4});
        // Renamed so that looking up "Puddle" finds the first one. This one receives only the
        // crate and must not splash.
        content::AddPuddle(s, {5, 0, 5})->SetName("OtherPuddle");
        vehicle_test::CarTemplate(s);
        // A plain falling crate: not a vehicle.
        testing_support::DynamicBox(s, "crate", {5, 3, 5});
    }});
    Instantiate(Obj("car"), {-4, 1.5f, 4}, glm::quat(1, 0, 0, 0));
    auto* puddle = Obj("Puddle")->GetComponent<content::PuddleSplash>();
    ASSERT_TRUE(Active()->FindObject("PuddleFluid"));
    Frames(30);
    // The car has spent most of these frames in the puddle, so a count of one shows that splashes
    // go by entry and not by frame.
    EXPECT_EQ(puddle->SplashCount(), 1);
    EXPECT_EQ(Obj("OtherPuddle")->GetComponent<content::PuddleSplash>()->SplashCount(), 0);
    std::vector<game::Furrow_FluidEffect*> blobs = Active()->FindComponents<game::Furrow_FluidEffect>();
    EXPECT_EQ(blobs.size(), 8u);
    // The blobs leave wet marks around the puddle, and none far away.
    EXPECT_GT(MaxNear({-4, 0, 4}, kWetness, 12), 0.5f);
    EXPECT_EQ(MaxNear({6, 0, -6}, kWetness), 0.0f);
    Frames(120);
    EXPECT_TRUE(Active()->FindComponents<game::Furrow_FluidEffect>().empty());  // they ran out
    EXPECT_EQ(mLog.CountLevel(LogLevel::Error), 0);
}

TEST_F(TrackContentTest, TheMudSprayStampsTheGroundOnlyWhileItsGroupIsShown) {
    for (bool shown : {true, false}) {
        // Each pass needs a fresh canvas, otherwise marks from the shown group would still be
        // there when the hidden one is checked.
        mEngine.reset();
        StartEngine({[shown](Scene& s) {
            SmallMainGround(s);
            GameObject* group = s.CreateObject("StartPosition3Objects");
            content::AddMudSpray(s, group, {3, 0.3f, -3});
            group->SetActive(shown);
        }});
        Frames(180);
        // One comparison covers both passes: paint must exist when the group is shown and be
        // absent from the whole canvas when it is hidden.
        EXPECT_EQ(MaxAll(kDepth) > 0.1f, shown) << shown;
        if (shown) {
            EXPECT_GT(MaxNear({3, 0, -3}, kDepth, 20), 0.1f);
            EXPECT_EQ(MaxNear({-7, 0, 7}, kDepth, 2), 0.0f);
        }
    }
    // Checked before the call with a null group, which logs an error of its own.
    EXPECT_EQ(mLog.CountLevel(LogLevel::Error), 0);
    EXPECT_FALSE(content::AddMudSpray(*Active(), nullptr, {0, 0, 0}));
    EXPECT_TRUE(mLog.Contains(LogLevel::Error, "no start position group"));
}
