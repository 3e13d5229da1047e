#pragma once

#include <string>

#include "engine/graphics/color.h"

namespace engine {

enum class ShaderPropertyType { Float, Color, Texture };

/// A property a shader declares, with the value a new material starts from.
struct ShaderProperty {
    std::string name;
    ShaderPropertyType type = ShaderPropertyType::Float;
    float defaultFloat = 0.0f;
    Color defaultColor = Color::White();
};

}  // namespace engine
