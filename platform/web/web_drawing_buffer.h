#pragma once

namespace platform::web {

/// Keeps the canvas's drawing buffer at the page's size times the screen's pixel ratio, capped by
/// the current quality level (DrawingBufferPixelRatio): the window's code sees the capped ratio as
/// the device's, so the canvas, the GL drawable and the pointer's mapping all follow it.
class WebDrawingBuffer {
public:
    /// Works out the ratio for the page as it is now and hands it to the page when it changed (a
    /// turned phone, another quality level); a change resizes the canvas between two frames. Call
    /// before the window opens and once a frame.
    void Update();

    /// The ratio last handed to the page (0 before the first Update).
    float PixelRatio() const { return mRatio; }

private:
    float mRatio = 0.0f;
};

}  // namespace platform::web
