#include "game/race/guide_arrow_facing.h"

#include <cmath>
#include <vector>

#include "engine/render/camera.h"
#include "engine/scene/transform.h"
#include "tests/game/race/race_fixture.h"

using namespace engine;

namespace {

/// A chase camera looking down at a point ahead, the guide arrow in front of it as the race has it.
class GuideArrow : public race_test::RaceFixture {
protected:
    void SetUp() override {
        RaceFixture::SetUp();
        StartEngine({[](Scene& s) {
            GameObject* camera = s.CreateObject("Camera");
            camera->GetTransform()->SetPosition({0, 3.5f, -8});
            camera->GetTransform()->LookAt({0, 0, 0});
            camera->AddComponent<Camera>();
            GameObject* arrow = s.CreateObject("Arrow", camera);
            arrow->GetTransform()->SetLocalPosition({0, 1.2f, 4});
            arrow->AddComponent<game::GuideArrowFacing>();
        }});
        camera = Active()->FindObject("Camera")->GetComponent<Camera>();
        arrow = Active()->FindObject("Arrow")->GetTransform();
    }
    /// Aims the arrow as the route does (straight at a target that far to the side of ahead, on
    /// the ground 60 m away), lets the facing act, and returns the arrow's tail-to-tip on screen.
    glm::vec2 ShownFor(float bearingDegrees) {
        const float b = glm::radians(bearingDegrees);
        arrow->LookAt(glm::vec3(60.0f * std::sin(b), 0.0f, 60.0f * std::cos(b)));
        Frames(1);
        const glm::vec3 tip = camera->WorldToScreenPoint(arrow->TransformPoint({0, 0, 0.5f}));
        const glm::vec3 tail = camera->WorldToScreenPoint(arrow->TransformPoint({0, 0, -0.5f}));
        return glm::vec2(tip) - glm::vec2(tail);
    }
    Camera* camera = nullptr;
    Transform* arrow = nullptr;
};

}  // namespace

TEST_F(GuideArrow, PointsAlongTheBearingOnScreenWithoutFlatteningAtAnyAngle) {
    // Screen angle measured from straight up, positive to the right.
    const std::vector<float> bearings = {-150, -80, -30, 0, 30, 80, 150, 180};
    std::vector<float> angles;
    float shortest = 1e9f, longest = 0.0f;
    for (float bearing : bearings) {
        SCOPED_TRACE(bearing);
        const glm::vec2 shown = ShownFor(bearing);
        angles.push_back(glm::degrees(std::atan2(shown.x, shown.y)));
        shortest = std::min(shortest, glm::length(shown));
        longest = std::max(longest, glm::length(shown));
        // Ahead points up the screen, right right, left left, behind down.
        if (std::fabs(bearing) < 90.0f) {
            EXPECT_GT(shown.y, 0.0f);
        } else {
            EXPECT_LT(shown.y, 0.0f);
        }
        if (bearing > 1.0f && bearing < 179.0f) {
            EXPECT_GT(shown.x, 0.0f);
        } else if (bearing < -1.0f) {
            EXPECT_LT(shown.x, 0.0f);
        }
    }
    // Never edge-on: the arrow's length on screen hardly depends on where it points.
    EXPECT_GT(shortest, 0.6f * longest);
    // 30° and 80° off look clearly different, each within a few degrees of its bearing's turn.
    EXPECT_GT(angles[5] - angles[4], 35.0f);
    EXPECT_GT(angles[2] - angles[1], 35.0f);
    EXPECT_NEAR(angles[3], 0.0f, 1.0f);
}
