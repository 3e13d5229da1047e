/*
 * Checks the garage side of the menu: paging through vehicles, the rating bars, and the camera's
 * orbit and field of view. Inputs are set between frames and the menu's per-frame step is then run
 * a known number of times, so the expected values can be worked out with the same interpolation at
 * 60 frames a second. The number of frames run after each input is therefore part of the
 * expectation; an extra frame changes the result.
 */
#include <cmath>

#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "game/state/saved_keys.h"
#include "tests/game/menu/menu_fixture.h"

using game::SavedGame;

namespace {

class Garage : public testing_support::MenuFixture {
protected:
    float Fov() { return engine::Camera::Main()->FieldOfView(); }
    void SetFov(float f) { engine::Camera::Main()->SetFieldOfView(f); }
    static float Lerp(float a, float b, float t) { return a + (b - a) * std::clamp(t, 0.0f, 1.0f); }
    static constexpr float kDt = 1.0f / 60.0f;
};

}  // namespace

TEST_F(Garage, PagingWrapsBothWaysAndTheChoiceFollowsFromTheNextFrame) {
    Open();
    game::MainMenu* menu = Menu();
    Click("Garage");
    // The garage holds vehicles 0 to 24, so stepping back from 0 lands on 24. Click runs three
    // frames, which is why the stored choice is already up to date here.
    Click("PreviousVehicle");
    EXPECT_EQ(menu->currentVehicleNumber, 24);
    EXPECT_TRUE(menu->vehicleSetting[24].vehicle->ActiveSelf());
    EXPECT_FALSE(menu->vehicleSetting[0].vehicle->ActiveSelf());
    EXPECT_EQ(SavedGame::SelectCarNumber(), 24);
    EXPECT_EQ(SavedGame::CurrentVehicle(), 24);
    EXPECT_EQ(menu->menuGUI.VehicleName->GetText(), menu->vehicleSetting[24].name);
    EXPECT_EQ(menu->menuGUI.VehiclePrice->GetText(), "BOUGHT");
    Click("NextVehicle");
    EXPECT_EQ(menu->currentVehicleNumber, 0);

    menu->NextVehicle();
    EXPECT_EQ(SavedGame::SelectCarNumber(), 0);  // written by the next frame's step, not by paging
    Frames(1);
    EXPECT_EQ(SavedGame::SelectCarNumber(), 1);
    EXPECT_EQ(SavedGame::CurrentVehicle(), 1);
    int shown = 0;
    for (const auto& record : menu->vehicleSetting)
        shown += record.vehicle->ActiveSelf() ? 1 : 0;
    EXPECT_EQ(shown, 1);

    // A garage of one vehicle keeps it shown either way.
    menu->vehicleSetting.resize(1);
    // The list was cut to one record, so the index must be valid for it. Next and previous both
    // lead from 0 to 0, where hiding the old vehicle after showing the new one would leave nothing
    // visible.
    menu->currentVehicleNumber = 0;
    menu->NextVehicle();
    menu->PreviousVehicle();
    EXPECT_EQ(menu->currentVehicleNumber, 0);
    EXPECT_TRUE(menu->vehicleSetting[0].vehicle->ActiveSelf());
    menu->vehicleSetting.clear();
    menu->NextVehicle();
    EXPECT_TRUE(mLog.Contains(engine::LogLevel::Warning, "no vehicles to page through"));
}

TEST_F(Garage, RatingBarsShowRatingsOverAHundredWithinTheirRange) {
    Open();
    game::MainMenu* menu = Menu();
    // A braking rating past the bar's range (20 against the scene's 12) shows at its maximum.
    menu->vehicleSetting[0].vehiclePower = {80.0f, 2000.0f, 10.0f};
    // The bars take a rating divided by 100: 80 gives 0.8 and 10 gives 0.1, while 2000 gives 20
    // and stops at the bar's maximum.
    Frames(1);
    EXPECT_FLOAT_EQ(menu->menuGUI.VehicleSpeed->Value(), 0.8f);
    EXPECT_LT(menu->menuGUI.VehicleBraking->MaxValue(), 20.0f);
    EXPECT_FLOAT_EQ(menu->menuGUI.VehicleBraking->Value(), menu->menuGUI.VehicleBraking->MaxValue());
    EXPECT_FLOAT_EQ(menu->menuGUI.VehicleNitro->Value(), 0.1f);
    EXPECT_TRUE(menu->menuGUI.customizeVehicle->ActiveSelf());
    menu->SelectCar();
    EXPECT_EQ(SavedGame::SelectCarNumber(), 0);
}

TEST_F(Garage, OrbitFollowsOneDraggingFingerAndIdlesOtherwise) {
    Open();
    game::MainMenu* menu = Menu();
    const float idle = menu->cameraRotateSpeed * 0.02f;

    // A 5-pixel drag counts as 2: the target step is 2 x speed = 10 degrees per frame.
    struct Drag {
        float dx;
        float target;
    };
    // Drag distance is limited to 2 either way, then multiplied by the speed of 5, so 1 pixel aims
    // at 5 degrees and 5 pixels at 10. Each frame covers 3/60 of the way: from 0 towards 10 the
    // step becomes 0.5.
    for (Drag d : {Drag{5.0f, 10.0f}, Drag{-5.0f, -10.0f}, Drag{1.0f, 5.0f}}) {
        mInput->TouchBegin(0, {600, 300});
        Frames(1);
        float before = menu->x;
        mInput->TouchMove(0, {600 + d.dx, 300});
        Frames(1);
        EXPECT_NEAR(menu->x, Lerp(before, d.target, 3 * kDt), 1e-5) << d.dx;
        mInput->TouchEnd(0);
        Frames(1);
    }

    // Two fingers: the idle step and the field of view easing back to 60.
    SetFov(55.0f);
    // Two frames follow, one for the touches and one for the move, hence the nested interpolation.
    // The field of view goes from 55 to about 55.083 and then to about 55.165.
    float before = menu->x;
    mInput->TouchBegin(0, {500, 300});
    mInput->TouchBegin(1, {700, 300});
    Frames(1);
    mInput->TouchMove(0, {505, 300});
    Frames(1);
    EXPECT_NEAR(menu->x, Lerp(Lerp(before, idle, 3 * kDt), idle, 3 * kDt), 1e-5);
    EXPECT_NEAR(Fov(), Lerp(Lerp(55.0f, 60.0f, kDt), 60.0f, kDt), 1e-4);
    mInput->TouchEnd(0);
    mInput->TouchEnd(1);
    Frames(2);

    // A resting finger freezes both.
    mInput->TouchBegin(0, {600, 300});
    Frames(1);
    before = menu->x;
    float fov = Fov();
    Frames(5);
    EXPECT_FLOAT_EQ(menu->x, before);
    EXPECT_FLOAT_EQ(Fov(), fov);
    mInput->TouchEnd(0);
    Frames(2);

    // A drag while a level list is open gives the idle turn.
    menu->CurrentPanel(2);
    mInput->TouchBegin(0, {600, 300});
    Frames(1);
    before = menu->x;
    mInput->TouchMove(0, {605, 300});
    Frames(1);
    EXPECT_NEAR(menu->x, Lerp(before, idle, 3 * kDt), 1e-5);
    mInput->TouchEnd(0);
    Frames(1);
}

TEST_F(Garage, DragKeepsTheFieldOfViewWithinFiftyToSixty) {
    Open();
    struct Case {
        float start;
        float afterDrag;
    };
    // The limit applies before the easing: 70 is first cut to 60 and then moves a sixtieth of the
    // way to 50, giving about 59.83. Easing first would end at exactly 60. From 40 it is raised to
    // 50 and stays there.
    for (Case c :
         {Case{70.0f, Lerp(60.0f, 50.0f, kDt)}, Case{40.0f, 50.0f}, Case{55.0f, Lerp(55.0f, 50.0f, kDt)}}) {
        mInput->TouchBegin(0, {600, 300});
        Frames(1);
        // Set after the touch's first frame, so that only the drag frame acts on this value.
        SetFov(c.start);
        mInput->TouchMove(0, {610, 300});
        Frames(1);
        EXPECT_NEAR(Fov(), c.afterDrag, 1e-4) << c.start;
        mInput->TouchEnd(0);
        Frames(1);
    }
    // Without a drag it eases towards 60 from wherever it is.
    SetFov(40.0f);
    Frames(1);
    EXPECT_NEAR(Fov(), Lerp(40.0f, 60.0f, kDt), 1e-4);
}

TEST_F(Garage, TheMenuObjectTurnsAroundTheVehicleRootEachFrame) {
    Open();
    game::MainMenu* menu = Menu();
    engine::Transform* self = menu->GetTransform();
    glm::vec3 root = menu->vehicleRoot->Position();
    glm::vec3 before = self->Position() - root;
    Frames(1);
    glm::vec3 after = self->Position() - root;
    // An unchanged distance and height leave only a turn about the vertical axis. Its size must
    // equal the step in x, in degrees; the direction is not compared.
    EXPECT_NEAR(glm::length(after), glm::length(before), 1e-4);
    EXPECT_NEAR(after.y, before.y, 1e-5);
    // atan2 of the horizontal turn: acos loses the small angle to rounding.
    double cross = double(before.z) * after.x - double(before.x) * after.z;
    double dot = double(before.x) * after.x + double(before.z) * after.z;
    double turned = glm::degrees(std::atan2(std::abs(cross), dot));
    EXPECT_NEAR(turned, std::abs(menu->x), 1e-3);
}
