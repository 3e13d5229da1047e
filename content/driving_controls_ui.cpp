/*
 * Lays out the touch controls for four controller modes and hands their rectangles to the
 * component that reads them. Each mode gets its own group under one root, holding a left-hand part
 * for steering and a right-hand part for pedals. The groups span the whole 1280 by 720 canvas, so
 * positions inside them read as plain screen coordinates while the anchors pull them to the
 * corners. The small builders fill one DrivingControlSet; the fields a mode has no widget for are
 * not touched.
 */
#include "content/driving_controls_ui.h"

#include "engine/ui/rect_transform.h"

namespace content {

namespace {

constexpr glm::vec4 kRest{1.0f, 1.0f, 1.0f, 0.3f};
// A dark rim under every control: a pale fill alone vanishes on snow, sand and sunlit dirt.
constexpr glm::vec4 kRim{0.0f, 0.0f, 0.0f, 0.45f};
constexpr float kRimWidth = 4.0f;
// Thumb controls keep to the screen's bottom corners on a screen wider than 16:9.
constexpr glm::vec2 kBottomLeft{0.0f, 0.0f};
constexpr glm::vec2 kBottomRight{1.0f, 0.0f};
constexpr glm::vec2 kSquare{150, 150};
// Right-hand pedals: brake beside a taller gas pedal, the handbrake above the brake.
constexpr glm::vec2 kBrakeAt{930, 30};
// With these numbers the brake spans 930 to 1080 and the gas 1100 to 1250, leaving 20 units
// between them and 30 to the canvas edge. The brake ends at height 180, so the handbrake at 200
// keeps the same gap.
constexpr glm::vec2 kGasAt{1100, 30};
constexpr glm::vec2 kGasSize{150, 220};
constexpr glm::vec2 kHandbrakeAt{930, 200};
constexpr glm::vec2 kHandbrakeSize{150, 80};

/// The dark rim drawn under a control; it catches no pointer.
engine::Image* Rim(UiBuilder& build, const std::string& name, engine::GameObject* parent, glm::vec2 position,
                   glm::vec2 size, bool round) {
    // The rim grows by its width on all sides: a 150 square at (930, 30) gets a 158 square at
    // (926, 26).
    engine::Image* rim = build.Panel(name + "Rim", parent, position - glm::vec2(kRimWidth),
                                     size + glm::vec2(2.0f * kRimWidth), kRim, false);
    rim->round = round;
    return rim;
}

// Makes one control: rim first so that it lies beneath, then the fill, then a centred label as the
// fill's child. The returned rectangle is the fill's, so the rim is not part of it.
engine::RectTransform* Control(UiBuilder& build, const std::string& name, engine::GameObject* parent,
                               glm::vec2 position, glm::vec2 size, const std::string& label,
                               bool round = false) {
    Rim(build, name, parent, position, size, round);
    engine::Image* image = build.Panel(name, parent, position, size, kRest);
    image->round = round;
    engine::Text* text = build.Label(name + "Label", image->GetGameObject(), {0, 0}, size, label);
    text->alignment = engine::TextAnchor::MiddleCenter;
    text->fontStyle = engine::FontStyle::Bold;
    return image->GetGameObject()->GetComponent<engine::RectTransform>();
}

// Fills in the pedal rectangles of `set`. Without brake and gas the handbrake moves to the gas
// pedal's place as a square, and set.brake and set.gas stay as they were.
void Pedals(UiBuilder& build, game::DrivingControlSet& set, engine::GameObject* parent,
            bool withBrakeAndGas) {
    engine::GameObject* root = build.Rect("Pedals", parent, {0, 0}, {1280, 720});
    root->GetComponent<engine::RectTransform>()->screenAnchor = kBottomRight;
    if (withBrakeAndGas) {
        set.brake = Control(build, "Brake", root, kBrakeAt, kSquare, "BRAKE");
        set.gas = Control(build, "Gas", root, kGasAt, kGasSize, "GAS");
        set.handbrake = Control(build, "Handbrake", root, kHandbrakeAt, kHandbrakeSize, "HAND");
    } else {
        set.handbrake = Control(build, "Handbrake", root, kGasAt, kSquare, "HAND");
    }
}

/// A left-hand group that keeps to the screen's bottom-left corner.
engine::GameObject* LeftHand(UiBuilder& build, engine::GameObject* parent) {
    engine::GameObject* root = build.Rect("LeftHand", parent, {0, 0}, {1280, 720});
    root->GetComponent<engine::RectTransform>()->screenAnchor = kBottomLeft;
    return root;
}

/// A round drag area with its knob; as a steering wheel it has a rim, a cross bar and a lower spoke
/// round the knob (the hub), so it reads as a wheel to turn.
void DragControl(UiBuilder& build, game::DrivingControlSet& set, engine::GameObject* root,
                 const std::string& name, float size, float knob, bool wheel) {
    // The empty label keeps the shared Control path; the parts below are children of this area, so
    // their positions count from its own corner.
    set.dragArea = Control(build, name, root, {30, 30}, {size, size}, "", true);
    engine::GameObject* area = set.dragArea->GetGameObject();
    if (wheel) {
        // For the 320 wheel the grip ring is 35.2 wide, which leaves an inner disc of 249.6.
        const float rim = size * 0.11f;
        const glm::vec4 grip{0.12f, 0.12f, 0.14f, 0.55f};
        build
            .Panel(name + "Inner", area, glm::vec2(rim), glm::vec2(size - 2.0f * rim), {0, 0, 0, 0.25f},
                   false)
            ->round = true;
        const float bar = size * 0.09f;
        // The bar runs between the inner edges of the ring at mid-height; the spoke rises from the
        // ring's lower inner edge to the centre, 160 - 35.2 = 124.8 units for the wheel.
        build.Panel(name + "CrossBar", area, {rim, (size - bar) * 0.5f}, {size - 2.0f * rim, bar}, grip,
                    false);
        build.Panel(name + "Spoke", area, {(size - bar) * 0.5f, rim}, {bar, size * 0.5f - rim}, grip, false);
    }
    // Half the difference in size centres the knob: (320 - 120) / 2 puts it at 100. It comes after
    // the bars so that it covers their crossing.
    Rim(build, name + "Knob", area, glm::vec2((size - knob) * 0.5f), {knob, knob}, true);
    engine::Image* hub =
        build.Panel(name + "Knob", area, glm::vec2((size - knob) * 0.5f), {knob, knob}, kRest);
    hub->round = true;
    set.knob = hub->GetGameObject()->GetComponent<engine::RectTransform>();
}

}  // namespace

game::OnScreenDrivingControls* BuildOnScreenDrivingControls(engine::Scene& scene, UiBuilder& build,
                                                            engine::GameObject* raceScreen,
                                                            engine::GameObject* finishPanel) {
    auto* controls = scene.CreateObject("PlayerControls")->AddComponent<game::OnScreenDrivingControls>();
    engine::GameObject* root = build.Rect("DrivingControlsUI", raceScreen, {0, 0}, {1280, 720});
    controls->controlsRoot = root;
    controls->hideWhile.push_back(finishPanel);

    const char* names[] = {"ButtonControls", "TiltControls", "WheelControls", "JoystickControls"};
    // The index picks the name, the widgets and the slot in controls->modes alike, so a change of
    // order has to be made in all three.
    for (size_t mode = 0; mode < 4; ++mode) {
        game::DrivingControlSet& set = controls->modes[mode];
        engine::GameObject* group = build.Rect(names[mode], root, {0, 0}, {1280, 720});
        set.root = group;
        switch (mode) {
            case 0:
                // Each button gets a left-hand group of its own; they sit at 30 to 180 and 200 to
                // 350, again 20 units apart.
                set.left = Control(build, "SteerLeft", LeftHand(build, group), {30, 30}, kSquare, "<");
                set.right = Control(build, "SteerRight", LeftHand(build, group), {200, 30}, kSquare, ">");
                Pedals(build, set, group, true);
                break;
            case 1:
                // Tilt needs no steering widget, so the hint only informs and must not catch
                // touches.
                build.Label("TiltHint", LeftHand(build, group), {30, 30}, {340, 40}, "TILT TO STEER")
                    ->raycastTarget = false;
                Pedals(build, set, group, true);
                break;
            case 2:
                DragControl(build, set, LeftHand(build, group), "SteeringWheel", 320, 120, true);
                Pedals(build, set, group, true);
                break;
            default:
                // The joystick is the one mode without brake and gas pedals; only the handbrake
                // joins it.
                DragControl(build, set, LeftHand(build, group), "Joystick", 280, 100, false);
                Pedals(build, set, group, false);
                break;
        }
        // The first mode alone starts visible.
        group->SetActive(mode == 0);
    }
    return controls;
}

}  // namespace content
