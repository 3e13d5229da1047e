#pragma once

#include <cstdint>
#include <limits>
#include <vector>

#include <glm/glm.hpp>

#include "engine/physics/raycast_hit.h"
#include "engine/physics/raycast_query.h"

namespace engine {

class PhysicsWorld;

/// Queries against the active scene's physics, and the process-wide physics settings.
class Physics {
public:
    /// Nearest hit along the ray within maxDistance on the layers of layerMask. Without an active
    /// scene every cast misses.
    static bool Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit,
                        float maxDistance = std::numeric_limits<float>::infinity(),
                        uint32_t layerMask = kDefaultRaycastLayers,
                        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    /// The same with the hit last.
    static bool Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                        uint32_t layerMask, RaycastHit& hit);
    /// Whether anything is hit, without the details.
    static bool Raycast(const glm::vec3& origin, const glm::vec3& direction,
                        float maxDistance = std::numeric_limits<float>::infinity(),
                        uint32_t layerMask = kDefaultRaycastLayers);
    /// Every hit along the ray, nearest first.
    static std::vector<RaycastHit> RaycastAll(const glm::vec3& origin, const glm::vec3& direction,
                                              float maxDistance = std::numeric_limits<float>::infinity(),
                                              uint32_t layerMask = kDefaultRaycastLayers);

    /// The active scene's world, or null without an active scene.
    static PhysicsWorld* ActiveWorld();

    /// Gravity of every world, m/s²; default (0, -9.81, 0).
    static glm::vec3 Gravity();
    static void SetGravity(const glm::vec3& gravity);
    /// Whether queries hit triggers when they ask for the global choice; default true.
    static bool QueriesHitTriggers();
    static void SetQueriesHitTriggers(bool hit);
    /// Colliders on these two layers pass through each other (triggers included). Layers outside
    /// 0 to 31 are logged and ignored. The query-only layer passes through every layer by default.
    static void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
    static bool GetIgnoreLayerCollision(int layerA, int layerB);
    /// Back to the defaults (tests).
    static void ResetSettings();
};

}  // namespace engine
