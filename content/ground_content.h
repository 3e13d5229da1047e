#pragma once

#include <functional>
#include <memory>

#include <glm/glm.hpp>

namespace engine {
class GameObject;
class Mesh;
class Scene;
class Texture2D;
}  // namespace engine

namespace content {

/// A vertex-mode patch of soft ground (mud, sand) that wheels and bodies press ruts into and that
/// slowly repairs itself.
struct SoftGroundPatchSettings {
    /// Object name in the scene.
    const char* name = "SoftGroundPatch";
    /// Extent along world x and z.
    float width = 14.0f;
    float length = 14.0f;
    /// Vertices per side; below 129 counts as 129 so that ruts stay finer than a wheel.
    int resolution = 129;
    /// Physics layer of the patch (the track emitters' rays choose surfaces by layer).
    int layer = 0;
    /// Offset of a pressed vertex, mesh-local: how deep a rut goes.
    glm::vec3 rutOffset{0.0f, -0.12f, 0.0f};
    /// Horizontal radius of a contact's rut.
    float rutRadius = 0.3f;
    /// Ruts ease in rather than snapping.
    bool easeIn = true;
    float easeSpeed = 12.0f;
    /// Repair rate per second toward the flat shape.
    float repairSpeed = 0.08f;
    /// Press ruts on a worker thread of the patch's own.
    bool worker = false;
    /// Colour of the patch's material.
    glm::vec3 colour{0.36f, 0.27f, 0.18f};
    /// How wet the ground reads: 1 for mud (its ruts glisten), low for sand and snow.
    float wetness = 1.0f;
    /// World height of the ground under (x, z): when set, the patch's surface follows it, `lift`
    /// above it; unset, the surface is flat at the centre's height.
    std::function<float(float x, float z)> groundHeight;
    float lift = 0.0f;
};

/// Adds a soft-ground patch centred on `centre` (its surface at centre.y): a generated plane of at
/// least 129 × 129 vertices with a mesh collider, drawn as "Furrow/Soft Ground", and a vertex-mode
/// deformable surface with repair on. The plane's mesh is built when the patch first wakes (see
/// SoftGroundShape): a patch that never wakes costs no mesh. Returns the patch's object.
engine::GameObject* AddSoftGroundPatch(engine::Scene& scene, const glm::vec3& centre,
                                       const SoftGroundPatchSettings& settings = {});

/// Records every vertex's present height as its height at rest (the vertex colour's alpha, which
/// "Furrow/Soft Ground" reads to shade a rut by its depth). Call it after shaping a patch's mesh.
void MarkSoftGroundRest(engine::Mesh& mesh);

/// Texture-mode main ground: tracks are stamped into a canvas that repairs itself toward a clean
/// picture.
struct MainGroundSettings {
    /// Canvas side: a _frw_CanvasQuality value (3 = 1024 pixels).
    int canvasQuality = 3;
    /// Seconds between two repair draws.
    float repairInterval = 0.1f;
    /// Fraction of the way to the clean picture each repair draw moves the canvas.
    float repairStep = 0.02f;
    /// Side of the generated clean picture (it is stretched over the canvas).
    int pictureSide = 256;
    /// Seed of the picture's faint old marks.
    unsigned seed = 7;
    /// Colour of the ground ("_Color").
    glm::vec3 colour{0.55f, 0.47f, 0.36f};
};

/// The clean picture of the main ground's canvas: unmarked ground with a few faint, wide patches
/// of old wear, so that the repaired ground is not uniform. Deterministic for a seed.
std::shared_ptr<engine::Texture2D> MakeCleanGroundPicture(int side, unsigned seed);

/// Turns a ground object that has a mesh holder with its mesh into texture-mode deformable ground:
/// gives its renderer the ground material (adding a renderer when it has none), adds the surface
/// with canvas repair on and the clean picture as starting and repair picture, and a mesh
/// collider. Call it while building the scene, before the scene runs.
void MakeMainGround(engine::GameObject& ground, const MainGroundSettings& settings = {});

/// Makes a flat square ground object of that side centred on `centre` and turns it into
/// texture-mode main ground. Returns its object.
engine::GameObject* AddMainGround(engine::Scene& scene, const glm::vec3& centre, float side,
                                  const MainGroundSettings& settings = {});

}  // namespace content
