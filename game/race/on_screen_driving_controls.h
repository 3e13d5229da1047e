#pragma once

#include <array>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/ref.h"
#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "engine/ui/animator.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "platform/vehicle/driving_input.h"

namespace game {

/// The on-screen widgets of one controller mode; the pieces a mode lacks stay empty.
struct DrivingControlSet {
    engine::Ref<engine::GameObject> root;
    engine::Ref<engine::RectTransform> left;
    engine::Ref<engine::RectTransform> right;
    engine::Ref<engine::RectTransform> gas;
    engine::Ref<engine::RectTransform> brake;
    engine::Ref<engine::RectTransform> handbrake;
    /// The steering wheel's or joystick's area: a press inside it drags it.
    engine::Ref<engine::RectTransform> dragArea;
    /// Follows the drag inside the area.
    engine::Ref<engine::RectTransform> knob;
};

/// Settings of the on-screen driving controls.
struct OnScreenDrivingControlsSettings {
    /// Colour of a control at rest and while held.
    glm::vec4 restColor{1.0f, 1.0f, 1.0f, 0.3f};
    glm::vec4 heldColor{1.0f, 1.0f, 1.0f, 0.6f};
};

/// The race's driving controls as the player works them: the on-screen widgets of the controller
/// mode in force (0 buttons, 1 tilt, 2 steering wheel, 3 joystick, a handbrake in every one),
/// pressed by mouse or fingers, several at once, plus the keyboard and the game pad, all fed into
/// the vehicle package's driving controls. In tilt mode the device's tilt steers; without an
/// accelerometer the keys' and pad's steering stands in. In the wheel and joystick modes the keys
/// and pad add to the drag. The widgets hide while any of hideWhile is shown (the finish panel);
/// they sit on the race screen, which the pause panel hides. The widgets catch the pointer, so a
/// press on them reaches neither the widgets nor the ground under them. Only a change of what the
/// player holds is written to the driving controls, so another feeder (the autopilot) keeps them
/// while the player does nothing.
class OnScreenDrivingControls : public engine::Behaviour {
public:
    OnScreenDrivingControlsSettings settings;
    /// Index = controller mode.
    std::array<DrivingControlSet, 4> modes;
    /// The parent of every mode's widgets.
    engine::Ref<engine::GameObject> controlsRoot;
    std::vector<engine::Ref<engine::GameObject>> hideWhile;
    /// The race's fade to a load: while it fades out or stands black ("FadeOut" set), fingers and
    /// mouse press nothing.
    engine::Ref<engine::Animator> fade;

    /// What the on-screen widgets hold this frame, for the mode in force (tests read it).
    const platform::DrivingInput& OnScreenInput() const { return mOnScreen; }
    const glm::vec2& OnScreenDrag() const { return mDrag; }

    void Update() override;

private:
    struct Pointer {
        int id;  // finger id, or -1 for the mouse without a touch of its own
        glm::vec2 position;
        bool began;
        bool down;
    };
    std::vector<Pointer> Pointers() const;
    bool Held(const engine::Ref<engine::RectTransform>& control, const std::vector<Pointer>& pointers);
    void ReadDrag(const DrivingControlSet& set, const std::vector<Pointer>& pointers);
    void Feed(int mode);

    platform::DrivingInput mOnScreen;
    glm::vec2 mDrag{0.0f};
    int mDragPointer = kNoPointer;
    int mShownMode = -1;
    bool mPlayerHandbrake = false;  // the keys' or pad's handbrake this frame
    // What was last written to the driving controls.
    platform::DrivingInput mWrittenButtons;
    float mWrittenTilt = 0.0f;
    glm::vec2 mWrittenDrag{0.0f};

    static constexpr int kNoPointer = -1000;
};

}  // namespace game
