#pragma once

#include <memory>
#include <vector>

#include "platform/sdl/front_end_service.h"

namespace platform::sdl {

/// The game's sound on OpenAL Soft. The engine's audio sources and listener hold the state (what
/// plays, how loud, where); once per frame, after the engine's frame, Step mirrors the sources of the
/// active scene into OpenAL voices: a voice per source on an active object, a buffer per clip
/// uploaded once, spatial sources placed in the world and the listener on the main camera. The
/// listener's pause holds every voice where it is; its volume is the master gain. The front end's
/// suspension holds them too.
class OpenAlAudio : public FrontEndService {
public:
    /// Opens the default output device. Without one, logs one info line and returns null: the game
    /// goes on without sound.
    static std::unique_ptr<OpenAlAudio> OpenDevice();
    /// Opens a device that renders into memory (stereo, 32-bit float, at that rate) instead of a
    /// sound card, for tests and recordings. Null, with an info line, when OpenAL lacks loopback.
    static std::unique_ptr<OpenAlAudio> OpenLoopback(int frequency = 48000);
    ~OpenAlAudio() override;
    OpenAlAudio(const OpenAlAudio&) = delete;
    OpenAlAudio& operator=(const OpenAlAudio&) = delete;

    /// Mirrors the engine's sources and listener; call once per frame after the engine's frame.
    void Step();
    /// As a front-end service: Step after each engine frame.
    void AfterFrame() override { Step(); }
    /// Holds every voice while suspended, where it is, and lets them go on after.
    void SetSuspended(bool suspended) override;
    bool Suspended() const;

    /// A loopback device's next frames of sound: frames × 2 floats, left and right interleaved.
    /// Empty for a real output device.
    std::vector<float> Render(int frames);
    /// Sample frames per second of the output.
    int Frequency() const;
    /// Voices now mirroring an engine source.
    int VoiceCount() const;

private:
    struct Device;
    explicit OpenAlAudio(std::unique_ptr<Device> device);
    std::unique_ptr<Device> mDevice;
};

}  // namespace platform::sdl
