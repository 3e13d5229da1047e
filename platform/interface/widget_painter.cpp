/*
 * Draws a scene's widgets as quads for the batcher, in hierarchy order so that later objects cover
 * earlier ones. For each active object, PaintObject places the rectangle on screen, then paints
 * the focus ring, the graphics and finally the toggle or slider parts. Two caches, fading tints
 * and laid-out glyphs, outlive the frame; they are keyed by component id and stamped with mFrame,
 * and Paint drops entries the walk did not touch. PaintLine stands apart: it sets one line
 * directly, without scene or caches.
 */
#include "platform/interface/widget_painter.h"

#include <algorithm>
#include <array>

#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "engine/ui/animator.h"
#include "engine/ui/draw_order.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "platform/interface/font_atlas.h"
#include "platform/interface/ui_batcher.h"
#include "platform/interface/utf8.h"

namespace platform::interface {

namespace {

// Tolerance in pixels, so a rectangle that rounding left just short of the border still counts as
// touching it.
constexpr float kEdge = 0.5f;

bool TouchesScreenEdge(const engine::ScreenRect& rect, glm::vec2 screen) {
    return rect.Min().x <= kEdge || rect.Min().y <= kEdge || rect.Max().x >= screen.x - kEdge ||
           rect.Max().y >= screen.y - kEdge;
}

// Takes the share off each side: 0.25 leaves the middle half of the width and height.
engine::ScreenRect Inset(const engine::ScreenRect& rect, float share) {
    const glm::vec2 margin = rect.size * share;
    return {rect.position + margin, rect.size - 2.0f * margin};
}

}  // namespace

WidgetPainter::WidgetPainter(const FontAtlas& atlas, WidgetLook look, engine::LayoutScalerSettings layout)
    : mAtlas(atlas), mLook(look), mLayout(layout) {}

void WidgetPainter::Paint(const engine::Scene& scene, glm::vec2 framebufferSize, float tintSeconds,
                          UiBatcher& out) {
    // Must come before the walk, since the stamps set during it decide which cache entries survive
    // below.
    ++mFrame;
    mTintSeconds = std::max(0.0f, tintSeconds);
    mScreen = framebufferSize;
    const engine::LayoutScaler scaler(framebufferSize, mLayout);
    for (const engine::GameObject* object : engine::HierarchyOrder(scene)) {
        if (object->ActiveInHierarchy())
            PaintObject(*object, scaler, out);
    }
    // Widgets that are gone or hidden start from their state's tint when they come back.
    std::erase_if(mTints, [this](const auto& entry) { return entry.second.frame != mFrame; });
    std::erase_if(mTexts, [this](const auto& entry) { return entry.second.frame != mFrame; });
}

void WidgetPainter::PaintObject(const engine::GameObject& object, const engine::LayoutScaler& scaler,
                                UiBatcher& out) {
    // One look at each component: most objects of a scene are not widgets, and type checks are the
    // bulk of the walk's cost.
    const engine::RectTransform* rectTransform = nullptr;
    const engine::Animator* animator = nullptr;
    const engine::Selectable* selectable = nullptr;
    std::array<const engine::Graphic*, 4> graphics{};
    size_t graphicCount = 0;
    for (const auto& component : object.Components()) {
        const engine::Component* c = component.get();
        if (const auto* g = dynamic_cast<const engine::Graphic*>(c)) {
            // Graphics beyond the fourth on one object are not drawn; the fixed array spares an
            // allocation per object.
            if (graphicCount < graphics.size())
                graphics[graphicCount++] = g;
        } else if (const auto* s = dynamic_cast<const engine::Selectable*>(c)) {
            if (!selectable)
                selectable = s;
        } else if (const auto* r = dynamic_cast<const engine::RectTransform*>(c)) {
            rectTransform = r;
        } else if (const auto* a = dynamic_cast<const engine::Animator*>(c)) {
            animator = a;
        }
    }
    if (!rectTransform)
        return;
    const engine::ScreenRect rect = scaler.ToScreen(rectTransform->LayoutRectangle());
    const float opacity = animator && animator->IsActiveAndEnabled() ? animator->Opacity() : 1.0f;
    const float scale = scaler.Scale();
    // A selectable whose component is switched off still tints its graphic: the engine counts it as
    // disabled, and the player sees that it cannot be pressed.
    // The keyboard and pad focus shows as a ring around the widget, under it.
    if (selectable && selectable->Focused() && selectable->IsInteractable()) {
        const float ring = mLook.focusRing * scale;
        glm::vec4 color = mLook.focusColor;
        color.w *= opacity;
        // The radius grows by the ring's width too, which keeps the ring's corners parallel to the
        // widget's.
        out.AddSolid({rect.position - glm::vec2(ring), rect.size + glm::vec2(2.0f * ring)}, color,
                     (mLook.cornerRadius + mLook.focusRing) * scale);
    }
    // Carries the tint's alpha to the toggle mark, so the mark fades with its graphic. It stays 1
    // when the target graphic is not an enabled one on this object.
    float tintAlpha = 1.0f;
    for (size_t i = 0; i < graphicCount; ++i) {
        const engine::Graphic* graphic = graphics[i];
        if (!graphic->IsActiveAndEnabled())
            continue;
        glm::vec4 color = graphic->Color();
        const bool tinted = selectable && selectable->targetGraphic.Get() == graphic;
        if (tinted) {
            const glm::vec4 tint = TintFor(*selectable);
            color *= tint;
            tintAlpha = tint.w;
        }
        color.w *= opacity;
        if (const auto* image = dynamic_cast<const engine::Image*>(graphic)) {
            // Untinted images that reach the screen border, such as backdrops and edge bars, keep
            // square corners so nothing shows through there. Tinted ones are always rounded.
            const bool rounded = tinted || !TouchesScreenEdge(rect, mScreen);
            PaintImage(*image, rect, color, rounded ? mLook.cornerRadius * scale : 0.0f, out);
        } else if (const auto* text = dynamic_cast<const engine::Text*>(graphic)) {
            PaintText(*text, rect, color, scale, out);
        }
    }
    if (!selectable)
        return;
    // The slider gets no tintAlpha because it applies the tint to its handle itself.
    if (const auto* toggle = dynamic_cast<const engine::Toggle*>(selectable))
        PaintToggle(*toggle, rect, opacity * tintAlpha, scale, out);
    else if (const auto* slider = dynamic_cast<const engine::Slider*>(selectable))
        PaintSlider(*slider, rect, opacity, out);
}

void WidgetPainter::PaintImage(const engine::Image& image, const engine::ScreenRect& rect,
                               const glm::vec4& color, float radius, UiBatcher& out) {
    // Filled horizontally from the left: a progress bar.
    const float fill = image.FillAmount();
    if (fill <= 0.0f)
        return;
    engine::ScreenRect shown = rect;
    shown.size.x *= fill;
    if (const std::shared_ptr<engine::Texture2D>& sprite = image.Sprite()) {
        // Texture rows run from the top (v = 1) and are uploaded top row first.
        out.AddPicture(shown, sprite, {0.0f, 1.0f}, {fill, 0.0f}, color);
        return;
    }
    out.AddSolid(shown, color, radius);
}

// Lays the text out through the cache, then draws its shadow and the text over it. An invisible
// text returns before its entry is stamped, so Paint drops the entry and the text is laid out
// afresh when it shows again.
void WidgetPainter::PaintText(const engine::Text& text, const engine::ScreenRect& rect,
                              const glm::vec4& color, float scale, UiBatcher& out) {
    if (text.GetText().empty() || text.fontSize <= 0 || color.w <= 0.0f)
        return;
    TextSetting setting;
    setting.pixelSize = static_cast<float>(text.fontSize) * scale;
    setting.style = text.fontStyle;
    setting.alignment = text.alignment;
    // Best fit shrinks the text instead of wrapping it, and FittingSize measures unwrapped lines.
    setting.wrap = !text.bestFit;
    // Texts rarely change between frames: their glyphs are set again only when something that
    // places them does.
    CachedText& cached = mTexts[text.Id()];
    cached.frame = mFrame;
    // Colour is left out of the comparison because it is applied when the glyphs are drawn, so
    // fades reuse the layout.
    const bool same = cached.text == text.GetText() && cached.rect.position == rect.position &&
                      cached.rect.size == rect.size && cached.setting.pixelSize == setting.pixelSize &&
                      cached.setting.style == setting.style &&
                      cached.setting.alignment == setting.alignment && cached.setting.wrap == setting.wrap;
    if (!same) {
        cached.text = text.GetText();
        cached.rect = rect;
        // Keeps the requested size, not the fitted one; storing the fitted size would make a
        // shrunken text differ on the next frame and be laid out every time.
        cached.setting = setting;
        const std::u32string characters = DecodeUtf8(text.GetText());
        TextSetting placed = setting;
        if (text.bestFit)
            placed.pixelSize =
                FittingSize(mAtlas, characters,
                            glm::max(rect.size - 2.0f * mLook.fitMargin * scale, glm::vec2(1.0f)), setting);
        cached.glyphs.clear();
        LayOutText(mAtlas, characters, rect, placed, cached.glyphs);
        // Follows the fitted size, so the shadow moves closer as best fit shrinks the text.
        cached.shadowOffset = placed.pixelSize * mLook.textShadowOffset;
    }
    if (mLook.textShadow.w > 0.0f) {
        glm::vec4 shadow = mLook.textShadow;
        // Lets the shadow fade out together with its text.
        shadow.w *= color.w;
        Glyphs(cached.glyphs, {cached.shadowOffset, -cached.shadowOffset}, shadow, out);
    }
    Glyphs(cached.glyphs, {0.0f, 0.0f}, color, out);
}

void WidgetPainter::Glyphs(const std::vector<PlacedGlyph>& glyphs, glm::vec2 offset, const glm::vec4& color,
                           UiBatcher& out) {
    for (const PlacedGlyph& g : glyphs)
        out.AddGlyph({g.box.position + offset, g.box.size}, g.uvBottomLeft, g.uvTopRight, color);
}

void WidgetPainter::PaintToggle(const engine::Toggle& toggle, const engine::ScreenRect& rect, float opacity,
                                float scale, UiBatcher& out) {
    glm::vec4 color = toggle.IsOn() ? mLook.toggleOnMark : mLook.toggleOffWell;
    color.w *= opacity;
    // The mark for on fills the middle 50% of each side, the well for off 70%.
    const engine::ScreenRect inner = Inset(rect, toggle.IsOn() ? 0.25f : 0.15f);
    out.AddSolid(inner, color, mLook.cornerRadius * 0.5f * scale);
}

// The fill runs from the left edge to the value and the handle is centred on its end. In a 200 by
// 10 rectangle at 0.25 the fill is 50 wide and the handle an 18 pixel circle around x = 50. At 0
// the fill has no width and the batcher drops it.
void WidgetPainter::PaintSlider(const engine::Slider& slider, const engine::ScreenRect& rect, float opacity,
                                UiBatcher& out) {
    const float value = std::clamp(slider.NormalizedValue(), 0.0f, 1.0f);
    glm::vec4 fill = mLook.sliderFill;
    fill.w *= opacity;
    out.AddSolid({rect.position, {rect.size.x * value, rect.size.y}}, fill, rect.size.y * 0.5f);
    // A slider that cannot be moved shows its fill without a handle.
    if (!slider.Interactable())
        return;
    glm::vec4 handle = mLook.sliderHandle * TintFor(slider);
    handle.w *= opacity;
    const float side = rect.size.y * 1.8f;
    const glm::vec2 centre{rect.position.x + rect.size.x * value, rect.Center().y};
    out.AddSolid({centre - glm::vec2(side * 0.5f), {side, side}}, handle, side * 0.5f);
}

// Fades from the tint shown when the target last changed to the new target. With a fade of 0.1 s
// and frames of 0.02 s, progress rises by 0.2 per frame.
glm::vec4 WidgetPainter::TintFor(const engine::Selectable& selectable) {
    const glm::vec4 target = selectable.Tint();
    auto [it, added] = mTints.try_emplace(selectable.Id());
    TintState& state = it->second;
    if (added) {
        // A selectable seen for the first time starts at its target, without a fade.
        state.tint = state.from = state.to = target;
        // placeholder
        state.progress = 1.0f;
    } else if (state.frame != mFrame) {
        if (target != state.to) {
            // Starting from the tint on display avoids a jump when the target changes in the
            // middle of a fade.
            state.from = state.tint;
            state.to = target;
            state.progress = 0.0f;
        }
        const float fade = selectable.colors.fadeDuration;
        // A duration of zero or less goes straight to the target, which also avoids dividing by
        // zero.
        state.progress = fade > 0.0f ? std::min(1.0f, state.progress + mTintSeconds / fade) : 1.0f;
        state.tint = glm::mix(state.from, state.to, state.progress);
    }
    // A slider can ask twice in a frame, for its graphic and for its handle; the stamp makes the
    // second call return the same tint without advancing the fade again.
    state.frame = mFrame;
    return state.tint;
}

void WidgetPainter::PaintLine(const std::string& utf8, glm::vec2 topLeft, float pixelSize,
                              const glm::vec4& color, glm::vec2 framebufferSize, UiBatcher& out) {
    TextSetting setting;
    setting.pixelSize = pixelSize;
    setting.alignment = engine::TextAnchor::UpperLeft;
    setting.wrap = false;
    const float height = pixelSize * 1.25f;
    // Turns a position measured from the top into y-up coordinates: top 10 with size 16 in a 1080
    // high framebuffer gives a height of 20 and a bottom edge at 1050.
    const engine::ScreenRect rect{{topLeft.x, framebufferSize.y - topLeft.y - height},
                                  {framebufferSize.x, height}};
    // LayOutText appends, so glyphs of the previous line must go first.
    mGlyphs.clear();
    LayOutText(mAtlas, DecodeUtf8(utf8), rect, setting, mGlyphs);
    Glyphs(mGlyphs, {pixelSize * 0.06f, -pixelSize * 0.06f}, mLook.textShadow, out);
    Glyphs(mGlyphs, {0.0f, 0.0f}, color, out);
}

}  // namespace platform::interface
