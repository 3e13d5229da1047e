/*
 * Checks how the main camera is found, how screen pixels and world rays map onto each other, and
 * how quality levels are limited. The camera tests build a small scene through the fixture and
 * then query it; screen size and quality level are global state, which TearDown puts back.
 */
#include "engine/render/camera.h"
#include "engine/render/quality_settings.h"
#include "engine/render/screen.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "tests/support/engine_fixture.h"

using namespace engine;

namespace {
class CameraTest : public testing_support::EngineFixture {
protected:
    // Screen and quality settings are static and outlive the engine, so a size or level set by one
    // test would otherwise reach the next.
    void TearDown() override {
        EngineFixture::TearDown();
        Screen::Reset();
        QualitySettings::Reset();
    }
};
}  // namespace

TEST_F(CameraTest, MainCameraIsTheFirstLiveOneTaggedMainCamera) {
    StartEngine({[](Scene& s) {
        // Created first but untagged, so being first isn't enough; the tagged one after it is
        // disabled. That leaves the third.
        s.CreateObject("Untagged")->AddComponent<Camera>();
        GameObject* off = s.CreateObject("Off");
        off->SetTag("MainCamera");
        off->AddComponent<Camera>()->SetEnabled(false);
        GameObject* main = s.CreateObject("Main");
        main->SetTag("MainCamera");
        main->AddComponent<Camera>();
    }});
    ASSERT_NE(Camera::Main(), nullptr);
    EXPECT_EQ(Camera::Main()->GetGameObject()->Name(), "Main");
    Active()->FindObject("Main")->SetActive(false);
    EXPECT_EQ(Camera::Main(), nullptr);
}

TEST_F(CameraTest, ScreenRaysAndProjectionAgree) {
    StartEngine({[](Scene& s) {
        GameObject* o = s.CreateObject("Main");
        o->SetTag("MainCamera");
        o->AddComponent<Camera>();
        o->GetTransform()->SetPosition({1, 2, 3});
        o->GetTransform()->SetEulerAngles({0, 90, 0});  // looking along +x
    }});
    Camera* camera = Camera::Main();
    Screen::SetSize(800, 600);
    Ray center = camera->ScreenPointToRay({400, 300});
    EXPECT_NEAR(center.direction.x, 1.0f, 1e-4);
    EXPECT_NEAR(center.origin.x, 1.3f, 1e-4);  // starts on the near plane

    Ray corner = camera->ScreenPointToRay({800, 600});  // top right: up and to the right (-z)
    EXPECT_GT(corner.direction.y, 0.0f);
    EXPECT_LT(corner.direction.z, 0.0f);
    glm::vec3 p = corner.GetPoint(10.0f);
    glm::vec3 screen = camera->WorldToScreenPoint(p);
    EXPECT_NEAR(screen.x, 800.0f, 1e-2);
    EXPECT_NEAR(screen.y, 600.0f, 1e-2);
    // The vertical half-angle is half the field of view.
    float halfAngle = glm::degrees(std::asin(glm::length(
        glm::vec2(glm::dot(camera->ScreenPointToRay({400, 600}).direction, glm::vec3(0, 1, 0)), 0.0f))));
    // The ray through the top middle pixel has a unit direction, so its y part is the sine of the
    // angle to the level view axis: 30 degrees, half of a 60 degree field of view.
    EXPECT_NEAR(halfAngle, 30.0f, 1e-2);

    // 500 is cut to 179 degrees. NaN, which compares false with everything, mustn't slip through
    // such a limit.
    camera->SetFieldOfView(500.0f);
    EXPECT_FLOAT_EQ(camera->FieldOfView(), 179.0f);
    camera->SetFieldOfView(NAN);
    EXPECT_FLOAT_EQ(camera->FieldOfView(), 179.0f);
    Screen::SetSize(0, 10);
    EXPECT_EQ(Screen::Width(), 800);
}

TEST_F(CameraTest, QualityLevelsAreNamedAndClamped) {
    QualitySettings::SetQualityLevel(1, true);
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 1);
    EXPECT_TRUE(QualitySettings::LastAppliedExpensiveChanges());
    QualitySettings::SetQualityLevel(0, false);
    EXPECT_FALSE(QualitySettings::LastAppliedExpensiveChanges());
    QualitySettings::SetQualityLevel(99);
    EXPECT_EQ(QualitySettings::GetQualityLevel(), static_cast<int>(QualitySettings::Names().size()) - 1);
    EXPECT_TRUE(mLog.Contains(LogLevel::Warning, "quality level 99 does not exist"));
    QualitySettings::SetNames({"Low", "High"});
    EXPECT_EQ(QualitySettings::GetQualityLevel(), 1);
    // An empty list is refused, so the two names stay and the highest index can't become -1.
    QualitySettings::SetNames({});
    EXPECT_EQ(QualitySettings::Names().size(), 2u);
}
