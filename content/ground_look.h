#pragma once

#include <string>

#include <glm/glm.hpp>

namespace engine {
class Material;
}

namespace content {

/// How a scene's firm ground looks: a detail texture (content/textures/ground/, written by
/// tools/make_ground_textures.py) for the flat ground, one for slopes and one for high ground,
/// each with its tint.
struct GroundLook {
    std::string flat = "dirt";
    std::string slope = "rock";
    std::string high = "dirt";
    glm::vec3 flatColour{0.55f, 0.47f, 0.36f};
    glm::vec3 slopeColour{0.5f, 0.48f, 0.45f};
    glm::vec3 highColour{0.5f, 0.48f, 0.45f};
    /// World height where the high ground begins; highBand 0 means the scene has none.
    float highFrom = 0.0f;
    float highBand = 0.0f;
};

/// The look of the scene of that name (a level file's "name"), its flat ground in `flatColour`
/// (the level file's terrain colour); an unknown scene gets dirt and rock.
GroundLook GroundLookOf(const std::string& sceneName, const glm::vec3& flatColour);

/// Sets a "Furrow/Ground" material's colour, detail textures and tints. A texture that cannot be
/// read is logged (once) and the material keeps its plain colour.
void DressGround(engine::Material& material, const GroundLook& look);

}  // namespace content
