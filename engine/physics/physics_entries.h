#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <btBulletDynamicsCommon.h>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/object.h"
#include "engine/scene/pose_flag.h"

// Engine side: what a physics world keeps for each registered component.
namespace engine {

class Collider;
class PhysicsWorld;
class Transform;
class Rigidbody;

namespace detail {

struct BodyEntry;
struct ColliderEntry;

/// A collider's shape as built for one scale, with the data a triangle mesh shape points into.
struct BuiltShape {
    /// A triangle mesh's search tree, shared with other meshes of the same data (see SharedBvh);
    /// first, so that it outlives the shape that uses it.
    std::shared_ptr<btOptimizedBvh> bvh;
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btStridingMeshInterface> meshInterface;
    /// Triangle meshes: scaled vertex positions, indices and (matching) texture coordinates, for
    /// hit details.
    std::vector<glm::vec3> positions;
    std::vector<int> indices;
    std::vector<glm::vec2> uv;
    bool concave = false;
    /// Volume and centroid in the collider's space (before the centre offset), for the body's
    /// centre of mass.
    float volume = 0.0f;
    glm::vec3 centroid{0.0f};

    ~BuiltShape();
};

/// The convex hull of these points (simplified when they are many), positions left empty.
std::unique_ptr<BuiltShape> BuildHull(const std::vector<glm::vec3>& points);

/// Who a Bullet collision object stands for (its user pointer).
struct Owner {
    BodyEntry* body = nullptr;          ///< compound of a rigid body
    ColliderEntry* collider = nullptr;  ///< a collider with its own object (static or trigger)
};

/// The owner a Bullet collision object was given (null for one the engine did not make).
inline Owner* OwnerOf(const btCollisionObject* object) {
    return object ? static_cast<Owner*>(object->getUserPointer()) : nullptr;
}

/// A registered collider; as a PoseFlag it watches the collider's transform, so that the sync visits
/// only the colliders whose pose or scale changed (most never move).
struct ColliderEntry : PoseFlag {
    Collider* collider = nullptr;
    ObjectId id;
    PhysicsWorld* world = nullptr;
    bool shapeDirty = true;
    std::unique_ptr<BuiltShape> shape;
    glm::vec3 builtScale{1.0f};
    /// The body whose compound holds this collider, and the child's index there.
    BodyEntry* compoundOf = nullptr;
    int childIndex = -1;
    /// Static colliders and triggers have their own object; the body (if any) they move with.
    std::unique_ptr<btCollisionObject> object;
    BodyEntry* attachedTo = nullptr;
    bool isTrigger = false;
    bool warnedConcave = false;
    Owner owner;
    glm::vec3 lastPosition{0.0f};
    glm::quat lastRotation{1.0f, 0.0f, 0.0f, 0.0f};
    /// Registration number: the sync takes moved colliders in registration order, as the world
    /// lists them, so that Bullet sees their boxes change in the same order.
    std::uint64_t sequence = 0;
};

struct BodyEntry {
    Rigidbody* body = nullptr;
    ObjectId id;
    PhysicsWorld* world = nullptr;
    bool dirty = true;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> rigid;
    std::vector<ColliderEntry*> children;  ///< index = compound child index
    bool kinematic = false;
    /// Centre of mass in the object's (unscaled) local frame.
    glm::vec3 centerOfMass{0.0f};
    Owner owner;
    glm::vec3 lastPosition{0.0f};
    glm::quat lastRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 preStepVelocity{0.0f};
    bool inWorld = false;
};

}  // namespace detail
}  // namespace engine
