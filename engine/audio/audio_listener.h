#pragma once

namespace engine {

/// The global audio listener: one pause switch and one master volume for every sound. Both are
/// engine-wide settings that outlive scenes. Headless runs have no device and still keep them.
class AudioListener {
public:
    static bool Pause();
    /// While paused, no source advances or is heard.
    static void SetPause(bool paused);
    static float Volume();
    /// Clamped to 0..1; NaN counts as 0.
    static void SetVolume(float volume);
    /// Back to unpaused at volume 1 (a new engine run).
    static void Reset();
};

}  // namespace engine
