#pragma once

#include <functional>
#include <string>

#include <glm/glm.hpp>

#include "engine/scene/scene.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"

namespace engine {
class AudioSource;
}

namespace content {

/// Small helpers that make the widgets of a screen. Positions are the bottom-left corner relative
/// to the parent's rectangle, in pixels.
class UiBuilder {
public:
    explicit UiBuilder(engine::Scene& scene) : mScene(scene) {}

    /// An object with only a rectangle (a group or a panel without a background).
    engine::GameObject* Rect(const std::string& name, engine::GameObject* parent, glm::vec2 position,
                             glm::vec2 size);
    /// A rectangle with an image; backgrounds pass catchesPointer = false.
    engine::Image* Panel(const std::string& name, engine::GameObject* parent, glm::vec2 position,
                         glm::vec2 size, glm::vec4 color, bool catchesPointer = true);
    engine::Text* Label(const std::string& name, engine::GameObject* parent, glm::vec2 position,
                        glm::vec2 size, const std::string& text);
    /// A button with an image and a centred label; onClick gets the action when given.
    engine::Button* MakeButton(const std::string& name, engine::GameObject* parent, glm::vec2 position,
                               glm::vec2 size, const std::string& label, std::function<void()> action = {});
    engine::Toggle* MakeToggle(const std::string& name, engine::GameObject* parent, glm::vec2 position,
                               const std::string& label, bool on);
    engine::Slider* MakeSlider(const std::string& name, engine::GameObject* parent, glm::vec2 position,
                               glm::vec2 size, float minValue, float maxValue, float value);

private:
    /// The scene's click sound, made with the first button or toggle.
    engine::AudioSource* ClickSound();

    engine::Scene& mScene;
    engine::AudioSource* mClickSound = nullptr;
};

}  // namespace content
