/*
 * Holds one process-wide screen size that changes only through SetSize and Reset. Both sides stay
 * at least 1, so callers may divide by them, as Camera::Aspect does.
 */
#include "engine/render/screen.h"

#include <string>

#include "engine/log/log.h"

namespace engine {

namespace {
constexpr int kDefaultWidth = 1280;
constexpr int kDefaultHeight = 720;
int gWidth = kDefaultWidth;
int gHeight = kDefaultHeight;
}  // namespace

int Screen::Width() {
    return gWidth;
}

int Screen::Height() {
    return gHeight;
}

glm::vec2 Screen::Size() {
    return {static_cast<float>(gWidth), static_cast<float>(gHeight)};
}

void Screen::SetSize(int width, int height) {
    // One bad side rejects the pair, so width and height never come from different calls.
    if (width < 1 || height < 1) {
        Log::Warning("screen size " + std::to_string(width) + " x " + std::to_string(height) +
                     " ignored: both sides must be at least 1 pixel");
        return;
    }
    gWidth = width;
    gHeight = height;
}

void Screen::Reset() {
    gWidth = kDefaultWidth;
    gHeight = kDefaultHeight;
}

}  // namespace engine
