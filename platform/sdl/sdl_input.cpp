/*
 * Collects SDL events between frames and turns them into one input snapshot per Sample call.
 * HandleEvent passes events to methods that update the held-key counts, the finger table or the
 * pad table. Keyboard, mouse buttons and pad buttons meet in Press and Release, which count the
 * holders of an engine key code. Sample copies this state out and then ages it: taps are dropped,
 * delayed presses go down and reported touch ends are removed. Positions are in drawable pixels
 * with the origin at the bottom left.
 */
#include "platform/sdl/sdl_input.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <string>

#include "engine/input/key_code.h"
#include "engine/log/log.h"
#include "platform/sdl/sdl_key_map.h"
#include "platform/sdl/window_pixels.h"

namespace platform::sdl {

namespace {

// The mouse's entry in the finger table: SDL's finger ids are device-given, so it needs a key no
// finger uses.
constexpr int64_t kMouseFinger = std::numeric_limits<int64_t>::min();

// Rescales what lies beyond the zone so output starts at 0 at its edge instead of jumping: with
// zone 0.2, an input of -0.6 gives (0.6 - 0.2) / 0.8 = 0.5, returned as -0.5. A zone of 1 or more
// yields 0 and avoids dividing by zero.
float DeadZone(float value, float zone) {
    const float magnitude = std::abs(value);
    if (magnitude <= zone || zone >= 1.0f)
        return 0.0f;
    return std::copysign(std::min((magnitude - zone) / (1.0f - zone), 1.0f), value);
}

// The negative side reaches -32768, which divided by 32767 falls just below -1, hence the clamp.
float AxisValue(int16_t raw) {
    return std::max(static_cast<float>(raw) / 32767.0f, -1.0f);
}

}  // namespace

SdlInput::SdlInput(SdlInputSettings settings) : mSettings(settings) {
    // Pads and sensors need their own subsystems; the window only starts video and events.
    for (uint32_t subsystem :
         {static_cast<uint32_t>(SDL_INIT_GAMECONTROLLER), static_cast<uint32_t>(SDL_INIT_SENSOR)}) {
        // A subsystem that fails to start is left out of the mask, so the destructor quits just
        // those that started and the other devices still work.
        if (SDL_InitSubSystem(subsystem) == 0)
            mSubsystems |= subsystem;
    }
    OpenAccelerometer();
}

SdlInput::~SdlInput() {
    // Devices are closed before the subsystems that own them are quit.
    for (auto& [id, pad] : mPads)
        SDL_GameControllerClose(pad.controller);
    if (mSensor)
        SDL_SensorClose(mSensor);
    if (mSubsystems)
        SDL_QuitSubSystem(mSubsystems);
}

// Takes the first accelerometer that opens; one that fails to open is passed over for the next.
// With none, mSensor stays null and Sample reports a fixed value.
void SdlInput::OpenAccelerometer() {
    if (!(mSubsystems & SDL_INIT_SENSOR))
        return;
    for (int i = 0; i < SDL_NumSensors(); ++i) {
        if (SDL_SensorGetDeviceType(i) != SDL_SENSOR_ACCEL)
            continue;
        mSensor = SDL_SensorOpen(i);
        if (mSensor) {
            mSensorId = SDL_SensorGetInstanceID(mSensor);
            engine::Log::Info(std::string("accelerometer: ") +
                              (SDL_SensorGetName(mSensor) ? SDL_SensorGetName(mSensor) : "unnamed"));
            return;
        }
    }
}

void SdlInput::SetWindowSize(glm::ivec2 windowSize, glm::ivec2 drawableSize) {
    // At least one pixel each way, so FromWindow never divides by zero.
    mWindowSize = glm::max(windowSize, glm::ivec2(1));
    mDrawableSize = glm::max(drawableSize, glm::ivec2(1));
}

void SdlInput::RefreshWindowSize(uint32_t windowId) {
    SDL_Window* window = SDL_GetWindowFromID(windowId);
    if (!window)
        return;
    const glm::ivec2 size = WindowSize(window);
    glm::ivec2 drawable = DrawableSize(window);
    if (drawable.x <= 0 || drawable.y <= 0)
        drawable = size;  // not a GL window: no scaling known
    SetWindowSize(size, drawable);
}

// Scales window coordinates to drawable pixels and flips y, as SDL counts from the top. With a
// 1280x720 window and a 2560x1440 drawable, (100, 20) becomes (200, 1400).
glm::vec2 SdlInput::FromWindow(int x, int y) const {
    const glm::vec2 scale = glm::vec2(mDrawableSize) / glm::vec2(mWindowSize);
    return {static_cast<float>(x) * scale.x, static_cast<float>(mWindowSize.y - y) * scale.y};
}

// Touch positions arrive as fractions of the window, top down: (0.25, 0.25) on a 1280x720 drawable
// becomes (320, 540).
glm::vec2 SdlInput::FromNormalised(float x, float y) const {
    return {x * static_cast<float>(mDrawableSize.x), (1.0f - y) * static_cast<float>(mDrawableSize.y)};
}

namespace {

/// The physical key of a key event: its scancode, or where SDL does not know it, its key code.
int64_t PhysicalKey(const SDL_KeyboardEvent& key) {
    if (key.keysym.scancode != SDL_SCANCODE_UNKNOWN)
        return key.keysym.scancode;
    // Bit 32 lifts key codes above the range of scancodes, so the two kinds cannot collide in
    // mKeysDown.
    return (int64_t{1} << 32) | static_cast<uint32_t>(key.keysym.sym);
}

}  // namespace

void SdlInput::KeyDown(const SDL_KeyboardEvent& key) {
    // Happens before the checks below, so even a key without an engine code takes the analogue
    // controls from the pad.
    mDrivingPad = -1;
    const int64_t physical = PhysicalKey(key);
    if (mKeysDown.count(physical))
        return;  // already held: one press per key until its release
    const int code = EngineKeyFromSdl(key.keysym.sym);
    if (code == engine::KeyCode::None)
        return;
    mKeysDown[physical] = code;
    Press(code);
}

void SdlInput::KeyUp(const SDL_KeyboardEvent& key) {
    // A key without an engine code, or one already let go by ReleaseAll, has no entry here, so its
    // late key-up releases nothing.
    auto it = mKeysDown.find(PhysicalKey(key));
    if (it == mKeysDown.end())
        return;
    const int code = it->second;
    mKeysDown.erase(it);
    Release(code);
}

// Lists the codes physically down at this moment. A count of 0 in mHeld is a tap kept just for the
// next sample, so it is skipped, while a waiting press that is still held is included.
std::vector<int> SdlInput::HeldNow() const {
    std::vector<int> held;
    for (const auto& [code, holders] : mHeld) {
        if (holders > 0)
            held.push_back(code);
    }
    for (const auto& [code, waiting] : mPressAfterSample) {
        if (waiting.holders > 0)
            held.push_back(code);
    }
    return held;
}

// Joins a press already waiting, starts a waiting one, or adds a holder. Example: a key reported
// held goes up and down again before the next sample. Release erases it from mHeld, and Press
// finds it in mReported and makes it wait. The next Sample shows it up, the one after shows it
// down.
void SdlInput::Press(int code) {
    if (code == engine::KeyCode::None)
        return;
    if (auto waiting = mPressAfterSample.find(code); waiting != mPressAfterSample.end()) {
        ++waiting->second.holders;
        return;
    }
    const auto held = mHeld.find(code);
    if ((held == mHeld.end() || held->second == 0) && mReported.count(code)) {
        // Let go since the last frame saw it held: the frame now due shows the release, the next
        // one this press (a mouse let go and pressed again, a key tapped in two frames running).
        mPressAfterSample[code] = {1, HeldNow()};
        return;
    }
    // Just the first holder counts as a new press. Return and keypad Enter share one code, so with
    // both down the count is 2 and the code stays held until both are up. A second press in the
    // same interval keeps the key list of the first.
    if (mHeld[code]++ == 0) {
        mDownSinceSample.push_back(code);
        mHeldAtPress.try_emplace(code, HeldNow());
    }
    // A key tapped and then pressed again before the sample is held after all, so its pending
    // removal is withdrawn.
    std::erase(mReleaseAfterSample, code);
}

// Undoes one Press. The last holder's release either erases the code at once, if a sample has
// already shown it, or leaves it with count 0 so that the next Sample still reports it and then
// removes it.
void SdlInput::Release(int code) {
    if (auto waiting = mPressAfterSample.find(code); waiting != mPressAfterSample.end()) {
        // Still shown held for one frame once its turn comes, as any tap.
        waiting->second.holders = std::max(waiting->second.holders - 1, 0);
        return;
    }
    auto it = mHeld.find(code);
    if (it == mHeld.end())
        return;
    if (--it->second > 0)
        return;
    // Down and up between two samples: the frame still sees it held once.
    if (std::find(mDownSinceSample.begin(), mDownSinceSample.end(), code) != mDownSinceSample.end()) {
        it->second = 0;
        mReleaseAfterSample.push_back(code);
        return;
    }
    mHeld.erase(it);
}

void SdlInput::ReleaseAll() {
    // Both tables are emptied before the loop: a waiting entry would make Release lower that entry
    // instead of the count in mHeld.
    mKeysDown.clear();
    mPressAfterSample.clear();
    std::vector<int> codes;
    for (const auto& [code, count] : mHeld)
        codes.push_back(code);
    // Runs over a copy because Release may erase from mHeld. Setting the count to 1 lets a single
    // Release drop the code however many sources held it.
    for (int code : codes) {
        mHeld[code] = 1;
        Release(code);
    }
    // With the lists empty, a later button-up finds nothing to release a second time.
    for (auto& [id, pad] : mPads)
        pad.held.clear();
    std::vector<int64_t> fingers;
    for (const auto& [key, finger] : mFingers)
        fingers.push_back(key);
    for (int64_t key : fingers)
        FingerUp(key, true);
}

// Starts a touch, unless the key already has one. A touch still down is just moved, one lifted
// before any frame saw it is revived, and one lifted after being reported is set aside so that its
// end is still delivered.
void SdlInput::FingerDown(int64_t key, bool fromMouse, const glm::vec2& position) {
    auto existing = mFingers.find(key);
    if (existing != mFingers.end()) {
        Finger& old = existing->second;
        if (!old.ending) {
            FingerMove(key, position);
            return;
        }
        if (old.began) {
            // Down, up and down again before any frame saw it: one touch that began.
            old.ending = old.cancelled = false;
            old.position = position;
            return;
        }
        // Lifted and put down again between two samples: the old touch still reports its end,
        // under a key of its own.
        mFingers[mRetiredKey++] = old;
        // Inserting into a std::map leaves iterators and references valid, so both old and
        // existing survived the line above.
        mFingers.erase(existing);
    }
    Finger finger;
    if (fromMouse) {
        finger.fingerId = 0;
    } else {
        // Fingers take the smallest free id from 1 up, as a phone reuses them.
        std::set<int> used;
        // Lifted touches awaiting their final report count as used, so a new finger cannot take an
        // id whose end is still to come. With ids 1 and 3 in use, the new one gets 2.
        for (const auto& [k, f] : mFingers)
            used.insert(f.fingerId);
        finger.fingerId = 1;
        while (used.count(finger.fingerId))
            ++finger.fingerId;
    }
    finger.position = position;
    finger.order = mNextOrder++;
    finger.fromMouse = fromMouse;
    mFingers[key] = finger;
}

// Adds up movement between samples: steps of (10, 0) and (0, 30) report a delta of (10, 30).
// Before the first report just the position changes, so a touch begins at its latest place with no
// delta. Mouse motion with no button down finds no entry and is ignored.
void SdlInput::FingerMove(int64_t key, const glm::vec2& position) {
    auto it = mFingers.find(key);
    if (it == mFingers.end() || it->second.ending)
        return;
    Finger& f = it->second;
    if (!f.began) {
        f.delta += position - f.position;
        f.moved = true;
    }
    f.position = position;
}

// Marks the touch but leaves it in the table; Sample removes it after reporting the end.
void SdlInput::FingerUp(int64_t key, bool cancelled) {
    auto it = mFingers.find(key);
    if (it == mFingers.end())
        return;
    it->second.ending = true;
    it->second.cancelled = cancelled;
}

void SdlInput::AddPad(int deviceIndex) {
    SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
    if (!controller) {
        engine::Log::Warning(std::string("pad ") + std::to_string(deviceIndex) +
                             " could not be opened: " + SDL_GetError());
        return;
    }
    // The device index serves to open the pad; later events carry the instance id, so that is the
    // map's key.
    const int32_t id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
    if (mPads.count(id)) {
        SDL_GameControllerClose(controller);  // opened twice: SDL counts references
        return;
    }
    mPads[id].controller = controller;
    const char* name = SDL_GameControllerName(controller);
    engine::Log::Info(std::string("pad connected: ") + (name ? name : "unnamed"));
}

void SdlInput::RemovePad(int32_t instanceId) {
    auto it = mPads.find(instanceId);
    if (it == mPads.end())
        return;
    // Once the pad has left mPads its events are ignored, so buttons still down must be released
    // here or their codes would stay held.
    for (int code : it->second.held)
        Release(code);
    const char* name = SDL_GameControllerName(it->second.controller);
    engine::Log::Info(std::string("pad disconnected: ") + (name ? name : "unnamed"));
    SDL_GameControllerClose(it->second.controller);
    mPads.erase(it);
    if (mDrivingPad == instanceId)
        mDrivingPad = -1;
}

// Dead zones apply to each axis by itself. A raw 16384 is about 0.5, which the default stick zone
// of 0.2 turns into about 0.375. The takeover test below looks at the pad's whole state, not just
// the axis that changed.
void SdlInput::PadAxis(int32_t instanceId, int axis, int16_t value) {
    auto it = mPads.find(instanceId);
    if (it == mPads.end())
        return;
    Pad& pad = it->second;
    const float v = AxisValue(value);
    switch (axis) {
        case SDL_CONTROLLER_AXIS_LEFTX:
            pad.stick.x = DeadZone(v, mSettings.stickDeadZone);
            break;
        case SDL_CONTROLLER_AXIS_LEFTY:
            pad.stick.y = -DeadZone(v, mSettings.stickDeadZone);  // SDL's y points down
            break;
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
            pad.leftTrigger = std::max(DeadZone(v, mSettings.triggerDeadZone), 0.0f);
            break;
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
            pad.rightTrigger = std::max(DeadZone(v, mSettings.triggerDeadZone), 0.0f);
            break;
        // Other axes, such as the right stick, change nothing and do not take over the driving.
        default:
            return;
    }
    // Only a deliberate movement takes over the driving; noise inside the dead zone does not.
    if (pad.stick != glm::vec2(0.0f) || pad.leftTrigger > 0.0f || pad.rightTrigger > 0.0f)
        mDrivingPad = instanceId;
}

void SdlInput::PadButton(int32_t instanceId, int button, bool down) {
    auto it = mPads.find(instanceId);
    if (it == mPads.end())
        return;
    const int code = EngineKeyFromPadButton(button);
    if (code == engine::KeyCode::None)
        return;
    // This list keeps Press and Release paired per pad: a repeated down or an unmatched up has no
    // effect.
    std::vector<int>& held = it->second.held;
    const bool holding = std::find(held.begin(), held.end(), code) != held.end();
    if (down && !holding) {
        held.push_back(code);
        Press(code);
        mDrivingPad = instanceId;
    } else if (!down && holding) {
        std::erase(held, code);
        Release(code);
    }
}

void SdlInput::HandleEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_KEYDOWN:
            // KeyDown skips keys it knows are held, but after ReleaseAll has emptied its table an
            // auto-repeat would look like a new press.
            if (!event.key.repeat)
                KeyDown(event.key);
            break;
        case SDL_KEYUP:
            KeyUp(event.key);
            break;
        case SDL_MOUSEMOTION:
            if (event.motion.which == SDL_TOUCH_MOUSEID)
                break;  // a finger's copy: the finger events carry it
            mPointer = FromWindow(event.motion.x, event.motion.y);
            FingerMove(kMouseFinger, mPointer);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (event.button.which == SDL_TOUCH_MOUSEID)
                break;
            const bool down = event.type == SDL_MOUSEBUTTONDOWN;
            mPointer = FromWindow(event.button.x, event.button.y);
            // SDL numbers the middle button before the right one; the engine codes run left,
            // right, middle. Other buttons move the pointer and press nothing.
            const int button = event.button.button == SDL_BUTTON_LEFT     ? 0
                               : event.button.button == SDL_BUTTON_RIGHT  ? 1
                               : event.button.button == SDL_BUTTON_MIDDLE ? 2
                                                                          : -1;
            if (button < 0)
                break;
            if (down)
                Press(engine::KeyCode::Mouse0 + button);
            else
                Release(engine::KeyCode::Mouse0 + button);
            // The left button is both a key and a touch, so it feeds both tables.
            if (button == 0) {
                if (down)
                    FingerDown(kMouseFinger, true, mPointer);
                else
                    FingerUp(kMouseFinger, false);
            }
            break;
        }
        case SDL_FINGERDOWN:
            FingerDown(event.tfinger.fingerId, false, FromNormalised(event.tfinger.x, event.tfinger.y));
            break;
        case SDL_FINGERMOTION:
            FingerMove(event.tfinger.fingerId, FromNormalised(event.tfinger.x, event.tfinger.y));
            break;
        case SDL_FINGERUP:
            FingerUp(event.tfinger.fingerId, false);
            break;
        case SDL_CONTROLLERDEVICEADDED:
            AddPad(event.cdevice.which);
            break;
        // Here the event carries an instance id, whereas the added event above carries a device
        // index.
        case SDL_CONTROLLERDEVICEREMOVED:
            RemovePad(event.cdevice.which);
            break;
        case SDL_CONTROLLERAXISMOTION:
            PadAxis(event.caxis.which, event.caxis.axis, event.caxis.value);
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            PadButton(event.cbutton.which, event.cbutton.button, event.type == SDL_CONTROLLERBUTTONDOWN);
            break;
        case SDL_SENSORUPDATE:
            if (event.sensor.which == mSensorId) {
                // SDL reports m/s² with z toward the viewer; the engine reads g with z away from it,
                // so a device lying face up reads (0, 0, -1).
                mAcceleration = -glm::vec3(event.sensor.data[0], event.sensor.data[1], event.sensor.data[2]) /
                                SDL_STANDARD_GRAVITY;
            }
            break;
        case SDL_WINDOWEVENT:
            // Every window event may come with a new size (a fullscreen switch, a window manager's
            // move): the pointer follows the size the window really has.
            RefreshWindowSize(event.window.windowID);
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
                ReleaseAll();  // the key-up events go to another window
            break;
        default:
            break;
    }
}

// Writes the frame's snapshot, then prepares the tables for the next interval. The order matters:
// held codes are copied before taps are removed, and waiting presses are moved in after the copy,
// so this frame shows their release.
void SdlInput::Sample(engine::InputState& state) {
    if (!mReportedDevices) {
        // SDL announces the pads already plugged in with the first pump, before the first sample.
        mReportedDevices = true;
        if (mPads.empty())
            engine::Log::Info("no pad");
        if (!mSensor)
            engine::Log::Info("no sensor");
    }
    state.heldKeys.clear();
    // Codes with count 0 are copied too; this is the one frame in which a tap reads held.
    for (const auto& [code, count] : mHeld)
        state.heldKeys.insert(code);
    for (int code : mReleaseAfterSample) {
        auto it = mHeld.find(code);
        if (it != mHeld.end() && it->second == 0)
            mHeld.erase(it);
    }
    mReleaseAfterSample.clear();
    mDownSinceSample.clear();
    // Writes just the codes pressed since the last sample; other entries in the caller's map are
    // left as they were.
    for (auto& [code, keys] : mHeldAtPress)
        state.heldAtPress[code] = std::move(keys);
    mHeldAtPress.clear();
    mReported = std::set<int>(state.heldKeys.begin(), state.heldKeys.end());
    // The presses that waited for this frame's release go down in the next.
    for (auto& [code, waiting] : mPressAfterSample) {
        // Filed as if pressed just after this sample, so the lists must already be cleared. A
        // waiting press already let go enters with count 0 and is queued for removal, which makes
        // it read held for exactly the next sample.
        mHeld[code] = waiting.holders;
        mDownSinceSample.push_back(code);
        if (waiting.holders == 0)
            mReleaseAfterSample.push_back(code);
        mHeldAtPress[code] = std::move(waiting.heldKeys);
    }
    mPressAfterSample.clear();

    state.pointerPosition = mPointer;
    state.touches.clear();
    std::vector<std::pair<int, int64_t>> order;
    for (const auto& [key, finger] : mFingers)
        order.push_back({finger.order, key});
    // Sorts by the order of touching down, since the map's own order follows the keys.
    std::sort(order.begin(), order.end());
    for (const auto& [ignored, key] : order) {
        Finger& f = mFingers[key];
        engine::Touch touch;
        touch.fingerId = f.fingerId;
        touch.position = f.position;
        touch.fromMouse = f.fromMouse;
        // Began wins over ending, so a touch that came and went between two samples reports its
        // start now and its end in the next sample.
        if (f.began) {
            touch.phase = engine::TouchPhase::Began;
        } else if (f.ending) {
            touch.phase = f.cancelled ? engine::TouchPhase::Canceled : engine::TouchPhase::Ended;
            touch.deltaPosition = f.delta;
        } else {
            touch.phase = f.moved ? engine::TouchPhase::Moved : engine::TouchPhase::Stationary;
            touch.deltaPosition = f.delta;
        }
        state.touches.push_back(touch);
        if (!f.began && f.ending) {
            // This invalidates f, so the resets below must be skipped. The loop walks a separate
            // list of keys and is not disturbed.
            mFingers.erase(key);
            continue;
        }
        f.began = false;
        f.moved = false;
        f.delta = glm::vec2(0.0f);
    }

    state.hasAccelerometer = mSensor != nullptr;
    // Without a sensor, gravity reads as for a device lying face up.
    state.acceleration = mSensor ? mAcceleration : glm::vec3(0.0f, 0.0f, -1.0f);
    state.gamepad = engine::GamepadState{};
    state.gamepad.connected = !mPads.empty();
    // When the keyboard drives, -1 matches no pad and the analogue values stay at their defaults,
    // though connected remains true.
    auto driving = mPads.find(mDrivingPad);
    if (driving != mPads.end()) {
        state.gamepad.leftStick = driving->second.stick;
        state.gamepad.leftTrigger = driving->second.leftTrigger;
        state.gamepad.rightTrigger = driving->second.rightTrigger;
    }
}

}  // namespace platform::sdl
