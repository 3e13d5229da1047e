/*
 * Puts a track stamp on the surface a ray hit and continues it on adjoining surfaces when its
 * square crosses a texture edge. The overlap is measured in texture coordinates, and the hit
 * triangle converts it to a world distance that places one ray for each neighbour reached. A
 * neighbour found this way gets the same stamp, with its centre shifted back so that the parts
 * line up.
 */
#include "game/ground/stamp_across_edges.h"

#include <cmath>
#include <vector>

#include "engine/graphics/render_texture.h"
#include "engine/physics/mesh_collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/raycast_hit.h"
#include "engine/scene/game_object.h"
#include "game/ground/furrow_object.h"
#include "game/ground/furrow_track.h"
#include "game/ground/furrow_track_layer.h"

namespace game {
namespace {

// Null for a hit without an object, without a surface, or on one with frw_UseShaderType off; the
// first hit and the neighbours go through the same filter.
Furrow_Object* CanvasSurfaceOf(const engine::RaycastHit& hit) {
    engine::GameObject* object = hit.GetGameObject();
    Furrow_Object* surface = object ? Furrow_Track::FindSurface(*object) : nullptr;
    return surface && surface->frw_UseShaderType ? surface : nullptr;
}

/// World x and z per unit of texture coordinate on the hit triangle (columns: along u, along v);
/// false off a mesh collider's triangle or on a triangle without area in texture space.
bool WorldPerUv(const engine::RaycastHit& hit, glm::mat2& worldPerUv) {
    const auto* mesh = dynamic_cast<const engine::MeshCollider*>(hit.collider.Get());
    if (mesh == nullptr || hit.triangleIndex < 0) {
        return false;
    }
    const std::vector<int>& triangles = mesh->Triangles();
    const std::vector<glm::vec3>& positions = mesh->Positions();
    const std::vector<glm::vec2>& uv = mesh->Uv();
    const std::size_t first = static_cast<std::size_t>(hit.triangleIndex) * 3;
    // The triangle must lie wholly inside the index list, and a mesh without one texture
    // coordinate per position gives no mapping.
    if (first + 2 >= triangles.size() || uv.size() != positions.size()) {
        return false;
    }
    const engine::Transform* t = mesh->GetTransform();
    glm::vec3 p[3];
    glm::vec2 q[3];
    for (int k = 0; k < 3; ++k) {
        const auto index = static_cast<std::size_t>(triangles[first + k]);
        p[k] = t->TransformPoint(positions[index]);
        q[k] = uv[index];
    }
    const glm::mat2 world{glm::vec2(p[1].x - p[0].x, p[1].z - p[0].z),
                          glm::vec2(p[2].x - p[0].x, p[2].z - p[0].z)};
    const glm::mat2 texture{q[1] - q[0], q[2] - q[0]};
    const float det = glm::determinant(texture);
    // The negated comparison rejects a NaN determinant too; inverting one near zero would throw
    // the neighbour rays far off.
    if (!(std::fabs(det) > 1e-12f)) {
        return false;
    }
    // Each edge satisfies world = worldPerUv * texture, so multiplying by the inverse isolates the
    // map.
    worldPerUv = world * glm::inverse(texture);
    return true;
}

}  // namespace

void StampAcrossEdges(const engine::RaycastHit& at, const frw_TrackLayer& layer, float yaw,
                      const glm::vec3& rayDirection, float rayLift) {
    Furrow_Object* surface = CanvasSurfaceOf(at);
    if (surface == nullptr) {
        return;
    }
    surface->PUBLIC_SHADERtype_CreateTrack(at.textureCoord, layer.frw_TrackSize, layer.frw_TrackGraphic,
                                           layer.frw_TrackBrush, yaw);
    const engine::RenderTexture* canvas = surface->frw_RenderTex().get();
    if (canvas == nullptr) {
        return;
    }
    // Half the stamp's square in texture coordinates: the stamp covers uv ± half.
    const glm::vec2 half{0.5f * layer.frw_TrackSize / static_cast<float>(canvas->Width()),
                         0.5f * layer.frw_TrackSize / static_cast<float>(canvas->Height())};
    const glm::vec2 uv = at.textureCoord;
    // With a 64-texel stamp on a 512-texel canvas, half is 0.0625; at u = 0.97 the square reaches
    // 1.0325, so past.x is 1. A square over both opposite edges counts only the lower one.
    const glm::ivec2 past{uv.x - half.x < 0.0f ? -1 : (uv.x + half.x > 1.0f ? 1 : 0),
                          uv.y - half.y < 0.0f ? -1 : (uv.y + half.y > 1.0f ? 1 : 0)};
    glm::mat2 worldPerUv;
    if (past == glm::ivec2(0) || !WorldPerUv(at, worldPerUv)) {
        return;
    }
    // The neighbours the square reaches into: across the side edges, and the corner past both.
    std::vector<glm::ivec2> sides;
    if (past.x != 0) {
        sides.emplace_back(past.x, 0);
    }
    if (past.y != 0) {
        sides.emplace_back(0, past.y);
    }
    if (past.x != 0 && past.y != 0) {
        sides.push_back(past);
    }
    for (const glm::ivec2 side : sides) {
        const glm::vec2 uvOffset = glm::vec2(side) * half;
        const glm::vec2 worldOffset = worldPerUv * uvOffset;
        const glm::vec3 origin{at.point.x + worldOffset.x, at.point.y + rayLift, at.point.z + worldOffset.y};
        engine::RaycastHit beyond;
        if (!engine::Physics::Raycast(origin, rayDirection, layer.frw_RayDistance, layer.frw_AllowedLayers,
                                      beyond)) {
            continue;
        }
        Furrow_Object* other = CanvasSurfaceOf(beyond);
        // The ray can land on the same surface again, which already carries this stamp.
        if (other == nullptr || other == surface) {
            continue;
        }
        // In the example above the ray lands at u = 0.0325 on the neighbour; subtracting 0.0625
        // gives -0.03, which is 0.97 counted from the next tile's edge.
        other->PUBLIC_SHADERtype_CreateTrack(beyond.textureCoord - uvOffset, layer.frw_TrackSize,
                                             layer.frw_TrackGraphic, layer.frw_TrackBrush, yaw);
    }
}

}  // namespace game
