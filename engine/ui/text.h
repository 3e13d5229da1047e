#pragma once

#include <string>

#include <glm/glm.hpp>

#include "engine/scene/component.h"

namespace engine {

/// A text widget.
class Text : public Behaviour {
public:
    const std::string& GetText() const { return mText; }
    void SetText(std::string text) { mText = std::move(text); }
    glm::vec4 Color() const { return mColor; }
    void SetColor(const glm::vec4& color) { mColor = color; }

private:
    std::string mText;
    glm::vec4 mColor{1.0f};
};

}  // namespace engine
