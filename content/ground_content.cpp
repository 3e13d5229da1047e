/*
 * Builds ground that takes tracks in two ways: patches whose vertices are pushed down, and main
 * ground whose marks go into a canvas. Both start from a plane object and end by adding a surface
 * component, with the material and settings put in place between. The canvas kind also needs a
 * clean picture, mixed from two layers of seeded noise and kept between calls, which serves both
 * as its starting state and as the target of its repair. Mesh and renderer have to exist before
 * the material is assigned.
 */
#include "content/ground_content.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "content/soft_ground_shape.h"
#include "engine/graphics/color.h"
#include "engine/graphics/material.h"
#include "engine/graphics/mesh.h"
#include "engine/graphics/mesh_filter.h"
#include "engine/graphics/mesh_renderer.h"
#include "engine/graphics/shader_registry.h"
#include "engine/graphics/texture2d.h"
#include "engine/log/log.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "game/ground/furrow_object.h"
#include "game/ground/furrow_procedural_plane.h"

namespace content {
namespace {

// At the default 14 m side, 129 vertices make 128 steps of about 0.11 m, so a rut of radius 0.3 m
// spans several vertices.
constexpr int kMinimumPatchResolution = 129;

/// A plane object with the plane component, its mesh holder and renderer (the plane's first
/// GenerateMesh adds them); its mesh comes with the plane's next GenerateMesh.
engine::GameObject* AddPlaneHolder(engine::Scene& scene, const char* name, const glm::vec3& centre,
                                   float width, float length, int resolution) {
    engine::GameObject* object = scene.CreateObject(name);
    object->GetTransform()->SetPosition(centre);
    auto* plane = object->AddComponent<game::Furrow_ProceduralPlane>();
    plane->Plane_width = width;
    plane->Plane_length = length;
    plane->Plane_resX = resolution;
    plane->GenerateMesh();
    return object;
}

/// Smooth value noise in 0..1 over a square grid of `cells` cells per side, wrapping at the edges.
class ValueNoise {
public:
    // The values are drawn from the caller's generator, cells * cells of them, so the generator's
    // state on entry decides the noise and moves on for whoever draws next.
    ValueNoise(int cells, std::mt19937& random) : mCells(cells), mValues(static_cast<size_t>(cells * cells)) {
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        for (float& v : mValues) {
            v = unit(random);
        }
    }
    /// x and y in 0..1.
    float At(float x, float y) const {
        // Blends the four grid values around the point, first along x, then along y. With 4 cells,
        // x = 0.9 gives fx = 3.6: columns 3 and 4, where 4 wraps to 0, and a weight of Smooth(0.6)
        // = 0.648.
        const float fx = x * mCells;
        const float fy = y * mCells;
        const int x0 = static_cast<int>(std::floor(fx));
        const int y0 = static_cast<int>(std::floor(fy));
        const float tx = Smooth(fx - x0);
        const float ty = Smooth(fy - y0);
        const float top = std::lerp(Value(x0, y0), Value(x0 + 1, y0), tx);
        const float bottom = std::lerp(Value(x0, y0 + 1), Value(x0 + 1, y0 + 1), tx);
        return std::lerp(top, bottom, ty);
    }

private:
    // The slope is zero at t = 0 and t = 1, so neighbouring cells meet without a visible crease.
    static float Smooth(float t) { return t * t * (3.0f - 2.0f * t); }
    float Value(int x, int y) const {
        // C++ keeps the sign of the dividend in %, so the second step brings negatives back into
        // range: with 4 cells, -1 becomes 3, and 4 becomes 0.
        const int wx = ((x % mCells) + mCells) % mCells;
        const int wy = ((y % mCells) + mCells) % mCells;
        return mValues[static_cast<size_t>(wy * mCells + wx)];
    }
    int mCells;
    std::vector<float> mValues;
};

/// The clean picture of that side and seed, made once: every level's ground starts from it and
/// repairs toward it, and nothing draws into it.
std::shared_ptr<engine::Texture2D> CleanGroundPicture(int side, unsigned seed) {
    struct Kept {
        int side = 0;
        unsigned seed = 0;
        std::shared_ptr<engine::Texture2D> picture;
    };
    // One entry is kept, until the program ends. Another side or seed replaces it, while grounds
    // that share the old picture keep it alive. A null picture does not count as kept, so the next
    // call tries again.
    static Kept kept;
    if (!kept.picture || kept.side != side || kept.seed != seed) {
        kept = {side, seed, MakeCleanGroundPicture(side, seed)};
    }
    return kept.picture;
}

}  // namespace

engine::GameObject* AddSoftGroundPatch(engine::Scene& scene, const glm::vec3& centre,
                                       const SoftGroundPatchSettings& settings) {
    const int resolution = std::max(settings.resolution, kMinimumPatchResolution);
    engine::GameObject* patch =
        AddPlaneHolder(scene, settings.name, centre, settings.width, settings.length, resolution);
    patch->SetLayer(settings.layer);
    if (auto* renderer = patch->GetComponent<engine::MeshRenderer>()) {
        std::shared_ptr<engine::Material> material =
            engine::Material::Create(engine::ShaderRegistry::kSoftGround);
        if (material) {
            // The shader gets the rut's depth as a positive length: the default offset (0, -0.12,
            // 0) gives 0.12.
            material->SetFloat("_TrackDepth", glm::length(settings.rutOffset));
            material->SetFloat("_Wetness", settings.wetness);
            renderer->SetSharedMaterial(std::move(material));
        }
        // Outside the check above on purpose of its effect: when no soft ground material could be
        // made, the colour still goes to whatever material the renderer already has.
        if (renderer->SharedMaterial()) {
            renderer->SharedMaterial()->SetColor(
                "_Color", engine::Color(settings.colour.x, settings.colour.y, settings.colour.z));
        }
    }
    // Before the surface: it copies the plane when it wakes.
    auto* shape = patch->AddComponent<SoftGroundShape>();
    shape->centre = centre;
    shape->groundHeight = settings.groundHeight;
    shape->lift = settings.lift;

    auto* surface = patch->AddComponent<game::Furrow_Object>();
    // False selects pressing the mesh's vertices; MakeMainGround sets it true to draw into a
    // canvas instead.
    surface->frw_UseShaderType = false;
    surface->frw_Direction = settings.rutOffset;
    surface->frwRadius = settings.rutRadius;
    surface->frw_CustomInteractionSpeed = settings.easeIn;
    surface->frw_InteractionSpeed = settings.easeSpeed;
    surface->frw_RepairSurface = true;
    surface->frw_RepairSpeed = settings.repairSpeed;
    surface->frw_MultithreadingSupported = settings.worker;
    surface->frw_Collider_GenerateMeshCollider = true;
    return patch;
}

// Replaces the mesh's colours with white and puts the local height in alpha. A vertex at rest at
// 0.20 and later pressed to 0.08 can then be read as 0.12 deep. Calling this on a mesh that
// already has ruts would record the ruts as the rest shape.
void MarkSoftGroundRest(engine::Mesh& mesh) {
    const std::vector<glm::vec3>& vertices = mesh.Vertices();
    std::vector<glm::vec4> colours(vertices.size());
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        colours[i] = {1.0f, 1.0f, 1.0f, vertices[i].y};
    }
    mesh.SetColours(std::move(colours));
}

std::shared_ptr<engine::Texture2D> MakeCleanGroundPicture(int side, unsigned seed) {
    std::shared_ptr<engine::Texture2D> picture = engine::Texture2D::Create(side, side);
    if (!picture) {
        return nullptr;
    }
    // One generator feeds both layers, broad first. Swapping the two lines, or drawing anything
    // between them, changes the picture for the same seed.
    std::mt19937 random(seed);
    const ValueNoise broad(4, random);
    const ValueNoise fine(16, random);
    // Old wear darkens a little and counts as slightly covered; depth and wetness stay clean, so
    // fresh tracks always stand out from it.
    constexpr float kMaxWear = 0.12f;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            // Samples at pixel centres, so u and v stay inside 0..1: for side 256 they run from
            // about 0.002 to 0.998.
            const float u = (x + 0.5f) / side;
            const float v = (y + 0.5f) / side;
            // The weights add up to 1, which keeps n in 0..1 as the threshold below expects.
            const float n = 0.7f * broad.At(u, v) + 0.3f * fine.At(u, v);
            // Noise up to 0.55 leaves the ground unmarked, and the rest is stretched over the full
            // wear range: n = 0.775 gives half of it, 0.06, and n = 1 gives 0.12.
            const float wear = kMaxWear * std::clamp((n - 0.55f) / 0.45f, 0.0f, 1.0f);
            picture->SetPixel(x, y, engine::Color(0.0f, wear, 0.0f, wear));
        }
    }
    return picture;
}

void MakeMainGround(engine::GameObject& ground, const MainGroundSettings& settings) {
    // Asks for the base type, so a renderer of another kind is reused rather than joined by a
    // second one.
    auto* renderer = ground.GetComponent<engine::Renderer>();
    if (renderer == nullptr) {
        renderer = ground.AddComponent<engine::MeshRenderer>();
    }
    std::shared_ptr<engine::Material> material = engine::Material::Create(engine::ShaderRegistry::kGround);
    if (!material) {
        engine::Log::Error("MakeMainGround: no ground shader; '" + ground.Name() + "' stays plain ground");
        // Leaves before the surface is added, so the object gets neither tracks nor the collider
        // requested below.
        return;
    }
    material->SetColor("_Color", engine::Color(settings.colour.x, settings.colour.y, settings.colour.z));
    renderer->SetSharedMaterial(std::move(material));

    std::shared_ptr<engine::Texture2D> clean = CleanGroundPicture(settings.pictureSide, settings.seed);
    std::shared_ptr<engine::Material> repairBrush =
        engine::Material::Create(engine::ShaderRegistry::kRepairBrush);
    if (repairBrush) {
        // Each draw closes a fraction of the remaining gap, so marks fade quickly at first and
        // then ever more slowly. At 0.02 every 0.1 s about half of a mark is left after 34 draws,
        // or 3.4 s, leaving rounding aside.
        repairBrush->SetFloat("_Opacity", settings.repairStep);
    }

    auto* surface = ground.AddComponent<game::Furrow_Object>();
    surface->frw_UseShaderType = true;
    // The cast checks nothing; the caller has to pass a value the enum defines.
    surface->frw_CanvasQuality = static_cast<game::_frw_CanvasQuality>(settings.canvasQuality);
    // The same picture is the repair target below, so an unmarked canvas already matches it and
    // repair leaves it as it is.
    surface->frw_Canvas = clean;
    surface->frw_SurfaceRepairShader = true;
    surface->frw_SurfaceRepairShaderInterval = settings.repairInterval;
    surface->frw_CanvasRepairCopy = clean;
    surface->frw_RepairBrushType = std::move(repairBrush);
    surface->frw_Collider_GenerateMeshCollider = true;
}

engine::GameObject* AddMainGround(engine::Scene& scene, const glm::vec3& centre, float side,
                                  const MainGroundSettings& settings) {
    // Texture mode needs no fine grid: the canvas carries the detail.
    engine::GameObject* ground = AddPlaneHolder(scene, "MainGround", centre, side, side, 33);
    // The call inside AddPlaneHolder only added the mesh holder and renderer; this one makes the
    // mesh, which MakeMainGround expects to find.
    ground->GetComponent<game::Furrow_ProceduralPlane>()->GenerateMesh();
    MakeMainGround(*ground, settings);
    return ground;
}

}  // namespace content
