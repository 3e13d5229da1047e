#pragma once

namespace platform::sdl {

/// A service of the desktop front end that lives beside the window (input devices, the sound
/// device, overlays of outside services). The front end steps every service once per frame, after
/// it pumped the window's events and before the engine's frame, and tells them when the window is
/// minimised or loses focus, as a phone tells an app that goes to the background.
class FrontEndService {
public:
    virtual ~FrontEndService() = default;
    /// Once per frame, before the engine samples its input.
    virtual void Step() {}
    /// True when the window went to the background (minimised, focus lost): audio and rendering
    /// stop; false when it is back. The game's own pause is the player's and is not touched.
    virtual void SetSuspended(bool /*suspended*/) {}
};

}  // namespace platform::sdl
