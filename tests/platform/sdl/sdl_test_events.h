#pragma once

#include <SDL.h>

#include <cstdlib>

#include <gtest/gtest.h>

#include "platform/sdl/event_sink.h"

namespace testing_support {

/// SDL's events and game controller subsystems on the dummy video driver: events are pushed into
/// SDL's real queue and pumped to a sink as the window does once per frame.
class SdlEvents {
public:
    SdlEvents() {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        ok = SDL_Init(SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER) == 0;
    }
    ~SdlEvents() { SDL_Quit(); }
    SdlEvents(const SdlEvents&) = delete;
    SdlEvents& operator=(const SdlEvents&) = delete;

    /// Every event waiting in SDL's queue, to the sink.
    static void Pump(platform::sdl::EventSink& sink) {
        SDL_Event event;
        while (SDL_PollEvent(&event))
            sink.HandleEvent(event);
    }
    /// A key event as SDL sends it: the key code in the layout of the moment and the physical key
    /// (by default the one that gives that code in SDL's US layout).
    static void Key(SDL_Keycode key, bool down, SDL_Scancode physical = SDL_SCANCODE_UNKNOWN) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = key;
        e.key.keysym.scancode = physical != SDL_SCANCODE_UNKNOWN ? physical : SDL_GetScancodeFromKey(key);
        SDL_PushEvent(&e);
    }
    static void MouseMove(int x, int y) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = x;
        e.motion.y = y;
        SDL_PushEvent(&e);
    }
    static void MouseButton(int x, int y, bool down, Uint8 button = SDL_BUTTON_LEFT) {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = button;
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = x;
        e.button.y = y;
        SDL_PushEvent(&e);
    }
    static void Finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        SDL_PushEvent(&e);
    }

    bool ok = false;
};

/// A virtual game pad SDL treats as a real game controller: its axes and buttons go through SDL's
/// controller mapping and come out of the event pump as controller events.
class VirtualPad {
public:
    VirtualPad() {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "test pad";
        mIndex = SDL_JoystickAttachVirtualEx(&desc);
        if (mIndex >= 0)
            mJoystick = SDL_JoystickOpen(mIndex);
    }
    ~VirtualPad() { Unplug(); }
    VirtualPad(const VirtualPad&) = delete;
    VirtualPad& operator=(const VirtualPad&) = delete;

    bool Ok() const { return mJoystick != nullptr; }
    void Axis(SDL_GameControllerAxis axis, Sint16 value) {
        SDL_JoystickSetVirtualAxis(mJoystick, axis, value);
    }
    void Button(SDL_GameControllerButton button, bool down) {
        SDL_JoystickSetVirtualButton(mJoystick, button, down ? 1 : 0);
    }
    /// Takes the pad away, as pulling its cable does.
    void Unplug() {
        if (mJoystick) {
            SDL_JoystickClose(mJoystick);
            mJoystick = nullptr;
        }
        if (mIndex >= 0) {
            SDL_JoystickDetachVirtual(mIndex);
            mIndex = -1;
        }
    }

private:
    int mIndex = -1;
    SDL_Joystick* mJoystick = nullptr;
};

}  // namespace testing_support
