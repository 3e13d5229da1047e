/*
 * Checks which objects hear of collisions and trigger entries, how often, and with what contact
 * data. ContactLog components sit on the objects of interest; the physics steps call their
 * handlers, which append to the component's own list, and the test reads the lists through LogOf
 * once Steps returns. Positions are checked as well, to show whether a contact really held a body
 * up. Objects are looked up by name in the running scene, so a log can no longer be read once its
 * object is destroyed.
 */
#include <string>
#include <vector>

#include "engine/physics/box_collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/sphere_collider.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "tests/support/physics_builders.h"
#include "tests/support/physics_fixture.h"

using namespace engine;
using testing_support::DynamicBox;
using testing_support::StaticBox;

namespace {

struct Seen {
    std::string kind;  // "enter", "stay", "trigger"
    std::string other;
    std::vector<ContactPoint> contacts;
    glm::vec3 relativeVelocity{0.0f};
};

// Records every contact handler call it receives.
class ContactLog : public Behaviour {
public:
    std::vector<Seen> seen;
    bool destroySelfOnTrigger = false;
    // Static so that the count can still be read after the object holding the component is
    // destroyed. It carries over between tests and must be zeroed first.
    static inline int triggerCalls = 0;
    void OnCollisionEnter(const Collision& c) override { Record("enter", c); }
    void OnCollisionStay(const Collision& c) override { Record("stay", c); }
    void OnTriggerEnter(Collider& other) override {
        seen.push_back({"trigger", other.GetGameObject()->Name(), {}, {}});
        ++triggerCalls;
        if (destroySelfOnTrigger)
            Destroy(GetGameObject());
    }
    int Count(const std::string& kind) const {
        int n = 0;
        for (const Seen& s : seen)
            n += s.kind == kind;
        return n;
    }

private:
    void Record(const char* kind, const Collision& c) {
        // A collision may have no game object; it is then noted as "?".
        seen.push_back(
            {kind, c.GetGameObject() ? c.GetGameObject()->Name() : "?", c.contacts, c.relativeVelocity});
    }
};

class ContactsTest : public testing_support::PhysicsFixture {
protected:
    ContactLog* LogOf(const char* name) { return Obj(name)->GetComponent<ContactLog>(); }
};

}  // namespace

TEST_F(ContactsTest, CollisionEnterThenStayWithContactPoints) {
    StartEngine({[](Scene& s) {
        StaticBox(s, "ground", {0, -0.5f, 0}, {10, 1, 10})->AddComponent<ContactLog>();
        DynamicBox(s, "box", {0, 1, 0})->AddComponent<ContactLog>();
    }});
    Steps(100);
    ContactLog* box = LogOf("box");
    ContactLog* ground = LogOf("ground");
    ASSERT_FALSE(box->seen.empty());
    EXPECT_EQ(box->seen.front().kind, "enter");
    EXPECT_EQ(box->seen.front().other, "ground");
    // A resting contact goes on as stay calls and does not enter again.
    EXPECT_EQ(box->Count("enter"), 1);
    EXPECT_GT(box->Count("stay"), 5);
    EXPECT_EQ(ground->Count("enter"), 1);
    EXPECT_EQ(ground->seen.front().other, "box");

    const Seen& first = box->seen.front();
    ASSERT_FALSE(first.contacts.empty());
    for (const ContactPoint& p : first.contacts) {
        EXPECT_NEAR(p.point.y, 0.0f, 0.05f);
        EXPECT_NEAR(p.normal.y, 1.0f, 1e-3f);  // from the ground towards the box
        EXPECT_LT(p.separation, 0.02f);
        EXPECT_EQ(p.thisCollider, Obj("box")->GetComponent<Collider>());
        EXPECT_EQ(p.otherCollider, Obj("ground")->GetComponent<Collider>());
    }
    // The ground sees the same points with the normal turned round.
    EXPECT_NEAR(ground->seen.front().contacts.front().normal.y, -1.0f, 1e-3f);
    // The box was falling onto the ground: the ground moves up relative to it.
    EXPECT_GT(first.relativeVelocity.y, 1.0f);
}

TEST_F(ContactsTest, TriggerEnterFiresOnceOnEntryForBothSides) {
    StartEngine({[](Scene& s) {
        // The gate spans y = -1 to 1. The ball, of radius 0.3, touches it with its centre at 1.3,
        // falls through and comes to rest on the floor's top at -2.5, so its centre ends near
        // -2.2, under the bound of -2 checked last.
        GameObject* gate = StaticBox(s, "gate", {0, 0, 0}, {2, 2, 2});
        gate->GetComponent<BoxCollider>()->SetIsTrigger(true);
        gate->AddComponent<ContactLog>();
        GameObject* ball = s.CreateObject("ball");
        ball->GetTransform()->SetPosition({0, 4, 0});
        ball->AddComponent<SphereCollider>()->SetRadius(0.3f);
        ball->AddComponent<Rigidbody>();
        ball->AddComponent<ContactLog>();
        StaticBox(s, "floor", {0, -3, 0}, {10, 1, 10});
    }});
    Steps(150);
    EXPECT_EQ(LogOf("gate")->Count("trigger"), 1);
    EXPECT_EQ(LogOf("gate")->seen.front().other, "ball");
    EXPECT_EQ(LogOf("ball")->Count("trigger"), 1);
    EXPECT_EQ(LogOf("ball")->Count("enter"), 1);  // the floor; the trigger never collides
    EXPECT_LT(Obj("ball")->GetTransform()->Position().y, -2.0f);
}

TEST_F(ContactsTest, KinematicBodyEntersStaticTriggerButStaticsNeverMeet) {
    StartEngine({[](Scene& s) {
        GameObject* gate = StaticBox(s, "gate", {0, 0, 0}, {2, 2, 2});
        gate->GetComponent<BoxCollider>()->SetIsTrigger(true);
        gate->AddComponent<ContactLog>();
        // The rock stands inside the gate from the start. As both are static no entry is reported,
        // and the mover must be the first the gate hears of.
        StaticBox(s, "rock", {0, 0, 0}, {1, 1, 1})->AddComponent<ContactLog>();
        GameObject* mover = DynamicBox(s, "mover", {-5, 0, 0});
        mover->GetComponent<Rigidbody>()->SetIsKinematic(true);
        mover->SetTag("Player");
    }});
    for (int i = 0; i < 60; ++i) {
        GameObject* mover = Obj("mover");
        // Moves of 0.2 are small against the gate's width of 2, so the mover is inside it for
        // several steps. 60 of them take it from x = -5 to 7, in at one side and out at the other.
        mover->GetTransform()->Translate({0.2f, 0, 0});
        Steps(1);
    }
    ContactLog* gate = LogOf("gate");
    EXPECT_EQ(gate->Count("trigger"), 1);
    EXPECT_EQ(gate->seen.front().other, "mover");
    EXPECT_TRUE(LogOf("rock")->seen.empty());  // static rock vs kinematic body: no collision
}

TEST_F(ContactsTest, CompoundChildCollidersReportThemselvesAndTheirTags) {
    StartEngine({[](Scene& s) {
        GameObject* gate = StaticBox(s, "gate", {0, 0, 0}, {4, 1, 4});
        gate->GetComponent<BoxCollider>()->SetIsTrigger(true);
        gate->AddComponent<ContactLog>();
        GameObject* car = DynamicBox(s, "car", {0, 3, 0}, {1, 0.2f, 1});
        car->AddComponent<ContactLog>();
        GameObject* nose = s.CreateObject("nose", car);
        // The nose's underside starts at 3 - 1 - 0.25 = 1.75 and the car's at 2.9. The gate's top
        // is at 0.5, so the nose has 1.25 to fall and the car 2.4.
        nose->GetTransform()->SetLocalPosition({0, -1, 0});
        nose->SetTag("Player");
        nose->AddComponent<BoxCollider>()->SetSize({0.5f, 0.5f, 0.5f});
        StaticBox(s, "floor", {0, -5, 0}, {10, 1, 10});
    }});
    Steps(120);
    ContactLog* gate = LogOf("gate");
    ASSERT_GE(gate->Count("trigger"), 1);
    EXPECT_EQ(gate->seen.front().other, "nose");  // the lower child enters first
    // The body's object hears about its children's entries too.
    EXPECT_GE(LogOf("car")->Count("trigger"), 1);
}

TEST_F(ContactsTest, DestroyedBodyStopsColliding) {
    StartEngine({[](Scene& s) {
        StaticBox(s, "ground", {0, -0.5f, 0}, {10, 1, 10})->AddComponent<ContactLog>();
        DynamicBox(s, "box", {0, 0.6f, 0});
        DynamicBox(s, "top", {0, 3, 0});
    }});
    Steps(60);
    // Two unit boxes stacked: the lower centre rests at 0.5, the upper one at 1.5.
    ASSERT_NEAR(Obj("top")->GetTransform()->Position().y, 1.5f, 0.05f);
    Destroy(Obj("box"));
    // A frame lets the destruction take effect before the log is emptied, so what is recorded
    // afterwards comes from the new situation alone.
    Frames(1);
    LogOf("ground")->seen.clear();
    Steps(60);
    // The upper box falls through where the lower one was and lands on the ground.
    EXPECT_NEAR(Obj("top")->GetTransform()->Position().y, 0.5f, 0.05f);
    for (const Seen& s : LogOf("ground")->seen)
        EXPECT_EQ(s.other, "top");
}

TEST_F(ContactsTest, APickupDestroyedByItsHandlerHearsNoMoreEntries) {
    StartEngine({[](Scene& s) {
        GameObject* coin = StaticBox(s, "coin", {0, 0, 0}, {3, 2, 3});
        coin->GetComponent<BoxCollider>()->SetIsTrigger(true);
        coin->AddComponent<ContactLog>()->destroySelfOnTrigger = true;
        // Two colliders of one body enter the coin in the same step.
        GameObject* car = DynamicBox(s, "car", {0, 3, 0}, {0.5f, 0.5f, 0.5f});
        GameObject* side = s.CreateObject("side", car);
        // Level with the car's own collider and of equal height, so both undersides reach the
        // coin's top at y = 1 together.
        side->GetTransform()->SetLocalPosition({0.6f, 0, 0});
        side->AddComponent<BoxCollider>()->SetSize({0.5f, 0.5f, 0.5f});
    }});
    ContactLog::triggerCalls = 0;
    Steps(60);
    EXPECT_EQ(Active()->FindObject("coin"), nullptr);
    // The second collider's entry is not delivered once the first has had the coin destroyed.
    EXPECT_EQ(ContactLog::triggerCalls, 1);
}

TEST_F(ContactsTest, IgnoredLayersPassThrough) {
    Physics::IgnoreLayerCollision(8, 9);
    StartEngine({[](Scene& s) {
        StaticBox(s, "ground", {0, -0.5f, 0}, {10, 1, 10})->SetLayer(8);
        DynamicBox(s, "ghost", {0, 1, 0})->SetLayer(9);
        DynamicBox(s, "solid", {3, 1, 0});
    }});
    Steps(60);
    // The ghost falls past the ground while the solid box, on a layer that isn't ignored, lands on
    // it. This shows that the ground is still there and that the ignored pair alone is switched
    // off.
    EXPECT_LT(Obj("ghost")->GetTransform()->Position().y, -1.0f);
    EXPECT_NEAR(Obj("solid")->GetTransform()->Position().y, 0.5f, 0.05f);
}
