/*
 * Turns solid shapes, pictures and glyphs into four vertices each, with the shader's mode packed
 * into the shape's last component. The three public Add methods only choose texture coordinates
 * and shape; AddQuad does the storing and batching. Batches cover the vertex array without gaps,
 * so vertices must be added nowhere else.
 */
#include "platform/interface/ui_batcher.h"

#include <algorithm>
#include <cmath>

namespace platform::interface {

namespace {

std::uint8_t ToByte(float value) {
    // Rounds to nearest, so 0.5 becomes 128.
    return static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
}

}  // namespace

// Also drops the batches' shared hold on their textures.
void UiBatcher::Clear() {
    mVertices.clear();
    mBatches.clear();
}

void UiBatcher::AddSolid(const engine::ScreenRect& rect, const glm::vec4& color, float radius) {
    const glm::vec2 half = rect.size * 0.5f;
    radius = std::clamp(radius, 0.0f, std::min(half.x, half.y));
    AddQuad(rect, {}, -half, half, color, {half.x, half.y, radius, static_cast<float>(QuadMode::Solid)});
}

void UiBatcher::AddPicture(const engine::ScreenRect& rect, const std::shared_ptr<engine::Texture2D>& texture,
                           glm::vec2 uvMin, glm::vec2 uvMax, const glm::vec4& color) {
    AddQuad(rect, texture, uvMin, uvMax, color, {0.0f, 0.0f, 0.0f, static_cast<float>(QuadMode::Picture)});
}

void UiBatcher::AddGlyph(const engine::ScreenRect& rect, glm::vec2 uvMin, glm::vec2 uvMax,
                         const glm::vec4& color) {
    AddQuad(rect, {}, uvMin, uvMax, color, {0.0f, 0.0f, 0.0f, static_cast<float>(QuadMode::Text)});
}

void UiBatcher::AddQuad(const engine::ScreenRect& rect, const std::shared_ptr<engine::Texture2D>& texture,
                        glm::vec2 uvMin, glm::vec2 uvMax, const glm::vec4& color, const glm::vec4& shape) {
    // Dropped before batching, so an invisible picture does not split a run.
    if (rect.size.x <= 0.0f || rect.size.y <= 0.0f || color.w <= 0.0f)
        return;
    const std::uint8_t c[4] = {ToByte(color.x), ToByte(color.y), ToByte(color.z), ToByte(color.w)};
    const glm::vec2 lo = rect.Min(), hi = rect.Max();
    // Bottom-left, bottom-right, top-left, top-right; uvs must keep the same order.
    const glm::vec2 corners[4] = {lo, {hi.x, lo.y}, {lo.x, hi.y}, hi};
    const glm::vec2 uvs[4] = {uvMin, {uvMax.x, uvMin.y}, {uvMin.x, uvMax.y}, uvMax};
    for (int i = 0; i < 4; ++i)
        mVertices.push_back({corners[i], uvs[i], {c[0], c[1], c[2], c[3]}, shape});
    // Taken after the four vertices went in, so this is the new quad's own index.
    const int quad = QuadCount() - 1;
    if (mBatches.empty() || mBatches.back().texture != texture)
        mBatches.push_back({texture, quad, 0});
    ++mBatches.back().quadCount;
}

}  // namespace platform::interface
