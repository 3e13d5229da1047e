/*
 * Checks where a following camera ends up relative to a fixed car for different damping values.
 * Each test opens a scene with the car at (10, 2, 20) turned 90 degrees and the camera at (0, 30,
 * 0) with no turn, runs some frames and compares the camera's position with one worked out by
 * hand. Because the starting heading and height both differ from the car's, the effect of each
 * damping value shows up separately.
 */
#include "game/race/smooth_follow.h"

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
        // The lambda's own car and camera are locals that hide these members, so the members are
        // filled by name once the scene exists.
        car = Active()->FindObject("Car")->GetTransform();
        camera = Active()->FindObject("Camera")->GetTransform();
    }
    Transform* car = nullptr;
    Transform* camera = nullptr;
};

}  // namespace

TEST_F(Follow, WithFullDampingTheCameraStandsBehindAndAboveTheTargetLookingAtIt) {
    Open(1000.0f, 1000.0f);
    // One frame is enough at this damping: 10 - 6 = 4 along x and 2 + 3 = 5 in height.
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
        // Each case needs its own engine, so this one is dropped here; car and camera must not be
        // used again until Open looks them up anew.
        mEngine.reset();
    }
}

TEST_F(Follow, PartialDampingSwingsTowardTheTargetsHeadingOverFrames) {
    Open(2.0f, 2.0f);
    Frames(1);
    const float firstYaw = camera->EulerAngles().y;
    Frames(600);
    // The heading starts at 0 and aims for 90, so one frame must begin the turn yet cover less
    // than half of it.
    EXPECT_GT(firstYaw, 0.0f);
    EXPECT_LT(firstYaw, 45.0f);
    EXPECT_NEAR(camera->Position().y, 5.0f, 0.05f);
    EXPECT_NEAR(glm::distance(camera->Position(), glm::vec3(4, 5, 20)), 0.0f, 0.2f);
}

TEST_F(Follow, WithoutATargetTheCameraStaysPut) {
    Open(1.0f, 1.0f);
    // Cleared before any Frames call, so the position the scene gave the camera is the one that
    // must survive.
    camera->GetGameObject()->GetComponent<game::SmoothFollow>()->target = nullptr;
    Frames(5);
    EXPECT_NEAR(glm::distance(camera->Position(), glm::vec3(0, 30, 0)), 0.0f, 1e-5f);
}
