#include "game/race/smooth_follow.h"

#include "engine/physics/box_collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/transform.h"
#include "tests/game/race/race_fixture.h"

using namespace engine;

namespace {

class Follow : public race_test::RaceFixture {
protected:
    void Open(float rotationDamping, float heightDamping) {
        StartEngine({[=](Scene& s) {
            GameObject* car = s.CreateObject("Car");
            car->GetTransform()->SetPositionAndRotation({10, 2, 20}, EulerToQuat({0, 90, 0}));
            GameObject* camera = s.CreateObject("Camera");
            camera->GetTransform()->SetPosition({0, 30, 0});
            auto* follow = camera->AddComponent<game::SmoothFollow>();
            follow->target = car;
            follow->distance = 6.0f;
            follow->height = 3.0f;
            follow->rotationDamping = rotationDamping;
            follow->heightDamping = heightDamping;
        }});
        car = Active()->FindObject("Car")->GetTransform();
        camera = Active()->FindObject("Camera")->GetTransform();
    }
    Transform* car = nullptr;
    Transform* camera = nullptr;
};

}  // namespace

TEST_F(Follow, WithFullDampingTheCameraStandsBehindAndAboveTheTargetLookingAtIt) {
    Open(1000.0f, 1000.0f);
    Frames(1);
    // The car faces +x, so behind it is toward -x.
    EXPECT_NEAR(glm::distance(camera->Position(), glm::vec3(4, 5, 20)), 0.0f, 1e-3f);
    const glm::vec3 toCar = glm::normalize(car->Position() - camera->Position());
    EXPECT_NEAR(glm::distance(camera->Forward(), toCar), 0.0f, 1e-4f);
}

TEST_F(Follow, WithoutDampingTheCameraKeepsItsHeadingAndHeight) {
    Open(0.0f, 0.0f);
    Frames(3);
    // Its own heading is 0 (+z): it stands 6 behind the car along -z, at its own height.
    EXPECT_NEAR(glm::distance(camera->Position(), glm::vec3(10, 30, 14)), 0.0f, 1e-3f);
}

TEST_F(Follow, HeadingAndHeightEachFollowTheirOwnDamping) {
    const struct {
        float rotationDamping;
        float heightDamping;
        glm::vec3 position;
    } cases[] = {
        // Swung behind the car (toward -x) at its own height.
        {1000.0f, 0.0f, {4, 30, 20}},
        // Its own heading (+z), 6 behind the car along -z, brought down to the car's height + 3.
        {0.0f, 1000.0f, {10, 5, 14}},
    };
    for (const auto& c : cases) {
        Open(c.rotationDamping, c.heightDamping);
        Frames(1);
        EXPECT_NEAR(glm::distance(camera->Position(), c.position), 0.0f, 1e-3f) << c.rotationDamping;
        mEngine.reset();
    }
}

TEST_F(Follow, PartialDampingSwingsTowardTheTargetsHeadingOverFrames) {
    Open(2.0f, 2.0f);
    Frames(1);
    const float firstYaw = camera->EulerAngles().y;
    Frames(600);
    EXPECT_GT(firstYaw, 0.0f);
    EXPECT_LT(firstYaw, 45.0f);
    EXPECT_NEAR(camera->Position().y, 5.0f, 0.05f);
    EXPECT_NEAR(glm::distance(camera->Position(), glm::vec3(4, 5, 20)), 0.0f, 0.2f);
}

TEST_F(Follow, WithoutATargetTheCameraStaysPut) {
    Open(1.0f, 1.0f);
    camera->GetGameObject()->GetComponent<game::SmoothFollow>()->target = nullptr;
    Frames(5);
    EXPECT_NEAR(glm::distance(camera->Position(), glm::vec3(0, 30, 0)), 0.0f, 1e-5f);
}

namespace {

/// One chase situation: the car at the origin facing +z (turned by `carEuler`), the camera's
/// wanted place 6 behind and 3 above, and a solid box somewhere.
struct ChaseCase {
    const char* what;
    glm::vec3 carEuler;
    glm::vec3 boxCentre;
    glm::vec3 boxSize;
    float yawRate;  ///< the car's turn rate, radians per second
};

class Chase : public race_test::RaceFixture {
protected:
    void Open(const ChaseCase& c) {
        StartEngine({[c](Scene& s) {
            GameObject* car = s.CreateObject("Car");
            car->GetTransform()->SetPositionAndRotation({0, 0, 0}, EulerToQuat(c.carEuler));
            auto* body = car->AddComponent<Rigidbody>();
            body->SetUseGravity(false);
            car->AddComponent<BoxCollider>()->SetSize({1.8f, 1.2f, 4.0f});
            GameObject* box = s.CreateObject("Box");
            box->GetTransform()->SetPosition(c.boxCentre);
            box->AddComponent<BoxCollider>()->SetSize(c.boxSize);
            GameObject* camera = s.CreateObject("Camera");
            camera->GetTransform()->SetPosition({0, 3, -6});
            auto* follow = camera->AddComponent<game::SmoothFollow>();
            follow->target = car;
            follow->distance = 6.0f;
            follow->height = 3.0f;
            follow->rotationDamping = 1000.0f;
            follow->heightDamping = 1000.0f;
            follow->chase.headingFromForward = true;
            follow->chase.turnLeadSeconds = 0.25f;
            follow->chase.keepClear = true;
        }});
        car = Active()->FindObject("Car");
        camera = Active()->FindObject("Camera")->GetTransform();
    }
    GameObject* car = nullptr;
    Transform* camera = nullptr;
};

}  // namespace

TEST_F(Chase, TheCameraStaysBehindOutOfGeometryAndLeadsIntoTurns) {
    const glm::vec3 far{100, -50, 100};
    const ChaseCase cases[] = {
        {"open ground", {0, 0, 0}, far, {1, 1, 1}, 0.0f},
        {"on its roof", {0, 0, 180}, far, {1, 1, 1}, 0.0f},
        {"a rock behind", {0, 0, 0}, {0, 2, -6}, {3, 3, 1}, 0.0f},
        {"a slope rising behind", {0, 0, 0}, {0, 0, -6}, {20, 8, 4}, 0.0f},
        {"turning right", {0, 0, 0}, far, {1, 1, 1}, 1.0f},
    };
    for (const ChaseCase& c : cases) {
        SCOPED_TRACE(c.what);
        Open(c);
        car->GetComponent<Rigidbody>()->SetAngularVelocity({0, c.yawRate, 0});
        Frames(1);
        const glm::vec3 at = camera->Position();
        // Never inside the box, and the car is in sight along a clear line.
        const glm::vec3 half = c.boxSize * 0.5f;
        const glm::vec3 d = glm::abs(at - c.boxCentre);
        EXPECT_FALSE(d.x < half.x && d.y < half.y && d.z < half.z) << at.x << " " << at.y << " " << at.z;
        EXPECT_LT(at.z, 0.0f) << "behind the car, whichever way up it lies";
        if (c.boxCentre == far && c.yawRate == 0.0f) {
            EXPECT_NEAR(glm::distance(at, glm::vec3(0, 3, -6)), 0.0f, 1e-3f);
        }
        if (c.yawRate > 0.0f) {
            // Turning right (towards +x), the camera swings round to the left so it looks into the turn.
            EXPECT_LT(at.x, -1.0f);
        }
        if (c.boxCentre != far) {
            EXPECT_LT(glm::length(at - glm::vec3(0, 1.2f, 0)), 5.9f) << "pulled in";
        }
        EngineFixture::TearDown();
    }
}

TEST_F(Chase, ANoseUpTumbleHoldsTheHeadingInsteadOfSwingingOverTheTop) {
    Open({"level", {0, 90, 0}, {100, -50, 100}, {1, 1, 1}, 0.0f});
    Frames(1);
    EXPECT_NEAR(glm::distance(camera->Position(), glm::vec3(-6, 3, 0)), 0.0f, 1e-3f);
    // Nose straight up and a little past it, as in a backward flip: the heading stays.
    for (float pitch : {-89.0f, -100.0f}) {
        car->GetTransform()->SetRotation(EulerToQuat({pitch, 90, 0}));
        Frames(1);
        EXPECT_LT(camera->Position().x, -3.0f) << pitch;
    }
}
