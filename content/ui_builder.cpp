/*
 * Makes a screen's widgets in one scene by layering: a rectangle comes first, an image or text is
 * added to it, and buttons, toggles and sliders are built on an image. Each helper returns the
 * component it added last to the widget's object, so the caller can adjust it afterwards. Buttons
 * and toggles made by one builder share a single click sound, created on first need. The builder
 * holds only a reference to the scene, which must outlive it.
 */
#include "content/ui_builder.h"

#include <algorithm>
#include <cmath>

#include "content/sound_clips.h"
#include "engine/audio/audio_source.h"
#include "engine/ui/rect_transform.h"

namespace content {

namespace {
constexpr glm::vec4 kButtonColor{0.93f, 0.55f, 0.12f, 1.0f};
constexpr glm::vec4 kLabelColor{1.0f, 1.0f, 1.0f, 1.0f};

// A label's line fills about 60% of its rectangle's height, up to a size that stays readable
// beside the others; titles and the countdown set their own.
int LabelFontSize(float height) {
    // A height of 40 gives 24; heights of 20 or less stay at 12, and heights of 50 or more at 30.
    return std::clamp(static_cast<int>(std::lround(height * 0.6f)), 12, 30);
}
}  // namespace

engine::GameObject* UiBuilder::Rect(const std::string& name, engine::GameObject* parent, glm::vec2 position,
                                    glm::vec2 size) {
    engine::GameObject* o = mScene.CreateObject(name, parent);
    auto* rect = o->AddComponent<engine::RectTransform>();
    rect->anchoredPosition = position;
    rect->size = size;
    return o;
}

engine::Image* UiBuilder::Panel(const std::string& name, engine::GameObject* parent, glm::vec2 position,
                                glm::vec2 size, glm::vec4 color, bool catchesPointer) {
    auto* image = Rect(name, parent, position, size)->AddComponent<engine::Image>();
    image->SetColor(color);
    // An image that catches the pointer can keep it from widgets lying behind it, hence the choice
    // for backgrounds.
    image->raycastTarget = catchesPointer;
    return image;
}

engine::Text* UiBuilder::Label(const std::string& name, engine::GameObject* parent, glm::vec2 position,
                               glm::vec2 size, const std::string& text) {
    auto* label = Rect(name, parent, position, size)->AddComponent<engine::Text>();
    label->SetText(text);
    label->SetColor(kLabelColor);
    label->fontSize = LabelFontSize(size.y);
    return label;
}

engine::Button* UiBuilder::MakeButton(const std::string& name, engine::GameObject* parent, glm::vec2 position,
                                      glm::vec2 size, const std::string& label,
                                      std::function<void()> action) {
    engine::Image* image = Panel(name, parent, position, size, kButtonColor);
    auto* button = image->GetGameObject()->AddComponent<engine::Button>();
    button->targetGraphic = image;
    button->clickSound = ClickSound();
    // The pointer over a button lights it up and a press darkens it plainly, so a player sees the
    // button answer before the click lands.
    button->colors.highlightedColor = {1.25f, 1.25f, 1.2f, 1.0f};
    button->colors.pressedColor = {0.6f, 0.6f, 0.6f, 1.0f};
    // The label is a child with the button's full size at offset 0, so centring the text in it
    // centres it on the button.
    engine::Text* text = Label(name + "Label", image->GetGameObject(), {0, 0}, size, label);
    text->alignment = engine::TextAnchor::MiddleCenter;
    text->fontStyle = engine::FontStyle::Bold;
    // Buttons cap lower than plain labels: a height of 50 gives 30, cut to 26, while a height of
    // 40 keeps its 24.
    text->fontSize = std::min(text->fontSize, 26);
    text->bestFit = true;
    // An empty std::function is not registered, because calling it on a click would throw
    // std::bad_function_call.
    if (action)
        button->onClick.AddListener(std::move(action));
    return button;
}

engine::Toggle* UiBuilder::MakeToggle(const std::string& name, engine::GameObject* parent, glm::vec2 position,
                                      const std::string& label, bool on) {
    const glm::vec2 box{40, 40};
    engine::Image* image = Panel(name, parent, position, box, kButtonColor);
    auto* toggle = image->GetGameObject()->AddComponent<engine::Toggle>();
    toggle->targetGraphic = image;
    toggle->clickSound = ClickSound();
    // Set silently, so showing the starting state does not count as a change made by the player.
    toggle->SetIsOnWithoutNotify(on);
    // Starts 10 pixels right of the box, outside its rectangle. The whole toggle therefore spans
    // 40 + 10 + 220 = 270 pixels, which a layout must leave free.
    Label(name + "Label", image->GetGameObject(), {box.x + 10, 0}, {220, box.y}, label);
    return toggle;
}

engine::AudioSource* UiBuilder::ClickSound() {
    // The pointer is kept per builder, so a second builder on the same scene makes a sound object
    // of its own.
    if (!mClickSound) {
        // Created without a parent, so it does not depend on any one panel or button.
        mClickSound = mScene.CreateObject("ClickSound")->AddComponent<engine::AudioSource>();
        // Otherwise the click would be heard once as the scene starts.
        mClickSound->playOnAwake = false;
        mClickSound->SetClip(SoundClip(sounds::kClick));
    }
    return mClickSound;
}

engine::Slider* UiBuilder::MakeSlider(const std::string& name, engine::GameObject* parent, glm::vec2 position,
                                      glm::vec2 size, float minValue, float maxValue, float value) {
    engine::Image* image = Panel(name, parent, position, size, {0.2f, 0.2f, 0.2f, 1.0f});
    auto* slider = image->GetGameObject()->AddComponent<engine::Slider>();
    slider->targetGraphic = image;
    // The range goes in before the value, so the value is set against this slider's own limits.
    slider->SetRange(minValue, maxValue);
    slider->SetValueWithoutNotify(value);
    return slider;
}

}  // namespace content
