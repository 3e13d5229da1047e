#pragma once

#include <memory>

#include <glm/glm.hpp>

#include "engine/input/input_source.h"

namespace platform::web {

/// The player's devices on the page: those of the inner source (SDL's keyboard, mouse, touch and
/// pads), with the device's tilt from the browser's orientation events in place of a sensor SDL
/// cannot open there. The acceleration is gravity in g along the screen's axes, as the inner source
/// would give it, turned with the screen's orientation.
class WebTilt : public engine::InputSource {
public:
    explicit WebTilt(std::shared_ptr<engine::InputSource> inner);
    ~WebTilt() override;
    WebTilt(const WebTilt&) = delete;
    WebTilt& operator=(const WebTilt&) = delete;

    void Sample(engine::InputState& state) override;

    /// Gravity in g along the screen's axes for a device turned beta and gamma degrees (the
    /// orientation event's angles) shown with its screen turned screenAngle degrees.
    static glm::vec3 GravityOnScreen(double beta, double gamma, double screenAngle);

private:
    static int OnOrientation(int type, const void* event, void* self);

    std::shared_ptr<engine::InputSource> mInner;
    bool mHasReading = false;
    double mBeta = 0.0;
    double mGamma = 0.0;
};

}  // namespace platform::web
