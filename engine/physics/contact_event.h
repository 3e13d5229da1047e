#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "engine/core/object.h"

// Engine side: the contacts of one step, from the manifolds to the handler calls.
namespace engine::detail {

struct ColliderEntry;

/// Two colliders touching in one step, as gathered from the manifolds.
struct PairRecord {
    ColliderEntry* a = nullptr;
    ColliderEntry* b = nullptr;
    bool trigger = false;
    bool asleep = true;
    float impulse = 0.0f;
    struct Point {
        glm::vec3 point;
        glm::vec3 normalTowardsA;
        float separation;
    };
    std::vector<Point> points;
};

/// What a handler call needs once the entries may be gone: ids resolve only while alive.
struct PendingEvent {
    bool trigger = false;
    bool enter = false;
    ObjectId colliderA, colliderB, bodyA, bodyB;
    glm::vec3 velocityA{0.0f}, velocityB{0.0f};
    float impulse = 0.0f;
    std::vector<PairRecord::Point> points;
};

}  // namespace engine::detail
