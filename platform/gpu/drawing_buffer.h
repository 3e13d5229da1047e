#pragma once

#include <glm/glm.hpp>

namespace platform::gpu {

/// The most a quality level lets a page's drawing buffer hold: a phone at a device pixel ratio of 3
/// draws three times the page's pixels in each direction only at the top levels.
struct DrawingBufferCap {
    float maxPixelRatio = 2.0f;  ///< drawn pixels per CSS pixel, in each direction
    double maxPixels = 1.6e6;    ///< drawn pixels in all
};

/// Drawn pixels per CSS pixel for a page of `pageSize` CSS pixels on a screen of that device pixel
/// ratio at quality level `level` of `levelCount` (lowest first): the device's ratio, capped by the
/// level's ratio and pixel count, never below half a drawn pixel per CSS pixel.
float DrawingBufferPixelRatio(glm::ivec2 pageSize, float devicePixelRatio, int level, int levelCount);

/// The cap of quality level `level` of `levelCount`.
DrawingBufferCap DrawingBufferCapForLevel(int level, int levelCount);

}  // namespace platform::gpu
