#pragma once

#include <memory>

#include "engine/ui/graphic.h"

namespace engine {

class Texture2D;

/// A picture widget: colour, an optional sprite, and a fill amount the widget keeps within 0 to 1
/// (a progress bar is an image drawn filled to that amount).
class Image : public Graphic {
public:
    float FillAmount() const { return mFillAmount; }
    /// Clamped to 0..1; NaN counts as 0.
    void SetFillAmount(float fill);
    const std::shared_ptr<Texture2D>& Sprite() const { return mSprite; }
    void SetSprite(std::shared_ptr<Texture2D> sprite) { mSprite = std::move(sprite); }
    /// Drawn with its corners rounded by half its shorter side: a disc, or a pill when not square.
    bool round = false;

private:
    float mFillAmount = 1.0f;
    std::shared_ptr<Texture2D> mSprite;
};

}  // namespace engine
