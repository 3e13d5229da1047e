/*
 * Draws the interface first and the stats lines second, so the lines lie on top, then adds the
 * interface renderer's counters to the frame's stats.
 */
#include "platform/gpu/interface_overlay.h"

#include "platform/gpu/render_stats.h"

namespace platform::gpu {

void InterfaceOverlay::DrawOverlay(engine::Scene& scene, int framebufferWidth, int framebufferHeight,
                                   RenderStats& stats) {
    mUi.Draw(scene, framebufferWidth, framebufferHeight);
    if (!mStatsLines.empty()) {
        std::vector<UiTextLine> lines;
        const float size = 16.0f;
        for (size_t i = 0; i < mStatsLines.size(); ++i) {
            UiTextLine line;
            line.text = mStatsLines[i];
            // Bottom left, where the game's screens keep clear.
            const float fromBottom = static_cast<float>(mStatsLines.size() - i) * size * 1.25f + 4.0f;
            // Lines are 20 pixels apart: of two, the first starts 44 pixels above the bottom edge
            // and the second 24.
            line.topLeft = {8.0f, static_cast<float>(framebufferHeight) - fromBottom};
            line.pixelSize = size;
            line.color = {1.0f, 1.0f, 0.6f, 1.0f};
            lines.push_back(std::move(line));
        }
        mUi.DrawTextLines(lines, framebufferWidth, framebufferHeight);
    }
    const UiFrameStats& ui = mUi.Stats();
    // Added rather than assigned, to keep what the caller has already counted in stats.
    stats.drawCalls += ui.drawCalls;
    stats.uploadedBytes += ui.uploadedBytes;
    stats.gpuMemoryBytes += ui.gpuBytes;
}

}  // namespace platform::gpu
