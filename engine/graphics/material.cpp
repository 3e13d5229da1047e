/*
 * Keeps a shader's property values in one map per type, filled with the declared defaults at
 * construction and overwritten by the setters. Getters fall back to a fixed value for unknown
 * names, and each setter raises the version, even when it stores the value already there.
 */
#include "engine/graphics/material.h"

#include "engine/log/log.h"

namespace engine {
namespace {

// Looks the name up as a string_view, which the maps' std::less<> allows, so overwriting an entry
// builds no std::string; just a new name does.
template <class Map, class Value>
void Put(Map& map, std::string_view name, Value value) {
    auto it = map.find(name);
    if (it == map.end()) {
        map.emplace(std::string(name), std::move(value));
    } else {
        it->second = std::move(value);
    }
}

}  // namespace

Material::Material(const Shader* shader) : mShader(shader) {
    if (shader == nullptr) {
        return;
    }
    mName = shader->Name();
    for (const ShaderProperty& p : shader->Properties()) {
        switch (p.type) {
            case ShaderPropertyType::Float:
                mFloats.emplace(p.name, p.defaultFloat);
                break;
            case ShaderPropertyType::Color:
                mColors.emplace(p.name, p.defaultColor);
                break;
            case ShaderPropertyType::Texture:
                // A declared texture starts as a null entry, so GetTexture gives null for it just
                // as for an undeclared name.
                mTextures.emplace(p.name, nullptr);
                break;
        }
    }
}

std::shared_ptr<Material> Material::Create(std::string_view shaderName) {
    // The material keeps this raw pointer without owning it, so the shader has to outlive the
    // material.
    const Shader* shader = Shader::Find(shaderName);
    if (shader == nullptr) {
        Log::Error("Material: no shader named \"" + std::string(shaderName) + "\"");
        return nullptr;
    }
    return std::make_shared<Material>(shader);
}

bool Material::HasProperty(std::string_view name) const {
    return mShader != nullptr && mShader->FindProperty(name) != nullptr;
}

float Material::GetFloat(std::string_view name) const {
    auto it = mFloats.find(name);
    return it == mFloats.end() ? 0.0f : it->second;
}

void Material::SetFloat(std::string_view name, float value) {
    Put(mFloats, name, value);
    ++mVersion;
}

Color Material::GetColor(std::string_view name) const {
    auto it = mColors.find(name);
    return it == mColors.end() ? Color::White() : it->second;
}

void Material::SetColor(std::string_view name, const Color& value) {
    Put(mColors, name, value);
    ++mVersion;
}

std::shared_ptr<Texture> Material::GetTexture(std::string_view name) const {
    auto it = mTextures.find(name);
    return it == mTextures.end() ? nullptr : it->second;
}

void Material::SetTexture(std::string_view name, std::shared_ptr<Texture> texture) {
    Put(mTextures, name, std::move(texture));
    ++mVersion;
}

}  // namespace engine
