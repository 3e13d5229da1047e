#pragma once

#include <glm/glm.hpp>

namespace engine {

/// The size of the screen (or window) in pixels. Headless runs use the default size unless told.
class Screen {
public:
    static int Width();
    static int Height();
    static glm::vec2 Size();
    /// Sizes below 1 pixel are logged and ignored.
    static void SetSize(int width, int height);
    /// Back to the default 1280 x 720.
    static void Reset();
};

}  // namespace engine
