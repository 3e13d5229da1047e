/*
 * Checks births, movement, collisions and copying of particles. A test builds a scene in
 * StartEngine, fetches the emitter with System, and then steps it by hand with Simulate or lets
 * whole frames drive it with Frames; a disabled system does not move in frames, so the
 * hand-stepped numbers stay exact. Collision messages land in the global gReceived through
 * listeners placed on the emitter and on scene objects, so one list holds the order of calls
 * across objects. That list outlives a scene and must be emptied before a new one is checked.
 */
#include <string>
#include <vector>

#include "engine/particles/particle_system.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/raycast_query.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "engine/time/time.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/physics_builders.h"

using namespace engine;
using testing_support::StaticBox;

namespace {

struct Received {
    std::string receiver;
    std::string other;
    // -1 when the listener's system is not set, which keeps that case apart from a real answer of
    // 0 events.
    int eventsOnOther = 0;
};
std::vector<Received> gReceived;

// Notes every particle collision call, and what the emitter reports against the object passed.
class CollisionListener : public Behaviour {
public:
    Ref<ParticleSystem> system;
    void OnParticleCollision(GameObject& other) override {
        std::vector<ParticleCollisionEvent> events;
        int n = system ? system->GetCollisionEvents(other, events) : -1;
        // On the object hit, the hits are the emitter's against this very object.
        if (system && system->GetGameObject() == &other)
            n = system->GetCollisionEvents(*GetGameObject(), events);
        gReceived.push_back({GetGameObject()->Name(), other.Name(), n});
    }
};

// A system that shoots single particles straight down from (0, 5, 0), stepped by hand.
ParticleSystem* DownShooter(Scene& s, const std::string& name = "emitter") {
    GameObject* o = s.CreateObject(name);
    o->GetTransform()->SetPosition({0, 5, 0});
    o->GetTransform()->SetRotation(EulerToQuat({90, 0, 0}));  // forward turned to world down
    auto* ps = o->AddComponent<ParticleSystem>();
    ps->settings.playOnAwake = false;
    // No births by rate, so particles come from Emit calls until a test raises it. With a zero
    // cone angle they leave straight along forward.
    ps->settings.emission.rateOverTime = 0;
    ps->settings.shape.angle = 0;
    ps->settings.startSpeed = 10;
    ps->settings.startSize = 0.2f;
    ps->settings.startLifetime = 10;
    ps->settings.collision.enabled = true;
    ps->settings.randomSeed = 7;
    // Stepped by hand only, so frames run by the fixture move nothing.
    ps->SetEnabled(false);
    return ps;
}

class ParticleSystemTest : public testing_support::EngineFixture {
protected:
    void SetUp() override {
        // Physics settings are static and the list is global, so both are put back before a test
        // rather than inherited from the last one.
        Physics::ResetSettings();
        gReceived.clear();
    }
    ParticleSystem* System(const char* name = "emitter") {
        return Active()->FindObject(name)->GetComponent<ParticleSystem>();
    }
};

}  // namespace

TEST_F(ParticleSystemTest, RateCarriesFractionsAndBurstsFireOncePerCycle) {
    StartEngine({[](Scene& s) {
        auto* ps = s.CreateObject("emitter")->AddComponent<ParticleSystem>();
        ps->settings.emission.rateOverTime = 2.5f;
        ps->settings.emission.bursts = {{0.0f, 3}, {0.5f, 4}};
        ps->settings.duration = 1.0f;
        // Far longer than the 1.2 s simulated, so no particle dies and the live count equals the
        // births so far.
        ps->settings.startLifetime = 100;
        ps->settings.randomSeed = 1;
        ps->SetEnabled(false);
    }});
    ParticleSystem* ps = System();
    ps->Play();
    struct Step {
        float dt;
        int expected;  // live particles after the step
    };
    // 0.4 s: 1 from the rate (2.5 × 0.4), 3 from the burst at 0; 0.4 s more: 1 + 4 (burst at 0.5);
    // 0.4 s crossing into the second cycle: 1, plus the burst at 0 again (3).
    for (Step step : {Step{0.4f, 4}, Step{0.4f, 9}, Step{0.4f, 13}}) {
        ps->Simulate(step.dt);
        EXPECT_EQ(ps->ParticleCount(), step.expected);
    }
}

TEST_F(ParticleSystemTest, OneCycleWithoutLoopingThenParticlesRunOut) {
    StartEngine({[](Scene& s) {
        auto* ps = s.CreateObject("emitter")->AddComponent<ParticleSystem>();
        ps->settings.looping = false;
        ps->settings.duration = 1.0f;
        ps->settings.emission.rateOverTime = 10;
        ps->settings.startLifetime = 0.5f;
    }});
    ParticleSystem* ps = System();
    EXPECT_TRUE(ps->IsPlaying());  // plays on awake
    Frames(61);                    // just over a second: the cycle ends
    EXPECT_FALSE(ps->IsPlaying());
    EXPECT_TRUE(ps->IsAlive());
    EXPECT_GT(ps->ParticleCount(), 0);
    // 40 more frames are about 0.67 s, longer than the 0.5 s lifetime, so even the last particle
    // born has run out.
    Frames(40);
    EXPECT_EQ(ps->ParticleCount(), 0);
    EXPECT_FALSE(ps->IsAlive());
}

TEST_F(ParticleSystemTest, BirthsStopAtTheLimitAndAPausedFrameMovesNothing) {
    StartEngine({[](Scene& s) {
        auto* ps = s.CreateObject("emitter")->AddComponent<ParticleSystem>();
        ps->settings.maxParticles = 5;
        ps->settings.emission.rateOverTime = 0;
        ps->settings.startSpeed = 3;
    }});
    ParticleSystem* ps = System();
    ps->Emit(8);
    EXPECT_EQ(ps->ParticleCount(), 5);
    // A copy, as a reference could follow the particle and hide a move.
    const glm::vec3 before = ps->Particles()[0].position;
    Time::SetTimeScale(0.0f);
    Frames(3);
    EXPECT_EQ(ps->Particles()[0].position, before);
    Time::SetTimeScale(1.0f);
    Frames(1);
    EXPECT_NE(ps->Particles()[0].position, before);
}

TEST_F(ParticleSystemTest, StartsAlongForwardWithinTheConeAndFallsWithGravity) {
    StartEngine({[](Scene& s) {
        auto* ps = s.CreateObject("emitter")->AddComponent<ParticleSystem>();
        ps->GetTransform()->SetRotation(EulerToQuat({-90, 0, 0}));  // forward turned to world up
        ps->settings.playOnAwake = false;
        ps->settings.shape.angle = 20;
        ps->settings.startSpeed = 4;
        ps->settings.gravityModifier = 0.5f;
        ps->SetEnabled(false);
    }});
    ParticleSystem* ps = System();
    ps->Emit(200);
    for (const Particle& p : ps->Particles()) {
        EXPECT_NEAR(glm::length(p.velocity), 4.0f, 1e-4f);
        // The velocity's y over its length is the cosine of the angle to world up. Within 20
        // degrees that is at least about 0.940, so y is at least about 3.76.
        EXPECT_GE(p.velocity.y / 4.0f, std::cos(glm::radians(20.0f)) - 1e-5f);
    }
    const float vy = ps->Particles()[0].velocity.y;
    ps->Simulate(0.5f);
    // Half gravity for half a second takes 9.81 × 0.5 × 0.5 ≈ 2.45 from the upward speed.
    EXPECT_NEAR(ps->Particles()[0].velocity.y, vy - 9.81f * 0.5f * 0.5f, 1e-3f);
}

TEST_F(ParticleSystemTest, HitsAreReportedWithIntersectionPointsToBothSides) {
    StartEngine({[](Scene& s) {
        ParticleSystem* ps = DownShooter(s);
        ps->GetGameObject()->AddComponent<CollisionListener>()->system = ps;
        GameObject* ground = StaticBox(s, "ground", {0, -0.5f, 0}, {10, 1, 10});
        ground->AddComponent<CollisionListener>()->system = ps;
        StaticBox(s, "bystander", {20, 0, 0}, {1, 1, 1})->AddComponent<CollisionListener>()->system = ps;
    }});
    ParticleSystem* ps = System();
    ps->Emit(1);
    ps->Simulate(0.4f);  // 4 units down: still in the air
    EXPECT_TRUE(ps->CollisionEvents().empty());
    EXPECT_TRUE(gReceived.empty());
    ps->Simulate(0.4f);  // would pass y = 0: hits the ground's top
    ASSERT_EQ(ps->CollisionEvents().size(), 1u);
    const ParticleCollisionEvent& e = ps->CollisionEvents()[0];
    EXPECT_NEAR(e.intersection.y, 0.0f, 1e-3f);
    EXPECT_NEAR(e.intersection.x, 0.0f, 1e-3f);
    EXPECT_NEAR(e.normal.y, 1.0f, 1e-4f);
    // The event keeps the velocity at impact, before the bounce; the particle itself is already
    // moving up at 10 by now.
    EXPECT_NEAR(e.velocity.y, -10.0f, 1e-4f);
    EXPECT_EQ(e.GetGameObject(), Active()->FindObject("ground"));

    // One step with one hit makes two calls: the emitter hears of the ground first, then the
    // ground of the emitter.
    ASSERT_EQ(gReceived.size(), 2u);
    EXPECT_EQ(gReceived[0].receiver, "emitter");
    EXPECT_EQ(gReceived[0].other, "ground");
    EXPECT_EQ(gReceived[0].eventsOnOther, 1);
    EXPECT_EQ(gReceived[1].receiver, "ground");
    EXPECT_EQ(gReceived[1].other, "emitter");
    EXPECT_EQ(gReceived[1].eventsOnOther, 1);

    // Against an object that was not hit there are no events.
    std::vector<ParticleCollisionEvent> none{ParticleCollisionEvent{}};
    // The list starts with a stale entry to show that the call empties it and does not merely add
    // nothing.
    EXPECT_EQ(ps->GetCollisionEvents(*Active()->FindObject("bystander"), none), 0);
    EXPECT_TRUE(none.empty());

    // A full bounce sends the particle back up, just off the surface.
    ASSERT_EQ(ps->ParticleCount(), 1);
    EXPECT_NEAR(ps->Particles()[0].velocity.y, 10.0f, 1e-4f);
    // 0.1 is half the start size of 0.2, so the particle's centre is kept that far above the
    // ground's top at y = 0.
    EXPECT_GT(ps->Particles()[0].position.y, 0.1f - 1e-4f);
}

TEST_F(ParticleSystemTest, CollisionResponseFollowsTheSettings) {
    struct Case {
        const char* what;
        float bounce;
        float dampen;
        float lifetimeLoss;
        float minKillSpeed;
        bool survives;
        float upSpeed;  // after the hit, when it survives
    };
    // Impact speed is 10. Half bounce with half dampening leaves 10 × 0.5 × 0.5 = 2.5. A bounce of
    // 0.1 leaves 1, below the kill speed of 2. A lifetime loss of 1 takes the whole lifetime, so
    // the particle dies even with a full bounce.
    for (Case c : {Case{"sticks", 0.0f, 0.0f, 0.0f, 0.0f, true, 0.0f},
                   Case{"half bounce, half dampened", 0.5f, 0.5f, 0.0f, 0.0f, true, 2.5f},
                   Case{"dies at its first hit", 1.0f, 0.0f, 1.0f, 0.0f, false, 0.0f},
                   Case{"too slow after the hit", 0.1f, 0.0f, 0.0f, 2.0f, false, 0.0f}}) {
        // The previous case's engine goes away first, so System below finds this case's emitter in
        // the new scene.
        mEngine.reset();
        StartEngine({[c](Scene& s) {
            ParticleSystem* ps = DownShooter(s);
            ps->settings.collision.bounce = c.bounce;
            ps->settings.collision.dampen = c.dampen;
            ps->settings.collision.lifetimeLoss = c.lifetimeLoss;
            ps->settings.collision.minKillSpeed = c.minKillSpeed;
            StaticBox(s, "ground", {0, -0.5f, 0}, {10, 1, 10});
        }});
        ParticleSystem* ps = System();
        ps->Emit(1);
        // One step of 0.8 s would carry it 8 units, from y = 5 to -3, right through the ground, so
        // the whole path must be tested for hits and not its end point alone.
        ps->Simulate(0.8f);
        EXPECT_EQ(ps->CollisionEvents().size(), 1u) << c.what;
        ASSERT_EQ(ps->ParticleCount(), c.survives ? 1 : 0) << c.what;
        if (c.survives) {
            EXPECT_NEAR(ps->Particles()[0].velocity.y, c.upSpeed, 1e-4f) << c.what;
        }
    }
}

TEST_F(ParticleSystemTest, OnlyTheCollisionLayersStopParticlesAndTriggersNever) {
    StartEngine({[](Scene& s) {
        ParticleSystem* ps = DownShooter(s);
        // Every layer except 5. The glass at y = 2 and the trigger cloud at y = 3 both lie on the
        // path, above the ground.
        ps->settings.collision.collidesWith = ~(1u << 5);
        StaticBox(s, "glass", {0, 2, 0}, {10, 0.2f, 10})->SetLayer(5);
        StaticBox(s, "cloud", {0, 3, 0}, {10, 0.2f, 10})->GetComponent<BoxCollider>()->SetIsTrigger(true);
        StaticBox(s, "ground", {0, -0.5f, 0}, {10, 1, 10});
    }});
    ParticleSystem* ps = System();
    ps->Emit(1);
    ps->Simulate(0.8f);
    ASSERT_EQ(ps->CollisionEvents().size(), 1u);
    EXPECT_EQ(ps->CollisionEvents()[0].GetGameObject()->Name(), "ground");
}

TEST_F(ParticleSystemTest, WithoutCollisionsOrMessagesNothingIsSent) {
    // First with collisions off, then with collisions on but messages off: hits are still recorded
    // in the second round, yet no listener is called.
    for (bool collisions : {false, true}) {
        mEngine.reset();
        gReceived.clear();
        StartEngine({[collisions](Scene& s) {
            ParticleSystem* ps = DownShooter(s);
            ps->settings.collision.enabled = collisions;
            ps->settings.collision.sendCollisionMessages = false;
            ps->GetGameObject()->AddComponent<CollisionListener>()->system = ps;
            StaticBox(s, "ground", {0, -0.5f, 0}, {10, 1, 10});
        }});
        ParticleSystem* ps = System();
        ps->Emit(1);
        ps->Simulate(0.8f);
        EXPECT_EQ(ps->CollisionEvents().size(), collisions ? 1u : 0u);
        EXPECT_TRUE(gReceived.empty());
        if (!collisions) {
            EXPECT_LT(ps->Particles()[0].position.y, -2.0f);  // fell through
        }
    }
}

TEST_F(ParticleSystemTest, RunsInTheFrameAndACopyKeepsSettingsButNoParticles) {
    StartEngine({[](Scene& s) {
        ParticleSystem* ps = DownShooter(s);
        // Undoes the helper's setting, so Frames drives this system, and playOnAwake starts it
        // without a Play call.
        ps->SetEnabled(true);
        ps->settings.emission.rateOverTime = 30;
        ps->settings.playOnAwake = true;
        ps->settings.collision.lifetimeLoss = 1.0f;
        ps->GetGameObject()->AddComponent<CollisionListener>()->system = ps;
        StaticBox(s, "ground", {0, -0.5f, 0}, {10, 1, 10});
    }});
    // 60 frames are about a second. A fall of 5 units at speed 10 takes half of that, so the early
    // particles have hit the ground.
    Frames(60);
    EXPECT_FALSE(gReceived.empty());
    for (const Received& r : gReceived)
        EXPECT_EQ(r.other, "ground");

    ParticleSystem* ps = System();
    GameObject* copy = Instantiate(ps->GetGameObject(), {50, 5, 0}, ps->GetTransform()->Rotation());
    auto* copied = copy->GetComponent<ParticleSystem>();
    // Read before another frame runs, so a count above 0 could come from copied particles alone.
    EXPECT_EQ(copied->ParticleCount(), 0);
    EXPECT_EQ(copied->settings.emission.rateOverTime, 30);
    EXPECT_EQ(copied->settings.collision.lifetimeLoss, 1.0f);
}
