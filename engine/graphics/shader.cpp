/*
 * Holds a shader's description, unchanged by its own methods, and searches it linearly; look-up of
 * a shader by name goes to ShaderRegistry.
 */
#include "engine/graphics/shader.h"

#include <algorithm>

#include "engine/graphics/shader_registry.h"

namespace engine {

Shader::Shader(std::string name, std::vector<ShaderProperty> properties, std::vector<ShaderPass> passes)
    : mName(std::move(name)), mProperties(std::move(properties)), mPasses(std::move(passes)) {}

const Shader* Shader::Find(std::string_view name) {
    return ShaderRegistry::Find(name);
}

const ShaderProperty* Shader::FindProperty(std::string_view name) const {
    // If two properties share a name, the first declared is found.
    for (const auto& p : mProperties) {
        if (p.name == name) {
            return &p;
        }
    }
    return nullptr;
}

bool Shader::IsBrush() const {
    return std::any_of(mPasses.begin(), mPasses.end(), [](const ShaderPass& p) { return p.drawIntoCanvas; });
}

}  // namespace engine
