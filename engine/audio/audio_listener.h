#pragma once

#include <glm/glm.hpp>

namespace engine {

/// Where the listener hears from: a point and the axes of the head.
struct AudioListenerPose {
    glm::vec3 position{0.0f};
    glm::vec3 forward{0.0f, 0.0f, 1.0f};
    glm::vec3 up{0.0f, 1.0f, 0.0f};
};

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
    /// The listener rides on the main camera: its position and axes, or the origin looking along +z
    /// when there is no main camera.
    static AudioListenerPose Pose();
    /// Back to unpaused at volume 1 (a new engine run).
    static void Reset();
};

}  // namespace engine
