#pragma once

#include <cstdint>
#include <limits>
#include <map>
#include <set>
#include <vector>

#include <glm/glm.hpp>

#include "engine/input/input_source.h"
#include "platform/sdl/front_end_service.h"

struct _SDL_GameController;
struct _SDL_Sensor;
struct SDL_KeyboardEvent;

namespace platform::sdl {

/// Settings of the desktop input devices.
struct SdlInputSettings {
    /// Stick travel ignored around the centre (0 to 1); the rest is stretched to full travel.
    float stickDeadZone = 0.2f;
    /// Trigger travel ignored at rest.
    float triggerDeadZone = 0.05f;
};

/// The player's devices behind the engine's input: keyboard, mouse, touch screen, game pads and the
/// accelerometer, read from the window's SDL events. The mouse's primary button is key 323 and
/// touch 0; fingers are touches 1 and up. A key or button pressed and released between two samples
/// still reads held for one frame, so a quick tap is never lost; one released and pressed again
/// between two samples reads let go in one frame and pressed in the next, so the new press is not
/// lost either. Each press reports the keys held at its moment. A key's release lets go of what its
/// press held even when the layout changed in between. Pads plug in and out while
/// running; the pad that moved last gives the analogue controls, and a key press hands them back
/// to the keyboard. A front-end service (its events; a lost focus lets go of every key, whose
/// releases go to another window). Main thread only; SDL's events subsystem must be initialised.
class SdlInput : public FrontEndService, public engine::InputSource {
public:
    explicit SdlInput(SdlInputSettings settings = {});
    ~SdlInput() override;
    SdlInput(const SdlInput&) = delete;
    SdlInput& operator=(const SdlInput&) = delete;

    void HandleEvent(const SDL_Event& event) override;
    void Sample(engine::InputState& state) override;

    /// The window's size in screen coordinates and its drawable size in pixels (they differ on
    /// high-density screens). Window events keep it up to date when the window is SDL's.
    void SetWindowSize(glm::ivec2 windowSize, glm::ivec2 drawableSize);
    /// Pads open now.
    int PadCount() const { return static_cast<int>(mPads.size()); }
    /// An accelerometer was found and opened.
    bool HasAccelerometer() const { return mSensor != nullptr; }

private:
    struct Finger {
        int fingerId = 0;
        glm::vec2 position{0.0f};
        glm::vec2 delta{0.0f};
        bool began = true;    // not yet reported
        bool moved = false;   // moved since the last report
        bool ending = false;  // lifted; reported as ended once it has been reported as begun
        bool cancelled = false;
        int order = 0;
        bool fromMouse = false;
    };
    /// A press that waits for the next sample, because the frame now due must show its key let go.
    struct WaitingPress {
        int holders = 0;            // sources holding it now; 0 once let go again (a tap)
        std::vector<int> heldKeys;  // held at the moment of the press
    };
    struct Pad {
        _SDL_GameController* controller = nullptr;
        glm::vec2 stick{0.0f};
        float leftTrigger = 0.0f;
        float rightTrigger = 0.0f;
        std::vector<int> held;  // engine key codes of its buttons held
    };

    void KeyDown(const SDL_KeyboardEvent& key);
    void KeyUp(const SDL_KeyboardEvent& key);
    void Press(int code);
    void Release(int code);
    void ReleaseAll();
    std::vector<int> HeldNow() const;
    void FingerDown(int64_t key, bool fromMouse, const glm::vec2& position);
    void FingerMove(int64_t key, const glm::vec2& position);
    void FingerUp(int64_t key, bool cancelled);
    glm::vec2 FromWindow(int x, int y) const;
    glm::vec2 FromNormalised(float x, float y) const;
    void RefreshWindowSize(uint32_t windowId);
    void AddPad(int deviceIndex);
    void RemovePad(int32_t instanceId);
    void PadAxis(int32_t instanceId, int axis, int16_t value);
    void PadButton(int32_t instanceId, int button, bool down);
    void OpenAccelerometer();

    SdlInputSettings mSettings;
    uint32_t mSubsystems = 0;
    glm::ivec2 mWindowSize{1280, 720};
    glm::ivec2 mDrawableSize{1280, 720};
    std::map<int, int> mHeld;  // engine key code -> sources holding it
    // Physical key -> the engine code its press gave. SDL pairs a key's down and up by scancode;
    // its key code is looked up in the layout of the moment, so a layout switched while the key
    // is held releases under another name.
    std::map<int64_t, int> mKeysDown;
    std::vector<int> mReleaseAfterSample;  // tapped between two samples
    std::vector<int> mDownSinceSample;
    std::map<int, std::vector<int>> mHeldAtPress;  // pressed since the last sample -> held then
    std::map<int, WaitingPress> mPressAfterSample;
    std::set<int> mReported;  // held in the last sample
    glm::vec2 mPointer{0.0f};
    std::map<int64_t, Finger> mFingers;  // SDL finger id (or the mouse's key) -> touch
    int mNextOrder = 0;
    int64_t mRetiredKey = std::numeric_limits<int64_t>::min() + 1;  // ended touches put aside
    std::map<int32_t, Pad> mPads;                                   // joystick instance id -> pad
    int32_t mDrivingPad = -1;  // the pad that moved last, -1 for the keyboard
    _SDL_Sensor* mSensor = nullptr;
    int32_t mSensorId = -1;
    glm::vec3 mAcceleration{0.0f, 0.0f, -1.0f};
    bool mReportedDevices = false;
};

}  // namespace platform::sdl
