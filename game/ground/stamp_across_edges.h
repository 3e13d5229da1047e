#pragma once

#include <glm/glm.hpp>

namespace engine {
struct RaycastHit;
}

namespace game {

struct frw_TrackLayer;

/// Stamps a texture-mode layer's graphic centred on a ray hit, and where the stamp's square reaches
/// past the hit surface's texture (the edge of one of several canvases lying side by side, as the
/// fine print tiles do) also on the surfaces beyond: each found by a ray along `rayDirection` from
/// `rayLift` above the ground there, on the layer's layers. The surfaces beyond are taken to share
/// the hit surface's texel scale and orientation. Off a mesh collider's triangle only the hit
/// surface is stamped.
void StampAcrossEdges(const engine::RaycastHit& at, const frw_TrackLayer& layer, float yaw,
                      const glm::vec3& rayDirection, float rayLift);

}  // namespace game
