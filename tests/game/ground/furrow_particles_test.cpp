/*
 * Tests that particles hitting a ground leave tracks on its canvas. A scene holds a textured
 * ground and an emitter with a stamping component; a test emits particles, steps the particle
 * system by hand and then reads canvas pixels or the recorded collision events. The hits are
 * reported during that manual step, so a direct stamp can be checked at once, while a track
 * spawned as an object copy needs an engine frame before it marks the ground.
 */
#include <memory>
#include <vector>

#include "engine/graphics/material.h"
#include "engine/graphics/render_texture.h"
#include "engine/graphics/shader_registry.h"
#include "engine/log/log.h"
#include "engine/particles/particle_system.h"
#include "game/ground/furrow_particles.h"
#include "game/ground/furrow_track.h"
#include "tests/game/ground/ground_fixture.h"
#include "tests/game/ground/track_test_scene.h"

using namespace engine;
using game::frw_TrackLayer;
using game::Furrow_Particles;
using game::Furrow_Track;
using namespace track_test;

namespace {

// A 10 × 10 ground at the origin in the given mode (128-pixel canvas), and an emitter 3 above
// (2.5, 0, -2.5) that shoots one particle straight down per Emit, stepped by hand. The hit is at
// texture coordinates (0.75, 0.25), canvas pixel (96, 96).
void ParticleScene(Scene& s, bool textureMode = true) {
    // The ground spans -5 to 5, so the hit at x 2.5 gives u = 2.5 / 10 + 0.5 = 0.75 and z -2.5
    // gives v = 0.25. Canvas rows count from the opposite edge, so the pixel is (0.75 x 128, (1 -
    // 0.25) x 128) = (96, 96).
    TenByTenGround(s, textureMode, 3);
    GameObject* o = s.CreateObject("spray");
    // A quarter turn about x points the emitter's forward axis straight down.
    o->GetTransform()->SetPositionAndRotation({2.5f, 3, -2.5f}, EulerToQuat({90, 0, 0}));
    auto* ps = o->AddComponent<ParticleSystem>();
    ps->settings.playOnAwake = false;
    ps->settings.shape.angle = 0;
    ps->settings.startSpeed = 10;
    ps->settings.startSize = 0.1f;
    ps->settings.collision.enabled = true;
    // A hit costs the particle its whole lifetime, so it cannot bounce and report a second
    // collision.
    ps->settings.collision.lifetimeLoss = 1;
    // Keeps engine frames from advancing the particles; only `Simulate` in `Shoot` does.
    ps->SetEnabled(false);
    auto* stamper = o->AddComponent<Furrow_Particles>();
    stamper->TrackGraphic = TestGraphic();
    stamper->TrackSize = 8;
}

class FurrowParticlesTest : public TrackFixture {
protected:
    ParticleSystem* System() { return Comp<ParticleSystem>("spray"); }
    Furrow_Particles* Stamper() { return Comp<Furrow_Particles>("spray"); }
    // Alpha 0 means the canvas pixel has not been stamped.
    float Alpha(int x, int y) {
        return Comp<game::Furrow_Object>("ground")->frw_RenderTex()->GetPixel(x, y).a;
    }
    void Shoot(int particles = 1) {
        System()->Emit(particles);
        // The emitter is 3 above the ground, and 10 units per second for half a second covers 5,
        // so the particle is sure to cross the surface in this one call.
        System()->Simulate(0.5f);  // 5 units down: through the ground's top
    }
};

}  // namespace

TEST_F(FurrowParticlesTest, EachHitStampsTheSurfaceBelowIt) {
    StartEngine({[](Scene& s) { ParticleScene(s); }});
    auto brush = Material::Create(ShaderRegistry::kFurrowBrush);
    Stamper()->AdditionalBrush = brush;
    Shoot(2);
    ASSERT_EQ(System()->CollisionEvents().size(), 2u);
    EXPECT_EQ(Stamper()->collisionEvents().size(), 2u);
    EXPECT_NEAR(Stamper()->collisionEvents()[0].intersection.y, 0.0f, 1e-3f);
    EXPECT_GT(Alpha(96, 96), 0.5f);
    // Pixel (32, 32) lies in the diagonally opposite quarter and shows that the stamp stayed
    // local.
    EXPECT_EQ(Alpha(32, 32), 0.0f);
    EXPECT_FLOAT_EQ(brush->GetFloat("_Rotation"), 0.0f);
    EXPECT_EQ(mLog.CountLevel(LogLevel::Error), 0);
}

TEST_F(FurrowParticlesTest, ADisabledComponentDoesNothing) {
    StartEngine({[](Scene& s) { ParticleScene(s); }});
    Stamper()->SetEnabled(false);
    Shoot();
    // The particle system still records the hit; it is the disabled component that neither
    // collects the event nor stamps.
    EXPECT_EQ(System()->CollisionEvents().size(), 1u);
    EXPECT_TRUE(Stamper()->collisionEvents().empty());
    EXPECT_EQ(Alpha(96, 96), 0.0f);
}

TEST_F(FurrowParticlesTest, CustomTrackWithoutATemplateStampsToo) {
    StartEngine({[](Scene& s) { ParticleScene(s); }});
    // `TrackTemplate` stays null, so there is nothing to copy and the hit falls back to the direct
    // stamp.
    Stamper()->CustomTrack = true;
    Shoot();
    EXPECT_GT(Alpha(96, 96), 0.5f);
}

TEST_F(FurrowParticlesTest, TheSurfaceMustBeOnTheObjectHit) {
    StartEngine({[](Scene& s) {
        ParticleScene(s);
        // A thin plate above the ground, child of the ground: the stamp ray stops on it.
        GameObject* plate = testing_support::StaticBox(s, "plate", {2.5f, 1, -2.5f}, {2, 0.1f, 2});
        plate->GetTransform()->SetParent(s.FindObject("ground")->GetTransform());
    }});
    Shoot();
    ASSERT_EQ(System()->CollisionEvents().size(), 1u);
    // The plate is hit in place of the ground. Its parent carries a surface, but parents are not
    // searched, so the canvas stays blank.
    EXPECT_EQ(System()->CollisionEvents()[0].GetGameObject(), Obj("plate"));
    EXPECT_EQ(Alpha(96, 96), 0.0f);
}

TEST_F(FurrowParticlesTest, VertexModeSurfacesAreLeftAlone) {
    StartEngine({[](Scene& s) { ParticleScene(s, false); }});
    Shoot();
    EXPECT_EQ(Stamper()->collisionEvents().size(), 1u);
    // A stamp request would have disabled a surface without a canvas, so the surface still being
    // enabled shows that none was sent.
    EXPECT_TRUE(Comp<game::Furrow_Object>("ground")->IsEnabled());
    EXPECT_EQ(mLog.CountLevel(LogLevel::Error), 0);
}

TEST_F(FurrowParticlesTest, EmitterCopiesStampWhileTheyLive) {
    StartEngine({[](Scene& s) {
        ParticleScene(s);
        GameObject* t = s.CreateTemplate("hitTrack");
        // The template is turned on purpose, so that the identity rotation expected of the copy
        // proves that its rotation is not carried over.
        t->GetTransform()->SetRotation(EulerToQuat({0, 45, 0}));
        frw_TrackLayer layer;
        layer.frw_TrackGraphic = TestGraphic();
        layer.frw_TrackSize = 8;
        t->AddComponent<Furrow_Track>()->TrackLayer = {layer};
        auto* stamper = s.FindObject("spray")->GetComponent<Furrow_Particles>();
        stamper->CustomTrack = true;
        stamper->TrackTemplate = t->GetComponent<Furrow_Track>();
        stamper->TrackLifeTime = 0.1f;
    }});
    Frames(1);
    Shoot();
    // Finds one component, the copy: the template itself is not counted among the scene's objects.
    std::vector<Furrow_Track*> copies = Active()->FindComponents<Furrow_Track>();
    ASSERT_EQ(copies.size(), 1u);
    // The reference turns false once the object is destroyed, which the last check relies on; a
    // raw pointer would dangle.
    Ref<GameObject> copy(copies[0]->GetGameObject());
    EXPECT_NEAR(copy->GetTransform()->Position().x, 2.5f, 1e-3f);
    // The copy is placed half a unit above the hit point, not on it.
    EXPECT_NEAR(copy->GetTransform()->Position().y, 0.5f, 1e-3f);
    EXPECT_NEAR(copy->GetTransform()->Position().z, -2.5f, 1e-3f);
    EXPECT_EQ(copy->GetTransform()->Rotation(), glm::quat(1, 0, 0, 0));
    EXPECT_EQ(Alpha(96, 96), 0.0f);  // the copy stamps, not the hit
    Frames(1);
    EXPECT_GT(Alpha(96, 96), 0.5f);
    // Together with the frame above this makes 7 frames, about 0.117 s, just past the lifetime of
    // 0.1 s.
    Frames(6);  // 0.1 s of frames
    EXPECT_FALSE(copy);
}

TEST_F(FurrowParticlesTest, WithoutAParticleSystemTheCallIsLogged) {
    StartEngine({[](Scene& s) {
        ParticleScene(s);
        s.CreateObject("lone")->AddComponent<Furrow_Particles>();
    }});
    // Calls the callback directly, since an object without a particle system has nothing that
    // would deliver a hit to it.
    Comp<Furrow_Particles>("lone")->OnParticleCollision(*Obj("ground"));
    EXPECT_TRUE(mLog.Contains(LogLevel::Error, "Furrow_Particles - there is no particle system"));
}
