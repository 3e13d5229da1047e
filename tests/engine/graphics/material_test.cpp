/*
 * Checks the shader registry and the materials built on it. Shaders are looked up by their full
 * name, and a material takes its defaults and its list of properties from its shader while holding
 * values of its own. The log tests set up a LogCapture before the failing call, so that its
 * message is caught.
 */
#include "engine/graphics/material.h"

#include <gtest/gtest.h>

#include "engine/graphics/render_texture.h"
#include "engine/graphics/shader_registry.h"
#include "engine/log/log.h"

using engine::Color;
using engine::Material;
using engine::Shader;
using engine::ShaderRegistry;

namespace {

TEST(ShaderRegistry, EngineShadersAreFoundByName) {
    struct Case {
        std::string_view name;
        bool brush;
    };
    for (const Case& c : {Case{"Standard", false}, Case{"Furrow/Ground", false},
                          Case{"Tolvane/Furrow/Furrow Brush", true}, Case{"Furrow/Repair Brush", true}}) {
        const Shader* shader = Shader::Find(c.name);
        // Stops the test here on a null shader, since the next lines read through the pointer.
        ASSERT_NE(shader, nullptr) << c.name;
        EXPECT_EQ(shader->Name(), c.name);
        EXPECT_EQ(shader->IsBrush(), c.brush) << c.name;
    }
    // Only the whole name matches; the last part of a registered path is not enough.
    EXPECT_EQ(Shader::Find("Furrow Brush"), nullptr);
    EXPECT_EQ(Shader::Find(""), nullptr);
}

TEST(ShaderRegistry, NamesAreUnique) {
    engine::LogCapture log;
    // A name that is already taken is refused with null and an error in the log. A new name
    // returns the registered shader, and Find gives back that same pointer.
    EXPECT_EQ(ShaderRegistry::Register(Shader("Standard", {}, {})), nullptr);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "already registered"));
    const Shader* added = ShaderRegistry::Register(Shader("Test/Unlit Extra", {}, {}));
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(Shader::Find("Test/Unlit Extra"), added);
}

TEST(Material, StartsFromTheShaderDefaults) {
    Material brush(Shader::Find(ShaderRegistry::kFurrowBrush));
    EXPECT_FLOAT_EQ(brush.GetFloat("_Opacity"), 1.0f);
    EXPECT_FLOAT_EQ(brush.GetFloat("_Height"), 0.5f);
    EXPECT_FLOAT_EQ(brush.GetFloat("_Rotation"), 0.0f);
    for (const char* name : {"_Opacity", "_Height", "_Rotation", "_Wetness"}) {
        EXPECT_TRUE(brush.HasProperty(name)) << name;
    }
    EXPECT_FALSE(brush.HasProperty("_DispTex"));
    // Reading a float that was neither declared nor set gives 0 and does not fail, so HasProperty
    // is the way to tell a missing property from one that is 0.
    EXPECT_FLOAT_EQ(brush.GetFloat("_Unknown"), 0.0f);

    Material ground(Shader::Find(ShaderRegistry::kGround));
    EXPECT_TRUE(ground.HasProperty("_DispTex"));
    // A declared texture property may still be empty, so a caller has to expect null even when
    // HasProperty is true.
    EXPECT_EQ(ground.GetTexture("_DispTex"), nullptr);
    EXPECT_EQ(ground.GetColor("_Color"), Color::White());
}

// Setting a value does not declare it: the material stores and returns it, but HasProperty answers
// from the shader's declarations. A material without a shader therefore has no properties.
TEST(Material, UndeclaredValuesAreKeptButNotProperties) {
    Material standard(Shader::Find(ShaderRegistry::kStandard));
    standard.SetFloat("_Rotation", 30.0f);
    EXPECT_FLOAT_EQ(standard.GetFloat("_Rotation"), 30.0f);
    EXPECT_FALSE(standard.HasProperty("_Rotation"));
    Material none(nullptr);
    EXPECT_FALSE(none.HasProperty("_Opacity"));
}

TEST(Material, CopiesAreIndependentAndShareTextures) {
    auto shared = Material::Create(ShaderRegistry::kGround);
    ASSERT_TRUE(shared);
    auto canvas = engine::RenderTexture::Create(4, 4);
    // The copy is made before any change, so the checks on shared below show that later writes to
    // own do not reach the material it came from.
    Material own = *shared;
    own.SetTexture("_DispTex", canvas);
    own.SetColor("_Color", Color(0.2f, 0.3f, 0.4f));
    EXPECT_EQ(shared->GetTexture("_DispTex"), nullptr);
    EXPECT_EQ(shared->GetColor("_Color"), Color::White());
    EXPECT_EQ(own.GetTexture("_DispTex"), canvas);
    Material copyOfOwn = own;
    // Copying a material copies the reference to the texture, not its texels, so both materials
    // point at one canvas.
    EXPECT_EQ(copyOfOwn.GetTexture("_DispTex").get(), canvas.get());
    EXPECT_EQ(copyOfOwn.GetShader(), shared->GetShader());
    // The test asks only that the version grows after a set, not by how much, so callers should
    // compare versions rather than count changes.
    const auto version = own.Version();
    own.SetFloat("_TrackDepth", 0.3f);
    EXPECT_GT(own.Version(), version);
}

TEST(Material, UnknownShaderNameIsLogged) {
    engine::LogCapture log;
    // An unknown name yields null instead of a material without a shader, and the log entry names
    // the shader that was asked for.
    EXPECT_EQ(Material::Create("No/Such Shader"), nullptr);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "No/Such Shader"));
}

}  // namespace
