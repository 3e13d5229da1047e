/*
 * Builds the widget tree of four steering modes under the race screen and hands each widget's
 * rectangle to the component that reads it. Each mode gets a full-size group filled with its own
 * steering widgets and pedals, recorded in the entry of modes with the same index. The groups
 * share one root, which can be hidden as a whole, and at the end of the build just the first group
 * is active.
 */
#include "content/driving_controls_ui.h"

#include "engine/ui/rect_transform.h"

namespace content {

namespace {

constexpr glm::vec4 kRest{1.0f, 1.0f, 1.0f, 0.25f};
constexpr glm::vec2 kSquare{150, 150};
// Right-hand pedals: brake beside a taller gas pedal, the handbrake above the brake.
constexpr glm::vec2 kBrakeAt{930, 30};
constexpr glm::vec2 kGasAt{1100, 30};
constexpr glm::vec2 kGasSize{150, 220};
// The brake ends at y = 30 + 150 = 180, so starting at 200 leaves a gap of 20 between the two
// pedals.
constexpr glm::vec2 kHandbrakeAt{930, 200};
constexpr glm::vec2 kHandbrakeSize{150, 80};

// Makes one labelled panel and returns its rectangle, not its image, because the control sets
// store rectangles. The label is a child with the panel's own size, so centred text sits in the
// middle of the widget.
engine::RectTransform* Control(UiBuilder& build, const std::string& name, engine::GameObject* parent,
                               glm::vec2 position, glm::vec2 size, const std::string& label) {
    engine::Image* image = build.Panel(name, parent, position, size, kRest);
    engine::Text* text = build.Label(name + "Label", image->GetGameObject(), {0, 0}, size, label);
    text->alignment = engine::TextAnchor::MiddleCenter;
    text->fontStyle = engine::FontStyle::Bold;
    return image->GetGameObject()->GetComponent<engine::RectTransform>();
}

void Pedals(UiBuilder& build, game::DrivingControlSet& set, engine::GameObject* root, bool withBrakeAndGas) {
    if (withBrakeAndGas) {
        set.brake = Control(build, "Brake", root, kBrakeAt, kSquare, "BRAKE");
        set.gas = Control(build, "Gas", root, kGasAt, kGasSize, "GAS");
        set.handbrake = Control(build, "Handbrake", root, kHandbrakeAt, kHandbrakeSize, "HAND");
    } else {
        // This mode has no gas pedal, so the handbrake takes its corner at full square size;
        // set.brake and set.gas are left as they were.
        set.handbrake = Control(build, "Handbrake", root, kGasAt, kSquare, "HAND");
    }
}

void DragControl(UiBuilder& build, game::DrivingControlSet& set, engine::GameObject* root,
                 const std::string& name, float size, float knob) {
    set.dragArea = Control(build, name, root, {30, 30}, {size, size}, "");
    engine::GameObject* area = set.dragArea->GetGameObject();
    // Half the leftover space on both sides centres the knob: for the wheel, (320 - 120) * 0.5 =
    // 100.
    set.knob = build.Panel(name + "Knob", area, glm::vec2((size - knob) * 0.5f), {knob, knob}, kRest)
                   ->GetGameObject()
                   ->GetComponent<engine::RectTransform>();
}

}  // namespace

game::OnScreenDrivingControls* BuildOnScreenDrivingControls(engine::Scene& scene, UiBuilder& build,
                                                            engine::GameObject* raceScreen,
                                                            engine::GameObject* finishPanel) {
    auto* controls = scene.CreateObject("PlayerControls")->AddComponent<game::OnScreenDrivingControls>();
    engine::GameObject* root = build.Rect("DrivingControlsUI", raceScreen, {0, 0}, {1280, 720});
    controls->controlsRoot = root;
    controls->hideWhile.push_back(finishPanel);

    // The order must match the switch below and the indices of modes, since all three use the same
    // number.
    const char* names[] = {"ButtonControls", "TiltControls", "WheelControls", "JoystickControls"};
    for (size_t mode = 0; mode < 4; ++mode) {
        game::DrivingControlSet& set = controls->modes[mode];
        engine::GameObject* group = build.Rect(names[mode], root, {0, 0}, {1280, 720});
        set.root = group;
        switch (mode) {
            case 0:
                set.left = Control(build, "SteerLeft", group, {30, 30}, kSquare, "<");
                set.right = Control(build, "SteerRight", group, {200, 30}, kSquare, ">");
                Pedals(build, set, group, true);
                break;
            case 1:
                // The hint is only text, so it must not catch touches.
                build.Label("TiltHint", group, {30, 30}, {340, 40}, "TILT TO STEER")->raycastTarget = false;
                Pedals(build, set, group, true);
                break;
            case 2:
                DragControl(build, set, group, "SteeringWheel", 320, 120);
                Pedals(build, set, group, true);
                break;
            default:
                DragControl(build, set, group, "Joystick", 280, 100);
                Pedals(build, set, group, false);
                break;
        }
        group->SetActive(mode == 0);
    }
    return controls;
}

}  // namespace content
