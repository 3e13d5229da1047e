#pragma once

union SDL_Event;

namespace platform::sdl {

/// Something that wants the window's events: input devices, the window's own keys, audio focus.
/// The desktop window pumps SDL's queue once per frame, before the engine samples its input, and
/// hands every event to each sink in the order they were added.
class EventSink {
public:
    virtual ~EventSink() = default;
    /// One event of this frame's pump.
    virtual void HandleEvent(const SDL_Event& event) = 0;
};

}  // namespace platform::sdl
