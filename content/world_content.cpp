/*
 * Turns the entries of a level layout into scene objects with meshes, materials and colliders.
 * Obstacles are built from two mesh helpers and drawn through a material cache keyed by colour,
 * with local y = 0 at ground level. The terrain and the soft patches both take their heights from
 * a Terrain, so they line up only when both are given the same one.
 */
#include "content/world_content.h"

#include <cmath>
#include <map>
#include <string>

#include "content/ground_content.h"
#include "content/track_content.h"
#include "engine/graphics/color.h"
#include "engine/graphics/material.h"
#include "engine/graphics/mesh.h"
#include "engine/graphics/mesh_filter.h"
#include "engine/graphics/mesh_renderer.h"
#include "engine/graphics/shader_registry.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"

namespace content {
namespace {

// Lifts soft ground over the firm terrain so the rut rays meet it first where both lie.
constexpr float kSoftAboveTerrain = 0.03f;

/// A closed box mesh centred on `centre`, flat-shaded.
std::shared_ptr<engine::Mesh> BoxMesh(const glm::vec3& size, const glm::vec3& centre) {
    const glm::vec3 h = size * 0.5f;
    std::vector<glm::vec3> positions;
    std::vector<int> triangles;
    const glm::vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int axis = 0; axis < 3; ++axis) {
        for (float sign : {-1.0f, 1.0f}) {
            const glm::vec3 n = axes[axis] * sign;
            // Only u flips with the sign, which keeps u × v equal to n on both faces of an axis.
            // One index pattern then winds all six faces the same way seen from outside; flipping
            // v as well would turn half of them inside out.
            const glm::vec3 u = axes[(axis + 1) % 3] * sign;
            const glm::vec3 v = axes[(axis + 2) % 3];
            const int base = static_cast<int>(positions.size());
            for (const glm::vec2 c :
                 {glm::vec2(-1, -1), glm::vec2(1, -1), glm::vec2(1, 1), glm::vec2(-1, 1)}) {
                // The sum has ±1 on each axis and is scaled per axis by the half size: size (2, 1,
                // 4) puts corners at ±1, ±0.5 and ±2 from the centre.
                positions.push_back(centre + (n + u * c.x + v * c.y) * h);
            }
            triangles.insert(triangles.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
        }
    }
    auto mesh = std::make_shared<engine::Mesh>();
    mesh->SetVertices(std::move(positions));
    mesh->SetTriangles(std::move(triangles));
    mesh->RecalculateNormals();
    mesh->RecalculateBounds();
    return mesh;
}

/// A cone (or a cylinder when top equals bottom) around an axis from `base` to base + axis ×
/// height; `across` is a unit vector at right angles to the axis.
std::shared_ptr<engine::Mesh> RoundMesh(float bottomRadius, float topRadius, float height,
                                        const glm::vec3& base, const glm::vec3& axis, const glm::vec3& across,
                                        int sides = 10) {
    const glm::vec3 other = glm::cross(axis, across);
    std::vector<glm::vec3> positions;
    std::vector<int> triangles;
    for (int i = 0; i < sides; ++i) {
        const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(sides);
        const glm::vec3 ring = across * std::cos(a) + other * std::sin(a);
        positions.push_back(base + ring * bottomRadius);
        positions.push_back(base + ring * topRadius + axis * height);
    }
    // Centre of the far end, placed after the ring's pairs (bottom even, top odd): index 20 for 10
    // sides.
    const int top = static_cast<int>(positions.size());
    positions.push_back(base + axis * height);
    for (int i = 0; i < sides; ++i) {
        // The modulo joins the last side to the first: with 10 sides, i = 9 gives a = 18 and b =
        // 0. Each step adds two wall triangles and one of the far end's fan.
        const int a = 2 * i;
        const int b = 2 * ((i + 1) % sides);
        triangles.insert(triangles.end(), {a, a + 1, b, b, a + 1, b + 1, a + 1, top, b + 1});
    }
    auto mesh = std::make_shared<engine::Mesh>();
    mesh->SetVertices(std::move(positions));
    mesh->SetTriangles(std::move(triangles));
    mesh->RecalculateNormals();
    mesh->RecalculateBounds();
    return mesh;
}

std::shared_ptr<engine::Material> Standard(const engine::Color& colour) {
    // One material per colour: every rock of a scene shares its look.
    static std::map<std::tuple<float, float, float>, std::shared_ptr<engine::Material>> shared;
    // A new colour adds an empty entry here. If Create gives null, the entry stays empty and the
    // next call for that colour tries again. A later change to a cached material shows on every
    // object that uses it.
    auto& material = shared[{colour.r, colour.g, colour.b}];
    if (!material) {
        material = engine::Material::Create(engine::ShaderRegistry::kStandard);
        if (material) {
            material->SetColor("_Color", colour);
        }
    }
    return material;
}

void Draw(engine::GameObject* object, std::shared_ptr<engine::Mesh> mesh, const engine::Color& colour) {
    object->AddComponent<engine::MeshFilter>()->SetSharedMesh(std::move(mesh));
    object->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(Standard(colour));
}

// Kinds other than sand and snow get the mud brown, just as AddSoftGround falls back to the mud
// name.
glm::vec3 SoftColour(const std::string& kind) {
    if (kind == "sand") {
        return {0.80f, 0.70f, 0.48f};
    }
    if (kind == "snow") {
        return {0.93f, 0.95f, 0.98f};
    }
    return {0.30f, 0.22f, 0.14f};
}

}  // namespace

engine::GameObject* AddTerrain(engine::Scene& scene, const Terrain& terrain, const glm::vec3& colour,
                               const TerrainSettings& settings) {
    engine::GameObject* object = scene.CreateObject("Terrain");
    const Heightmap& map = terrain.Map();
    object->AddComponent<engine::MeshFilter>()->SetSharedMesh(
        terrain.MakeMesh(0, 0, map.width - 1, map.depth - 1));
    object->AddComponent<engine::MeshRenderer>();
    MainGroundSettings ground;
    ground.canvasQuality = settings.canvasQuality;
    ground.repairInterval = settings.repairInterval;
    ground.repairStep = settings.repairStep;
    ground.colour = colour;
    MakeMainGround(*object, ground);
    return object;
}

engine::GameObject* AddObstacle(engine::Scene& scene, const ObstacleLayout& obstacle) {
    engine::GameObject* object = scene.CreateObject("Obstacle " + obstacle.kind);
    object->SetLayer(kObstacleLayer);
    object->GetTransform()->SetPositionAndRotation(obstacle.position,
                                                   engine::EulerToQuat({0.0f, obstacle.yaw, 0.0f}));
    const glm::vec3 size = obstacle.size;
    // One object per obstacle (a tree's crown is the only child): thousands of them stand in a
    // scene, and every object costs the frame a little.
    constexpr glm::vec3 kUp{0.0f, 1.0f, 0.0f};
    if (obstacle.kind == "log") {
        // The smaller of width and height sets the radius, and the axis is raised by it so the log
        // rests on the ground. Size (0.8, 0.6, 4) gives radius 0.3 and a mesh from z = -2 to 2.
        const float radius = 0.5f * std::min(size.x, size.y);
        Draw(object, RoundMesh(radius, radius, size.z, {0.0f, radius, -0.5f * size.z}, {0, 0, 1}, {1, 0, 0}),
             engine::Color(0.42f, 0.30f, 0.18f));
        auto* capsule = object->AddComponent<engine::CapsuleCollider>();
        capsule->SetDirection(2);
        capsule->SetRadius(radius);
        // The height counts the round ends, so it must not fall below the diameter.
        capsule->SetHeight(std::max(size.z, 2.0f * radius));
        capsule->SetCenter({0.0f, radius, 0.0f});
    } else if (obstacle.kind == "tree") {
        const float trunk = std::max(0.15f, 0.12f * size.x);
        Draw(object, RoundMesh(trunk, trunk * 0.7f, size.y * 0.45f, {0, 0, 0}, kUp, {1, 0, 0}),
             engine::Color(0.35f, 0.25f, 0.16f));
        // The crown starts at 0.3 of the height and is 0.7 of it tall, so it overlaps the trunk
        // mesh and ends at the full height. For a tree 8 high the trunk reaches 3.6 and the crown
        // spans 2.4 to 8. It carries no collider.
        engine::GameObject* crown = scene.CreateObject("Crown", object);
        Draw(crown,
             RoundMesh(size.x * 0.5f, 0.05f, size.y * 0.7f, {0.0f, size.y * 0.3f, 0.0f}, kUp, {1, 0, 0}),
             engine::Color(0.16f, 0.36f, 0.17f));
        auto* capsule = object->AddComponent<engine::CapsuleCollider>();
        capsule->SetDirection(1);
        capsule->SetRadius(trunk);
        capsule->SetHeight(size.y);
        capsule->SetCenter({0.0f, size.y * 0.5f, 0.0f});
    } else {
        const bool fence = obstacle.kind == "fence";
        const engine::Color colour =
            fence ? engine::Color(0.55f, 0.42f, 0.28f) : engine::Color(0.47f, 0.45f, 0.42f);
        // Rocks sink a third into the ground so they sit on slopes too.
        const glm::vec3 centre{0.0f, fence ? size.y * 0.5f : size.y * 0.2f, 0.0f};
        // Mesh and collider share size and centre and must change together. At a height of 2, a
        // fence spans 0 to 2 and a rock -0.6 to 1.4.
        Draw(object, BoxMesh(size, centre), colour);
        auto* box = object->AddComponent<engine::BoxCollider>();
        box->SetSize(size);
        box->SetCenter(centre);
    }
    return object;
}

engine::GameObject* AddSoftGround(engine::Scene& scene, engine::GameObject* parent,
                                  const SoftGroundLayout& patch, const Terrain& terrain,
                                  const glm::vec3& heading) {
    SoftGroundPatchSettings settings;
    settings.name = patch.kind == "sand" ? "SandPatch" : patch.kind == "snow" ? "SnowPatch" : "MudPatch";
    settings.width = patch.size.x;
    settings.length = patch.size.y;
    settings.layer = kSoftGroundLayer;
    settings.worker = true;
    settings.colour = SoftColour(patch.kind);
    settings.rutOffset = {0.0f, patch.kind == "mud" ? -0.15f : -0.10f, 0.0f};
    // The layout's own height is not used: the patch sits on the terrain under its middle.
    const glm::vec3 centre{patch.position.x, terrain.HeightAt(patch.position.x, patch.position.z),
                           patch.position.z};
    engine::GameObject* object = AddSoftGroundPatch(scene, centre, settings);
    // The generated plane is flat: its vertices follow the terrain before the surface wakes and
    // copies them.
    if (auto* filter = object->GetComponent<engine::MeshFilter>(); filter && filter->SharedMesh()) {
        engine::Mesh& mesh = *filter->SharedMesh();
        std::vector<glm::vec3> vertices = mesh.Vertices();
        for (glm::vec3& v : vertices) {
            // Vertices are taken as offsets from the centre along the world axes, so the patch
            // must not be rotated or scaled. With the centre at 5 and terrain at 5.4 under a
            // vertex, y becomes 5.4 - 5 + 0.03 = 0.43.
            v.y = terrain.HeightAt(centre.x + v.x, centre.z + v.z) - centre.y + kSoftAboveTerrain;
        }
        mesh.SetVertices(std::move(vertices));
        mesh.RecalculateNormals();
        mesh.RecalculateBounds();
    }
    if (parent) {
        object->GetTransform()->SetParent(parent->GetTransform());
    }
    // Churned mud, sand or snow thrown out of the patch lands on the firm ground beyond its far edge.
    const glm::vec3 flat = glm::length(glm::vec2(heading.x, heading.z)) > 0.0f
                               ? glm::normalize(glm::vec3(heading.x, 0.0f, heading.z))
                               : glm::vec3(0.0f, 0.0f, 1.0f);
    // A 6 by 10 patch puts the spray 5 + 1 = 6 from the centre, whichever way the heading points.
    // A heading with no horizontal part has become +z above, as normalising it would divide by
    // zero.
    const glm::vec3 edge = centre + flat * (0.5f * std::max(patch.size.x, patch.size.y) + 1.0f);
    MudSpraySettings spray;
    spray.collidesWith = kFirmGroundLayers;
    spray.coneAngle = 35.0f;
    // The height is sampled again at the spray's own spot, since the terrain there may differ from
    // the patch's middle. The spray goes under `parent`, not under the patch.
    AddMudSpray(scene, parent, {edge.x, terrain.HeightAt(edge.x, edge.z) + 0.3f, edge.z}, spray);
    return object;
}

}  // namespace content
