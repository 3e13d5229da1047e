#pragma once

#include <memory>

#include <glm/glm.hpp>

namespace engine {

class Image;
class Texture2D;

/// A picture for image widgets: a rectangle of a texture and a pivot. The rectangle is in texture
/// pixels counted from the bottom-left corner (x right, y up), as sprite rectangles are; the pivot
/// is in pixels from the rectangle's bottom-left corner.
struct Sprite {
    std::shared_ptr<Texture2D> texture;
    glm::vec2 position{0.0f};
    glm::vec2 size{0.0f};
    glm::vec2 pivot{0.0f};

    /// A sprite of that rectangle of the texture. Null, with an error in the log, when the texture
    /// is absent or the rectangle is empty or leaves the texture.
    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture2D> texture, const glm::vec2& position,
                                          const glm::vec2& size, const glm::vec2& pivot = {0.0f, 0.0f});
    /// A sprite of the whole texture (rectangle (0, 0) to its width and height); null, logged,
    /// without a texture.
    static std::shared_ptr<Sprite> FromTexture(std::shared_ptr<Texture2D> texture,
                                               const glm::vec2& pivot = {0.0f, 0.0f});

    /// True when the rectangle covers the whole texture.
    bool CoversWholeTexture() const;
    /// The sprite's pixels as a picture of their own: the texture itself when the sprite covers it
    /// whole, else a copy of the rectangle (rounded to whole pixels); null without a texture.
    std::shared_ptr<Texture2D> Picture() const;
};

/// Shows the sprite on the image (the image's picture becomes Sprite::Picture()).
void SetImageSprite(Image& image, const Sprite& sprite);

}  // namespace engine
