#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/graphics/color.h"
#include "engine/graphics/shader.h"
#include "engine/graphics/texture.h"

namespace engine {

/// A shader and the values of its properties: named floats, colours and textures. A material
/// is a value: copying it makes an independent instance (a renderer's own material is a copy of
/// the shared one), while the textures it holds stay shared.
class Material {
public:
    /// Starts from the shader's declared defaults. A null shader gives a material that has no
    /// properties and draws nothing.
    explicit Material(const Shader* shader);
    /// A material of the named shader; null, with an error in the log, when no shader has it.
    static std::shared_ptr<Material> Create(std::string_view shaderName);

    const Shader* GetShader() const { return mShader; }
    const std::string& Name() const { return mName; }
    void SetName(std::string name) { mName = std::move(name); }

    /// True when the shader declares a property of that name (values set on undeclared names are
    /// kept but do not count).
    bool HasProperty(std::string_view name) const;

    /// The value set, else the shader's default, else 0.
    float GetFloat(std::string_view name) const;
    void SetFloat(std::string_view name, float value);
    /// The value set, else the shader's default, else white.
    Color GetColor(std::string_view name) const;
    void SetColor(std::string_view name, const Color& value);
    /// The texture set, else null.
    std::shared_ptr<Texture> GetTexture(std::string_view name) const;
    void SetTexture(std::string_view name, std::shared_ptr<Texture> texture);

    /// Grows at every property change; the renderer re-reads the material when it moves.
    std::uint64_t Version() const { return mVersion; }

private:
    const Shader* mShader;
    std::string mName;
    std::map<std::string, float, std::less<>> mFloats;
    std::map<std::string, Color, std::less<>> mColors;
    std::map<std::string, std::shared_ptr<Texture>, std::less<>> mTextures;
    std::uint64_t mVersion = 0;
};

}  // namespace engine
