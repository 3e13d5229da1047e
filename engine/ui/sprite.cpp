/*
 * Makes sprites, which refer to a rectangle of a shared texture, and turns them into textures an
 * image can show. Create checks the rectangle, and FromTexture goes through it with the full size.
 * Pixels are copied only in Picture, and only when the sprite covers part of its texture. The
 * image receives the resulting texture, not the sprite, so later changes to the sprite's rectangle
 * need another SetImageSprite call.
 */
#include "engine/ui/sprite.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/graphics/texture2d.h"
#include "engine/log/log.h"
#include "engine/ui/image.h"

namespace engine {

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture2D> texture, const glm::vec2& position,
                                       const glm::vec2& size, const glm::vec2& pivot) {
    if (!texture) {
        Log::Error("Sprite: there is no texture to make a sprite from.");
        return nullptr;
    }
    const glm::vec2 end = position + size;
    // Phrased as conditions that must hold, so a NaN in the position or size is refused as well.
    const bool inside = position.x >= 0.0f && position.y >= 0.0f && size.x > 0.0f && size.y > 0.0f &&
                        end.x <= static_cast<float>(texture->Width()) &&
                        end.y <= static_cast<float>(texture->Height());
    if (!inside) {
        Log::Error("Sprite: the rectangle (" + std::to_string(position.x) + ", " +
                   std::to_string(position.y) + ") size (" + std::to_string(size.x) + ", " +
                   std::to_string(size.y) + ") is not inside the texture of " +
                   std::to_string(texture->Width()) + "x" + std::to_string(texture->Height()));
        return nullptr;
    }
    auto sprite = std::make_shared<Sprite>();
    sprite->texture = std::move(texture);
    sprite->position = position;
    sprite->size = size;
    sprite->pivot = pivot;
    return sprite;
}

std::shared_ptr<Sprite> Sprite::FromTexture(std::shared_ptr<Texture2D> texture, const glm::vec2& pivot) {
    if (!texture) {
        Log::Error("Sprite: there is no texture to make a sprite from.");
        return nullptr;
    }
    // Read before the call below, because moving the texture into it leaves this pointer empty.
    const glm::vec2 size{static_cast<float>(texture->Width()), static_cast<float>(texture->Height())};
    return Create(std::move(texture), {0.0f, 0.0f}, size, pivot);
}

bool Sprite::CoversWholeTexture() const {
    // Exact comparison works for FromTexture's sprites, whose size comes from the same conversion
    // of width and height.
    return texture && position == glm::vec2(0.0f) &&
           size == glm::vec2(static_cast<float>(texture->Width()), static_cast<float>(texture->Height()));
}

std::shared_ptr<Texture2D> Sprite::Picture() const {
    // The covering case shares the texture instead of copying it, so pixels changed in it later
    // belong to the picture too.
    if (!texture || CoversWholeTexture())
        return texture;
    const int x0 = static_cast<int>(std::lround(position.x));
    const int y0 = static_cast<int>(std::lround(position.y));
    // A sliver under half a pixel wide would round to 0; it keeps one pixel so the new texture has
    // a size.
    const int w = std::max(1, static_cast<int>(std::lround(size.x)));
    const int h = std::max(1, static_cast<int>(std::lround(size.y)));
    std::shared_ptr<Texture2D> cut = Texture2D::Create(w, h);
    if (!cut)
        return nullptr;
    // Sprite rows count up from the bottom; texture rows count down from the top.
    const int topRow = texture->Height() - (y0 + h);
    // In a texture 64 high, y0 8 and h 16 give topRow 40, so rows 40 to 55 are copied in their own
    // top-down order.
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            cut->SetPixel32(x, y, texture->GetPixel32(x0 + x, topRow + y));
    }
    return cut;
}

void SetImageSprite(Image& image, const Sprite& sprite) {
    // A null picture, from an absent texture or a failed cut, replaces whatever the image held.
    image.SetSprite(sprite.Picture());
}

}  // namespace engine
