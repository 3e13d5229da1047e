/*
 * Checks rigid bodies by stepping small scenes and comparing positions and velocities with values
 * worked out by hand. Each test starts an engine with a scene built in a callback, runs fixed
 * steps of 0.02 s and reads the results back through objects found by name. Covered are gravity,
 * drag, forces, kinematic bodies, the centre of mass, copies of templates and leaving the
 * simulation. Tests that loop over cases drop the engine after each one, so nothing carries over.
 */
#include <cmath>

#include "engine/physics/box_collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "engine/time/time.h"
#include "tests/support/physics_builders.h"
#include "tests/support/physics_fixture.h"

using namespace engine;
using testing_support::DynamicBox;
using testing_support::StaticBox;

namespace {

// Body looks the component up anew at each call. Tests that restart the engine depend on that,
// because a pointer from an earlier scene does not outlive it.
class RigidbodyTest : public testing_support::PhysicsFixture {
protected:
    Rigidbody* Body(const char* name) { return Obj(name)->GetComponent<Rigidbody>(); }
    /// A box at the origin without gravity or angular drag, after its first step.
    Rigidbody* FloatingBox() {
        StartEngine({[](Scene& s) {
            GameObject* o = DynamicBox(s, "box", {0, 0, 0});
            o->GetComponent<Rigidbody>()->SetUseGravity(false);
            o->GetComponent<Rigidbody>()->SetAngularDrag(0.0f);
        }});
        Steps(1);
        return Body("box");
    }
};

}  // namespace

TEST_F(RigidbodyTest, FallsUnderGravityThenRestsOnABox) {
    StartEngine({[](Scene& s) {
        StaticBox(s, "ground", {0, -0.5f, 0}, {10, 1, 10});
        DynamicBox(s, "box", {0, 3, 0});
    }});
    Steps(1);
    Rigidbody* body = Body("box");
    float y1 = Obj("box")->GetTransform()->Position().y;
    EXPECT_LT(y1, 3.0f);
    EXPECT_LT(body->Velocity().y, 0.0f);
    // After 11 steps the box has fallen about 0.26 m of the 2.5 m below it, so nothing touches it
    // yet and the speed is 9.81 * 0.22 = 2.16 m/s.
    Steps(10);
    // Free fall: v = g t while nothing is touched (t = 11 steps).
    EXPECT_NEAR(body->Velocity().y, -9.81f * 0.22f, 0.05f);
    // Four more seconds, while the fall takes about 0.7 s; the rest is time to settle. The
    // ground's top is at 0, so the centre of the box comes to rest at half its height.
    Steps(200);
    glm::vec3 p = Obj("box")->GetTransform()->Position();
    EXPECT_NEAR(p.y, 0.5f, 0.03f);
    EXPECT_NEAR(p.x, 0.0f, 0.01f);
    EXPECT_NEAR(glm::length(body->Velocity()), 0.0f, 0.05f);
}

TEST_F(RigidbodyTest, DragDampsVelocityPerStep) {
    struct Case {
        float drag;
        int steps;
    };
    for (Case c : {Case{0.0f, 10}, Case{1.0f, 10}, Case{5.0f, 25}}) {
        StartEngine({[c](Scene& s) {
            GameObject* o = DynamicBox(s, "box", {0, 0, 0});
            auto* rb = o->GetComponent<Rigidbody>();
            rb->SetUseGravity(false);
            rb->SetDrag(c.drag);
            rb->SetAngularDrag(c.drag);
            rb->SetVelocity({10, 0, 0});
            rb->SetAngularVelocity({0, 2, 0});
        }});
        Steps(c.steps);
        // Each step divides the velocity by 1 + 0.02 * drag. Drag 5 over 25 steps gives 1 / 1.1^25
        // = 0.092, so 10 m/s drop to 0.92. Dividing can never reverse the motion, however large
        // the drag. Linear and angular velocity follow the same rule.
        float factor = std::pow(1.0f / (1.0f + 0.02f * c.drag), float(c.steps));
        Rigidbody* rb = Body("box");
        EXPECT_NEAR(rb->Velocity().x, 10.0f * factor, 1e-3f) << "drag " << c.drag;
        EXPECT_NEAR(rb->AngularVelocity().y, 2.0f * factor, 1e-3f) << "drag " << c.drag;
        mEngine.reset();
    }
}

TEST_F(RigidbodyTest, KinematicSwitchFreezesAndReleases) {
    StartEngine({[](Scene& s) { DynamicBox(s, "box", {0, 10, 0}); }});
    // Ten steps of falling give about -1.96 m/s, so there is a speed for the switch to take away.
    Steps(10);
    Rigidbody* rb = Body("box");
    ASSERT_LT(rb->Velocity().y, -1.0f);
    // Switching to kinematic drops the velocity at once, without waiting for a step.
    rb->SetIsKinematic(true);
    EXPECT_EQ(rb->Velocity(), glm::vec3(0.0f));
    float y = Obj("box")->GetTransform()->Position().y;
    Steps(20);
    EXPECT_FLOAT_EQ(Obj("box")->GetTransform()->Position().y, y);
    rb->AddForce({0, 1000, 0});  // ignored while kinematic
    Steps(2);
    EXPECT_FLOAT_EQ(Obj("box")->GetTransform()->Position().y, y);

    // A kinematic body follows its transform and pushes a dynamic one.
    Obj("box")->GetTransform()->SetPosition({0, 20, 0});
    Steps(1);
    EXPECT_FLOAT_EQ(Obj("box")->GetTransform()->Position().y, 20.0f);

    // Released bodies start from rest: five steps of gravity give -0.98 m/s. Had the earlier force
    // been stored, or the speed from before the switch been kept, this value would be off.
    rb->SetIsKinematic(false);
    Steps(5);
    EXPECT_LT(Obj("box")->GetTransform()->Position().y, 20.0f);
    EXPECT_NEAR(rb->Velocity().y, -9.81f * 0.1f, 0.05f);
}

TEST_F(RigidbodyTest, KinematicMovePositionPushesDynamicBodies) {
    StartEngine({[](Scene& s) {
        StaticBox(s, "ground", {0, -0.5f, 0}, {40, 1, 40});
        GameObject* pusher = DynamicBox(s, "pusher", {-3, 0.5f, 0});
        pusher->GetComponent<Rigidbody>()->SetIsKinematic(true);
        DynamicBox(s, "box", {0, 0.5f, 0});
    }});
    Steps(5);
    for (int i = 0; i < 100; ++i) {
        Rigidbody* pusher = Body("pusher");
        // The target is taken from the current position, so each step advances by 0.05 m, or 2.5
        // m/s. A hundred of them lead from -3 to 2.
        pusher->MovePosition(pusher->Position() + glm::vec3(0.05f, 0, 0));
        Steps(1);
    }
    EXPECT_NEAR(Obj("pusher")->GetTransform()->Position().x, 2.0f, 1e-3f);
    // The box began at 0 with no speed, so only being pushed along can bring it past 2.5.
    EXPECT_GT(Obj("box")->GetTransform()->Position().x, 2.5f);
}

TEST_F(RigidbodyTest, ForceModesChangeVelocityAsDocumented) {
    struct Case {
        ForceMode mode;
        glm::vec3 expected;  // after one step on a 2 kg body, force (4, 0, 0)
    };
    // Force and Acceleration act over the step of 0.02 s, the other two at once; Force and Impulse
    // are divided by the mass of 2 kg. So 4 becomes 4 / 2 * 0.02 = 0.04, 4 * 0.02 = 0.08, 4 / 2 =
    // 2 and 4.
    for (Case c : {Case{ForceMode::Force, {0.04f, 0, 0}}, Case{ForceMode::Acceleration, {0.08f, 0, 0}},
                   Case{ForceMode::Impulse, {2.0f, 0, 0}}, Case{ForceMode::VelocityChange, {4.0f, 0, 0}}}) {
        StartEngine({[](Scene& s) {
            GameObject* o = DynamicBox(s, "box", {0, 0, 0}, glm::vec3(1), 2.0f);
            o->GetComponent<Rigidbody>()->SetUseGravity(false);
        }});
        Steps(1);
        Body("box")->AddForce({4, 0, 0}, c.mode);
        Steps(1);
        EXPECT_NEAR(Body("box")->Velocity().x, c.expected.x, 1e-4f) << int(c.mode);
        mEngine.reset();
    }
}

TEST_F(RigidbodyTest, ForceAtPositionTurnsTheBody) {
    Rigidbody* rb = FloatingBox();
    // Pushing +x at a point above the centre spins the box about -z (r × F = (0,1,0) × (1,0,0)).
    rb->AddForceAtPosition({10, 0, 0}, {0, 1, 0}, ForceMode::Impulse);
    // An impulse shows in the velocity right away; no step runs between the push and these checks.
    EXPECT_NEAR(rb->Velocity().x, 10.0f, 1e-4f);
    EXPECT_LT(rb->AngularVelocity().z, -1.0f);
    // A point's velocity adds the spin to the body's own: about -z, a point above the centre is
    // carried towards +x and so moves faster than the centre.
    glm::vec3 top = rb->GetPointVelocity({0, 1, 0});
    EXPECT_GT(top.x, rb->Velocity().x);
}

TEST_F(RigidbodyTest, ABodyPutElsewhereByItsTransformIsPushedAboutWhereItNowIs) {
    Rigidbody* rb = FloatingBox();
    // Moved far away between two steps, then pushed straight up through its new centre: a push
    // through the centre lifts it without turning it.
    rb->GetTransform()->SetPosition({300, 0, 0});
    // Read before any step, so the body has to take over the transform's new place on demand.
    EXPECT_NEAR(glm::distance(rb->WorldCenterOfMass(), glm::vec3(300, 0, 0)), 0.0f, 1e-4f);
    // Measured from the old place, the same push would have an arm of 300 m and a torque of 3000
    // about z, a violent spin instead of a plain lift.
    rb->AddForceAtPosition({0, 10, 0}, {300, 0, 0}, ForceMode::Impulse);
    Steps(1);
    EXPECT_GT(rb->Velocity().y, 9.0f);
    EXPECT_LT(glm::length(rb->AngularVelocity()), 1e-3f) << "no turn from where it was";
    EXPECT_NEAR(rb->GetTransform()->Position().x, 300.0f, 1e-3f);
}

// With equal boxes, the computed centre is the mean of the collider centres, those on child
// objects included. A centre set by hand replaces it.
TEST_F(RigidbodyTest, CenterOfMassFollowsCollidersUnlessSet) {
    StartEngine({[](Scene& s) {
        GameObject* o = s.CreateObject("body");
        o->AddComponent<Rigidbody>()->SetUseGravity(false);
        o->AddComponent<BoxCollider>()->SetCenter({0, 0, 1});
        GameObject* child = s.CreateObject("child", o);
        child->GetTransform()->SetLocalPosition({0, 0, -1});
        child->AddComponent<BoxCollider>();
        GameObject* extra = s.CreateObject("extra", o);
        extra->GetTransform()->SetLocalPosition({0, 0, 3});
        extra->AddComponent<BoxCollider>();
    }});
    Steps(1);
    Rigidbody* rb = Body("body");
    EXPECT_NEAR(rb->CenterOfMass().z, 1.0f, 1e-4f);  // (1 - 1 + 3) / 3
    rb->SetCenterOfMass({0, -0.5f, 0});
    Steps(1);
    EXPECT_NEAR(rb->CenterOfMass().y, -0.5f, 1e-4f);
    // The object sits unrotated at the origin, so the local and the world centre are the same
    // here.
    EXPECT_NEAR(rb->WorldCenterOfMass().y, -0.5f, 1e-4f);
    // Bullet places a body by its centre of mass, so moving that centre must be made up for;
    // otherwise the object itself would jump.
    EXPECT_NEAR(Obj("body")->GetTransform()->Position().y, 0.0f, 1e-4f);
}

TEST_F(RigidbodyTest, CopiedTemplateSimulatesAndTheTemplateNever) {
    StartEngine({[](Scene& s) {
        StaticBox(s, "ground", {0, -0.5f, 0}, {20, 1, 20});
        GameObject* tpl = s.CreateTemplate("car");
        auto* rb = tpl->AddComponent<Rigidbody>();
        rb->SetMass(3.0f);
        rb->SetDrag(0.5f);
        tpl->AddComponent<BoxCollider>()->SetSize({2, 1, 4});
        // The sphere has no body of its own and counts as part of its parent's, so box and wheel
        // make one simulated object.
        GameObject* wheel = s.CreateObject("wheel", tpl);
        wheel->GetTransform()->SetLocalPosition({0, -0.5f, 0});
        wheel->AddComponent<SphereCollider>()->SetRadius(0.25f);
    }});
    GameObject* tpl = Active()->FindObject("car");
    GameObject* copy = Instantiate(tpl, {0, 5, 0}, glm::quat(1, 0, 0, 0));
    ASSERT_NE(copy, nullptr);
    Rigidbody* rb = copy->GetComponent<Rigidbody>();
    ASSERT_NE(rb, nullptr);
    EXPECT_FLOAT_EQ(rb->Mass(), 3.0f);
    EXPECT_FLOAT_EQ(rb->Drag(), 0.5f);
    EXPECT_EQ(copy->GetComponent<BoxCollider>()->Size(), glm::vec3(2, 1, 4));
    Steps(200);
    // The sphere below the box touches the ground first: root at 0.5 + 0.25 above it.
    EXPECT_NEAR(copy->GetTransform()->Position().y, 0.75f, 0.05f);
    // Two hundred steps would have pulled a simulated template far down.
    EXPECT_FLOAT_EQ(tpl->GetTransform()->Position().y, 0.0f);
    // Ground, the copy's compound: the template has nothing in the world.
    EXPECT_EQ(Active()->System<PhysicsWorld>().SimulatedObjectCount(), 2);
}

TEST_F(RigidbodyTest, DeactivatedAndDestroyedBodiesLeaveTheWorld) {
    StartEngine({[](Scene& s) {
        DynamicBox(s, "a", {0, 0, 0});
        DynamicBox(s, "b", {5, 0, 0});
    }});
    Steps(1);
    PhysicsWorld& world = Active()->System<PhysicsWorld>();
    EXPECT_EQ(world.SimulatedObjectCount(), 2);
    Obj("a")->SetActive(false);
    Steps(1);
    EXPECT_EQ(world.SimulatedObjectCount(), 1);
    // Gravity is still on for this body, so an unchanged height over five steps means that it is
    // not simulated.
    float y = Obj("a")->GetTransform()->Position().y;
    Steps(5);
    EXPECT_FLOAT_EQ(Obj("a")->GetTransform()->Position().y, y);
    Obj("a")->SetActive(true);
    Steps(1);
    EXPECT_EQ(world.SimulatedObjectCount(), 2);
    // A frame runs before the step, so the removal is checked after both have had their turn.
    Destroy(Obj("b"));
    Frames(1);
    Steps(1);
    EXPECT_EQ(world.SimulatedObjectCount(), 1);
    // Here only the component is switched off while the object stays active. Its collider must not
    // remain in the world as a static one, hence 0.
    Body("a")->SetEnabled(false);
    Steps(1);
    EXPECT_EQ(world.SimulatedObjectCount(), 0);
}

TEST_F(RigidbodyTest, BadSettingsAreLoggedAndIgnored) {
    StartEngine({[](Scene& s) { DynamicBox(s, "box", {0, 0, 0}); }});
    Rigidbody* rb = Body("box");
    // A refused value leaves the old one in place, here the mass of 1 and below the drag of 0;
    // neither is clamped to some nearest allowed value in the case of the mass.
    rb->SetMass(-1.0f);
    EXPECT_FLOAT_EQ(rb->Mass(), 1.0f);
    EXPECT_TRUE(mLog.Contains(LogLevel::Warning, "mass"));
    rb->SetDrag(-3.0f);
    EXPECT_FLOAT_EQ(rb->Drag(), 0.0f);
}
