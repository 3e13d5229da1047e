#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/graphics/shader_pass.h"
#include "engine/graphics/shader_property.h"

namespace engine {

/// A shader: a name, the properties its materials carry, and its passes. Shaders are made once
/// and registered (ShaderRegistry); materials and callers hold plain pointers to them.
class Shader {
public:
    Shader(std::string name, std::vector<ShaderProperty> properties, std::vector<ShaderPass> passes);

    /// The registered shader of that name, or null (nothing is logged: the caller names what
    /// it looked for).
    static const Shader* Find(std::string_view name);

    const std::string& Name() const { return mName; }
    const std::vector<ShaderProperty>& Properties() const { return mProperties; }
    /// The declared property of that name, or null.
    const ShaderProperty* FindProperty(std::string_view name) const;
    const std::vector<ShaderPass>& Passes() const { return mPasses; }
    /// True when some pass draws into a canvas: the shader can serve as a brush.
    bool IsBrush() const;

private:
    std::string mName;
    std::vector<ShaderProperty> mProperties;
    std::vector<ShaderPass> mPasses;
};

}  // namespace engine
