#pragma once

#include <cstdint>
#include <limits>

namespace engine {

class Rigidbody;

/// Every layer's bit.
inline constexpr uint32_t kAllLayers = 0xFFFFFFFFu;
/// Layer 2 is the "ignore ray casts" layer; the default mask leaves it out.
inline constexpr int kIgnoreRaycastLayer = 2;
/// Layer 3 holds surfaces that only the rays naming it see (a stamp canvas lying on the ground):
/// the default mask leaves it out too, and it collides with no layer (see Physics).
inline constexpr int kQueryOnlyLayer = 3;
inline constexpr uint32_t kQueryOnlyLayers = 1u << kQueryOnlyLayer;
inline constexpr uint32_t kDefaultRaycastLayers = ~((1u << kIgnoreRaycastLayer) | kQueryOnlyLayers);

/// Whether a query hits trigger colliders.
enum class QueryTriggerInteraction {
    UseGlobal,  ///< as Physics::QueriesHitTriggers() says (true by default)
    Ignore,
    Collide,
};

/// Settings of a ray cast.
struct RaycastQuery {
    /// Longest distance along the (normalised) direction that counts.
    float maxDistance = std::numeric_limits<float>::infinity();
    /// Bit n set: colliders on objects of layer n can be hit.
    uint32_t layerMask = kDefaultRaycastLayers;
    QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal;
    /// Colliders of this body are skipped (a vehicle's own wheels casting down, say).
    const Rigidbody* ignoreBody = nullptr;
};

}  // namespace engine
