#include "content/world_content.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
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
#include "engine/log/log.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/sphere_collider.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "game/ground/furrow_object.h"

namespace content {
namespace {

// Lifts soft ground over the firm terrain so the rut rays meet it first where both lie.
constexpr float kSoftAboveTerrain = 0.03f;

/// Adds a closed box centred on `centre` to a flat-shaded mesh's arrays.
void AppendBox(std::vector<glm::vec3>& positions, std::vector<int>& triangles, const glm::vec3& size,
               const glm::vec3& centre) {
    const glm::vec3 h = size * 0.5f;
    const glm::vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int axis = 0; axis < 3; ++axis) {
        for (float sign : {-1.0f, 1.0f}) {
            const glm::vec3 n = axes[axis] * sign;
            const glm::vec3 u = axes[(axis + 1) % 3] * sign;
            const glm::vec3 v = axes[(axis + 2) % 3];
            const int base = static_cast<int>(positions.size());
            for (const glm::vec2 c :
                 {glm::vec2(-1, -1), glm::vec2(1, -1), glm::vec2(1, 1), glm::vec2(-1, 1)}) {
                positions.push_back(centre + (n + u * c.x + v * c.y) * h);
            }
            triangles.insert(triangles.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
        }
    }
}

std::shared_ptr<engine::Mesh> FinishedMesh(std::vector<glm::vec3> positions, std::vector<int> triangles) {
    auto mesh = std::make_shared<engine::Mesh>();
    mesh->SetVertices(std::move(positions));
    mesh->SetTriangles(std::move(triangles));
    mesh->RecalculateNormals();
    mesh->RecalculateBounds();
    return mesh;
}

/// A wooden fence along z filling a box of `size` standing on the origin: posts every two metres or
/// so and two rails between them.
std::shared_ptr<engine::Mesh> FenceMesh(const glm::vec3& size) {
    std::vector<glm::vec3> positions;
    std::vector<int> triangles;
    const int posts = std::max(2, static_cast<int>(std::lround(size.z / 2.0f)) + 1);
    const float post = std::max(0.12f, size.x);
    for (int i = 0; i < posts; ++i) {
        const float z = -0.5f * size.z + size.z * static_cast<float>(i) / static_cast<float>(posts - 1);
        AppendBox(positions, triangles, {post, size.y, post}, {0.0f, 0.5f * size.y, z});
    }
    for (float height : {0.45f, 0.85f}) {
        AppendBox(positions, triangles, {post * 0.5f, 0.14f, size.z}, {0.0f, height * size.y, 0.0f});
    }
    return FinishedMesh(std::move(positions), std::move(triangles));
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
    const int top = static_cast<int>(positions.size());
    positions.push_back(base + axis * height);
    for (int i = 0; i < sides; ++i) {
        const int a = 2 * i;
        const int b = 2 * ((i + 1) % sides);
        triangles.insert(triangles.end(), {a, a + 1, b, b, a + 1, b + 1, a + 1, top, b + 1});
    }
    return FinishedMesh(std::move(positions), std::move(triangles));
}

/// A boulder: a low-poly dome, wider than tall, whose corners are pushed in and out by a hash of
/// the rock's place so no two rocks look alike, and whose foot reaches below the ground so it sits
/// on a slope. `size` is its footprint (x, z) and height (y) above the ground.
std::shared_ptr<engine::Mesh> RockMesh(const glm::vec3& size, const glm::vec3& seedPlace) {
    constexpr int kSides = 9;
    // Rings from below the ground to the top: height share, radius share.
    constexpr glm::vec2 kRings[] = {{-0.35f, 0.95f}, {0.0f, 1.0f}, {0.45f, 0.9f}, {0.8f, 0.55f}};
    auto jitter = [&seedPlace](int i, int ring) {
        std::uint32_t h = static_cast<std::uint32_t>(std::lround(seedPlace.x * 13.0f)) * 73856093u ^
                          static_cast<std::uint32_t>(std::lround(seedPlace.z * 13.0f)) * 19349663u ^
                          static_cast<std::uint32_t>(i * 31 + ring) * 83492791u;
        h ^= h >> 13;
        h *= 0x5bd1e995u;
        h ^= h >> 15;
        return 0.8f + 0.4f * static_cast<float>(h & 1023u) / 1023.0f;
    };
    const glm::vec3 half{size.x * 0.5f, size.y, size.z * 0.5f};
    std::vector<glm::vec3> positions;
    for (int ring = 0; ring < 4; ++ring) {
        for (int i = 0; i < kSides; ++i) {
            const float a = 6.2831853f * (static_cast<float>(i) + 0.5f * static_cast<float>(ring % 2)) /
                            static_cast<float>(kSides);
            const float r = kRings[ring].y * (ring == 0 ? 1.0f : jitter(i, ring));
            positions.push_back(
                {half.x * r * std::cos(a), half.y * kRings[ring].x, half.z * r * std::sin(a)});
        }
    }
    const int top = static_cast<int>(positions.size());
    positions.push_back({0.0f, half.y, 0.0f});
    std::vector<int> triangles;
    for (int ring = 0; ring + 1 < 4; ++ring) {
        for (int i = 0; i < kSides; ++i) {
            const int a = ring * kSides + i, b = ring * kSides + (i + 1) % kSides;
            const int c = (ring + 1) * kSides + i, d = (ring + 1) * kSides + (i + 1) % kSides;
            triangles.insert(triangles.end(), {a, c, b, b, c, d});
        }
    }
    for (int i = 0; i < kSides; ++i) {
        triangles.insert(triangles.end(), {3 * kSides + i, top, 3 * kSides + (i + 1) % kSides});
    }
    // Every face its own corners: hard edges read as broken stone.
    std::vector<glm::vec3> flat;
    std::vector<int> flatTriangles;
    for (size_t t = 0; t < triangles.size(); ++t) {
        flat.push_back(positions[static_cast<size_t>(triangles[t])]);
        flatTriangles.push_back(static_cast<int>(t));
    }
    return FinishedMesh(std::move(flat), std::move(flatTriangles));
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

float GroundCanvasPixelsPerMetre(const Terrain& terrain, const TerrainSettings& settings) {
    const float side = static_cast<float>(
        game::Furrow_Object::CanvasSide(static_cast<game::_frw_CanvasQuality>(settings.canvasQuality)));
    const float longest = std::max(terrain.Size().x, terrain.Size().y);
    return longest > 0.0f ? side / longest : side;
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
        const float radius = 0.5f * std::min(size.x, size.y);
        Draw(object, RoundMesh(radius, radius, size.z, {0.0f, radius, -0.5f * size.z}, {0, 0, 1}, {1, 0, 0}),
             engine::Color(0.42f, 0.30f, 0.18f));
        auto* capsule = object->AddComponent<engine::CapsuleCollider>();
        capsule->SetDirection(2);
        capsule->SetRadius(radius);
        capsule->SetHeight(std::max(size.z, 2.0f * radius));
        capsule->SetCenter({0.0f, radius, 0.0f});
    } else if (obstacle.kind == "tree") {
        const float trunk = std::max(0.15f, 0.12f * size.x);
        Draw(object, RoundMesh(trunk, trunk * 0.7f, size.y * 0.45f, {0, 0, 0}, kUp, {1, 0, 0}),
             engine::Color(0.35f, 0.25f, 0.16f));
        engine::GameObject* crown = scene.CreateObject("Crown", object);
        Draw(crown,
             RoundMesh(size.x * 0.5f, 0.05f, size.y * 0.7f, {0.0f, size.y * 0.3f, 0.0f}, kUp, {1, 0, 0}),
             engine::Color(0.16f, 0.36f, 0.17f));
        auto* capsule = object->AddComponent<engine::CapsuleCollider>();
        capsule->SetDirection(1);
        capsule->SetRadius(trunk);
        capsule->SetHeight(size.y);
        capsule->SetCenter({0.0f, size.y * 0.5f, 0.0f});
    } else if (obstacle.kind == "rock") {
        // Half of it lies buried, as a boulder settles, so it sits on slopes too.
        const float height = size.y * 0.5f;
        Draw(object, RockMesh({size.x, height, size.z}, obstacle.position),
             engine::Color(0.47f, 0.45f, 0.42f));
        // A dome, not a box: a wheel or a bumper meeting a low rock rides up its curve instead of
        // stopping dead against a vertical face. The sphere's cap above the ground spans the rock's
        // footprint at its height.
        const float foot = 0.5f * std::max(size.x, size.z);
        const float radius = (foot * foot + height * height) / (2.0f * height);
        auto* dome = object->AddComponent<engine::SphereCollider>();
        dome->SetRadius(radius);
        dome->SetCenter({0.0f, height - radius, 0.0f});
    } else {
        const glm::vec3 centre{0.0f, size.y * 0.5f, 0.0f};
        Draw(object, FenceMesh(size), engine::Color(0.55f, 0.42f, 0.28f));
        auto* box = object->AddComponent<engine::BoxCollider>();
        box->SetSize(size);
        box->SetCenter(centre);
    }
    return object;
}

engine::GameObject* AddSoftGround(engine::Scene& scene, engine::GameObject* parent,
                                  const SoftGroundLayout& patch, std::shared_ptr<const Terrain> terrain,
                                  const glm::vec3& heading) {
    if (!terrain) {
        engine::Log::Error("AddSoftGround: no terrain for the " + patch.kind + " patch");
        return nullptr;
    }
    SoftGroundPatchSettings settings;
    settings.name = patch.kind == "sand" ? "SandPatch" : patch.kind == "snow" ? "SnowPatch" : "MudPatch";
    settings.width = patch.size.x;
    settings.length = patch.size.y;
    settings.layer = kSoftGroundLayer;
    settings.worker = true;
    settings.colour = SoftColour(patch.kind);
    settings.rutOffset = {0.0f, patch.kind == "mud" ? -0.15f : -0.10f, 0.0f};
    settings.wetness = patch.kind == "mud" ? 1.0f : patch.kind == "snow" ? 0.35f : 0.1f;
    // The generated plane is flat: its vertices follow the terrain before the surface copies them.
    settings.groundHeight = [terrain](float x, float z) { return terrain->HeightAt(x, z); };
    settings.lift = kSoftAboveTerrain;
    const glm::vec3 centre{patch.position.x, terrain->HeightAt(patch.position.x, patch.position.z),
                           patch.position.z};
    engine::GameObject* object = AddSoftGroundPatch(scene, centre, settings);
    if (parent) {
        object->GetTransform()->SetParent(parent->GetTransform());
    }
    // Churned mud, sand or snow thrown out of the patch lands on the firm ground beyond its far edge.
    const glm::vec3 flat = glm::length(glm::vec2(heading.x, heading.z)) > 0.0f
                               ? glm::normalize(glm::vec3(heading.x, 0.0f, heading.z))
                               : glm::vec3(0.0f, 0.0f, 1.0f);
    const glm::vec3 edge = centre + flat * (0.5f * std::max(patch.size.x, patch.size.y) + 1.0f);
    MudSpraySettings spray;
    spray.canvasPixelsPerMetre = GroundCanvasPixelsPerMetre(*terrain);
    spray.collidesWith = kFirmGroundLayers;
    spray.coneAngle = 35.0f;
    AddMudSpray(scene, parent, {edge.x, terrain->HeightAt(edge.x, edge.z) + 0.3f, edge.z}, spray);
    return object;
}

}  // namespace content
