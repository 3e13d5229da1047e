#pragma once

#include "platform/sdl/event_sink.h"

namespace platform::sdl {

/// A service of the front end that lives beside the window (the input devices, the sound device).
/// FrontEnd::AddService gives the front end all of it in one call: the window's events, a step
/// before the engine's frame and one after it, the suspension, and the service's lifetime (kept
/// until the front end closes). Only the front end decides when the game is suspended; a service
/// never decides it from the window's events by a rule of its own.
class FrontEndService : public EventSink {
public:
    /// One event of the frame's pump, in the order the services were added.
    void HandleEvent(const SDL_Event& /*event*/) override {}
    /// After the window's events were pumped, before the engine's frame samples its input.
    virtual void BeforeFrame() {}
    /// After the engine's frame, before it is drawn.
    virtual void AfterFrame() {}
    /// True when the window went to the background (minimised, or focus lost where that counts):
    /// sound and drawing hold; false when it is back. The game's own pause is the player's and is
    /// not touched.
    virtual void SetSuspended(bool /*suspended*/) {}
};

}  // namespace platform::sdl
