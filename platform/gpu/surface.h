#pragma once

#include <memory>
#include <set>
#include <string>
#include <unordered_map>

#include <glm/glm.hpp>

namespace engine {
class Material;
class Texture;
}  // namespace engine

namespace platform::gpu {

/// Which program draws a material.
enum class SurfaceKind {
    Standard,     ///< "Standard", and every shader the renderer does not know (logged once)
    Ground,       ///< "Furrow/Ground"
    GroundDecal,  ///< "Furrow/Ground Decal"
    SoftGround,   ///< "Furrow/Soft Ground"
};

/// A material's values as the passes read them: looked up by name once per material change, so a
/// draw reads plain fields.
struct Surface {
    SurfaceKind kind = SurfaceKind::Standard;
    glm::vec4 colour{1.0f};                    ///< "_Color"
    std::shared_ptr<engine::Texture> mainTex;  ///< "_MainTex"; null when the shader has none
    std::shared_ptr<engine::Texture> dispTex;  ///< "_DispTex"; null when the shader has none
    /// Texels of the displacement texture set on the material (0 × 0 when none is set).
    glm::ivec2 dispSize{0};
    float trackDepth = 0.0f;      ///< "_TrackDepth"
    float trackDarkening = 0.0f;  ///< "_TrackDarkening", clamped to [0, 1]
    float wetness = 0.0f;         ///< "_Wetness", clamped to [0, 1]
    /// "_DetailFlat", "_DetailSlope", "_DetailHigh": the ground's detail textures (all three or none).
    std::shared_ptr<engine::Texture> detail[3];
    glm::vec3 slopeColour{1.0f};  ///< "_SlopeColor"
    glm::vec3 highColour{1.0f};   ///< "_HighColor"
    float highFrom = 0.0f;        ///< "_HighFrom", world metres
    float highBand = 0.0f;        ///< "_HighBand", metres; 0: no high ground
    bool transparent = false;     ///< "_Color"'s alpha below 1
};

/// The surfaces of the materials drawn, each resolved when first seen and again only when its
/// material's version moves. Entries of materials that are gone are dropped at the next Begin.
class SurfaceCache {
public:
    /// Starts a frame: forgets the materials that no longer exist. Surfaces handed out before stay
    /// valid until the next Begin.
    void Begin();
    /// The material's surface; null for a material without a shader (it draws nothing).
    const Surface* Resolve(const std::shared_ptr<engine::Material>& material);
    int Size() const { return static_cast<int>(mEntries.size()); }

private:
    struct Entry {
        std::weak_ptr<engine::Material> owner;
        std::uint64_t version = 0;
        Surface surface;
    };
    void Fill(const engine::Material& material, Surface& surface);

    std::unordered_map<const engine::Material*, Entry> mEntries;
    std::set<std::string> mLoggedShaders;
};

}  // namespace platform::gpu
