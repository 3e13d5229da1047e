/*
 * Picks the colours and detail textures of a scene's firm ground by its name and writes them into
 * a material. GroundLookOf copies the matching row of a constant table over a default look, and
 * DressGround later loads the textures that look names and sets the shader's properties. The look
 * is a plain value between the two steps, so a caller can adjust it before applying it.
 */
#include "content/ground_look.h"

#include <array>
#include <memory>

#include "content/track_content.h"
#include "engine/graphics/color.h"
#include "engine/graphics/material.h"
#include "engine/graphics/texture2d.h"

namespace content {
namespace {

// One table row. The rows are filled by position, so reordering fields of the same type, such as
// slope and high, would still compile and swap their meaning. The flat colour is absent because
// the caller supplies it.
struct SceneGround {
    const char* scene;
    const char* flat;
    const char* slope;
    const char* high;
    glm::vec3 slopeColour;
    glm::vec3 highColour;
    float highFrom;
    float highBand;
};

// Slopes show the scene's bare stone or earth; only the mountains, the canyon's plateau and the
// volcanoes' upper cones change with height.
constexpr std::array<SceneGround, 10> kScenes{{
    {"Quarry", "gravel", "rock", "gravel", {0.56f, 0.54f, 0.5f}, {0.6f, 0.58f, 0.54f}, 0.0f, 0.0f},
    {"Forest Trail", "grass", "dirt", "grass", {0.4f, 0.32f, 0.22f}, {0.3f, 0.36f, 0.2f}, 0.0f, 0.0f},
    {"Riverbed", "gravel", "dirt", "grass", {0.45f, 0.38f, 0.28f}, {0.36f, 0.42f, 0.22f}, 10.0f, 3.0f},
    {"Dunes", "sand", "sand", "sand", {0.78f, 0.64f, 0.42f}, {0.86f, 0.74f, 0.5f}, 0.0f, 0.0f},
    {"Mountain Pass", "dirt", "rock", "snow", {0.5f, 0.5f, 0.5f}, {0.95f, 0.96f, 1.0f}, 68.0f, 6.0f},
    {"Swamp", "grass", "dirt", "grass", {0.3f, 0.25f, 0.18f}, {0.28f, 0.32f, 0.2f}, 0.0f, 0.0f},
    {"Canyon", "sand", "rock", "dirt", {0.62f, 0.36f, 0.22f}, {0.66f, 0.45f, 0.3f}, 30.0f, 4.0f},
    {"Farmland", "grass", "dirt", "grass", {0.45f, 0.36f, 0.25f}, {0.46f, 0.52f, 0.26f}, 0.0f, 0.0f},
    {"Snowfield", "snow", "rock", "snow", {0.5f, 0.5f, 0.52f}, {0.9f, 0.92f, 0.95f}, 0.0f, 0.0f},
    {"Volcanic Plateau", "gravel", "rock", "dirt", {0.3f, 0.27f, 0.26f}, {0.4f, 0.3f, 0.25f}, 50.0f, 5.0f},
}};

// Turns a kind from the table into a picture path: "sand" becomes "ground/sand.png".
std::shared_ptr<engine::Texture2D> DetailTexture(const std::string& kind) {
    return LoadContentTexture("ground/" + kind + ".png");
}

}  // namespace

GroundLook GroundLookOf(const std::string& sceneName, const glm::vec3& flatColour) {
    GroundLook look;
    look.flatColour = flatColour;
    // The match is exact, including case and spaces. Names in the table are distinct, so at most
    // one row applies; with none, the look keeps its defaults and the given flat colour.
    for (const SceneGround& scene : kScenes) {
        if (sceneName == scene.scene) {
            look.flat = scene.flat;
            look.slope = scene.slope;
            look.high = scene.high;
            look.slopeColour = scene.slopeColour;
            look.highColour = scene.highColour;
            look.highFrom = scene.highFrom;
            look.highBand = scene.highBand;
        }
    }
    return look;
}

void DressGround(engine::Material& material, const GroundLook& look) {
    // Set before the textures are loaded, so the ground has its level colour even when the
    // function returns early.
    material.SetColor("_Color", engine::Color(look.flatColour.x, look.flatColour.y, look.flatColour.z));
    const std::shared_ptr<engine::Texture2D> flat = DetailTexture(look.flat);
    const std::shared_ptr<engine::Texture2D> slope = DetailTexture(look.slope);
    const std::shared_ptr<engine::Texture2D> high = DetailTexture(look.high);
    // All three or none: a single missing texture leaves the detail textures, tints and height
    // values of the material untouched, so it is never half dressed.
    if (!flat || !slope || !high) {
        return;
    }
    material.SetTexture("_DetailFlat", flat);
    material.SetTexture("_DetailSlope", slope);
    material.SetTexture("_DetailHigh", high);
    material.SetColor("_SlopeColor",
                      engine::Color(look.slopeColour.x, look.slopeColour.y, look.slopeColour.z));
    material.SetColor("_HighColor", engine::Color(look.highColour.x, look.highColour.y, look.highColour.z));
    material.SetFloat("_HighFrom", look.highFrom);
    material.SetFloat("_HighBand", look.highBand);
}

}  // namespace content
