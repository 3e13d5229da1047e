#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/ui/screen_rect.h"

namespace engine {
class Texture2D;
}

namespace platform::interface {

/// How the fragment shader colours a quad.
enum class QuadMode : std::uint8_t {
    Solid = 0,    ///< the colour, with rounded corners when a radius is given
    Picture = 1,  ///< an RGBA texture times the colour
    Text = 2,     ///< the font atlas's distance field, in the colour
};

/// One corner of a quad as the shader reads it: 36 bytes.
struct UiVertex {
    glm::vec2 position;  ///< framebuffer pixels, origin bottom-left
    glm::vec2 uv;        ///< texture coordinates; for solid quads the offset from the centre in pixels
    std::uint8_t color[4];
    glm::vec4 shape;  ///< half width, half height, corner radius (pixels), mode
};

/// A run of quads drawn with one texture: one draw call.
struct UiBatch {
    /// The picture to bind; null means the font atlas (solid and text quads).
    std::shared_ptr<engine::Texture2D> texture;
    int firstQuad = 0;
    int quadCount = 0;
};

/// Collects the frame's quads in drawing order into one vertex array and cuts it into batches:
/// neighbouring quads that use the same texture share a draw call. Order is kept (later quads
/// cover earlier ones), so solid shapes and text, which share the atlas, batch together.
class UiBatcher {
public:
    void Clear();
    /// A solid rectangle; radius rounds its corners (clamped to half the shorter side).
    void AddSolid(const engine::ScreenRect& rect, const glm::vec4& color, float radius = 0.0f);
    /// A textured rectangle: uvMin at the rectangle's bottom-left corner, uvMax at its top-right.
    void AddPicture(const engine::ScreenRect& rect, const std::shared_ptr<engine::Texture2D>& texture,
                    glm::vec2 uvMin, glm::vec2 uvMax, const glm::vec4& color);
    /// A glyph of the font atlas; uvMin at the bottom-left corner.
    void AddGlyph(const engine::ScreenRect& rect, glm::vec2 uvMin, glm::vec2 uvMax, const glm::vec4& color);

    const std::vector<UiVertex>& Vertices() const { return mVertices; }
    const std::vector<UiBatch>& Batches() const { return mBatches; }
    int QuadCount() const { return static_cast<int>(mVertices.size() / 4); }

private:
    void AddQuad(const engine::ScreenRect& rect, const std::shared_ptr<engine::Texture2D>& texture,
                 glm::vec2 uvMin, glm::vec2 uvMax, const glm::vec4& color, const glm::vec4& shape);

    std::vector<UiVertex> mVertices;
    std::vector<UiBatch> mBatches;
};

}  // namespace platform::interface
