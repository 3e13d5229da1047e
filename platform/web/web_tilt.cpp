#include "platform/web/web_tilt.h"

#include <cmath>

#include <emscripten.h>
#include <emscripten/html5.h>

namespace platform::web {

WebTilt::WebTilt(std::shared_ptr<engine::InputSource> inner) : mInner(std::move(inner)) {
    emscripten_set_deviceorientation_callback(
        this, true, [](int type, const EmscriptenDeviceOrientationEvent* event, void* self) {
            return OnOrientation(type, event, self);
        });
}

WebTilt::~WebTilt() {
    emscripten_set_deviceorientation_callback(nullptr, true, nullptr);
}

int WebTilt::OnOrientation(int, const void* data, void* self) {
    const auto* event = static_cast<const EmscriptenDeviceOrientationEvent*>(data);
    auto* tilt = static_cast<WebTilt*>(self);
    // A desktop browser sends one event with no angles: it has no sensor.
    if (std::isnan(event->beta) || std::isnan(event->gamma)) {
        return 0;
    }
    tilt->mBeta = event->beta;
    tilt->mGamma = event->gamma;
    tilt->mHasReading = true;
    return 0;
}

glm::vec3 WebTilt::GravityOnScreen(double beta, double gamma, double screenAngle) {
    constexpr double kDegree = 3.14159265358979323846 / 180.0;
    const double b = beta * kDegree;
    const double g = gamma * kDegree;
    // The device frame is the earth's turned about z, then x by beta, then y by gamma; gravity
    // (down, -z on earth) seen in it:
    const double x = std::sin(g) * std::cos(b);
    const double y = -std::sin(b);
    const double z = -std::cos(g) * std::cos(b);
    // The screen is the device turned back by the screen's angle about z.
    const double a = screenAngle * kDegree;
    return {static_cast<float>(std::cos(a) * x - std::sin(a) * y),
            static_cast<float>(std::sin(a) * x + std::cos(a) * y), static_cast<float>(z)};
}

void WebTilt::Sample(engine::InputState& state) {
    mInner->Sample(state);
    if (!mHasReading) {
        return;
    }
    const double angle = EM_ASM_DOUBLE({
        if (screen.orientation && typeof screen.orientation.angle == "number")
            return screen.orientation.angle;
        return typeof window.orientation == "number" ? window.orientation : 0;
    });
    state.acceleration = GravityOnScreen(mBeta, mGamma, angle);
    state.hasAccelerometer = true;
}

}  // namespace platform::web
