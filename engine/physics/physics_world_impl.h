#pragma once

#include <memory>
#include <set>
#include <utility>
#include <vector>

#include <BulletCollision/CollisionShapes/btEmptyShape.h>
#include <btBulletDynamicsCommon.h>
#include <glm/glm.hpp>

#include "engine/physics/contact_event.h"
#include "engine/physics/pair_filter.h"
#include "engine/physics/physics_entries.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/ray_broadphase.h"
#include "engine/physics/simulation_world.h"

namespace engine {

namespace detail {

/// A collider a ray hit, as a cast collects them.
struct RayCandidate {
    ColliderEntry* collider = nullptr;
    /// The proxy of the object hit (a collider's own object; null for a body's child).
    const btDbvtProxy* proxy = nullptr;
    float fraction = 1.0f;
    glm::vec3 normal{0.0f};
    int triangle = -1;
    btTransform shapeTransform;  // world transform of the shape that was hit
};

}  // namespace detail

/// Engine side: the Bullet world of one scene and the entries of its registered components. Its
/// parts live in one file each: placement (building bodies and objects), sync, contacts, dispatch
/// and ray casts.
struct PhysicsWorld::Impl {
    explicit Impl(PhysicsWorld* owner);

    /// Bullet's default pools hold 4096 contact manifolds and 4096 collision algorithms, 4.4 MB
    /// written through when each scene's world is made; a race has no more than three manifolds
    /// at once, and past its pool Bullet allocates each one on its own.
    static btDefaultCollisionConstructionInfo PoolSizes() {
        btDefaultCollisionConstructionInfo info;
        info.m_defaultMaxPersistentManifoldPoolSize = 128;
        info.m_defaultMaxCollisionAlgorithmPoolSize = 128;
        return info;
    }

    PhysicsWorld* self;
    detail::PairFilter filter;
    btEmptyShape emptyShape;
    btDefaultCollisionConfiguration config{PoolSizes()};
    btCollisionDispatcher dispatcher{&config};
    detail::RayBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    detail::SimulationWorld world{&dispatcher, &broadphase, &solver, &config};

    /// Colliders whose transform moved since the last sync (their flags raised); declared before
    /// the entries, which take themselves off it as they go.
    std::vector<PoseFlag*> movedColliders;
    std::vector<PoseFlag*> movedScratch;
    std::uint64_t nextColliderSequence = 0;
    // Registration order, so that a run is the same every time.
    std::vector<std::unique_ptr<detail::ColliderEntry>> colliders;
    std::vector<std::unique_ptr<detail::BodyEntry>> bodies;
    bool topologyDirty = true;
    // Shapes replaced during a rebuild stay alive until the bodies that used them are rebuilt.
    std::vector<std::unique_ptr<detail::BuiltShape>> retiredShapes;
    std::vector<std::unique_ptr<btCompoundShape>> retiredCompounds;

    using PairKey = std::pair<uint64_t, uint64_t>;
    std::set<PairKey> touching;
    std::set<PairKey> triggering;

    // --- placement (physics_placement.cpp) ---------------------------------------------------------

    void TakeOutOfWorld(detail::BodyEntry& body);
    void DropObject(detail::ColliderEntry& entry);
    void LeaveCompound(detail::ColliderEntry& entry);
    /// The collider's place in the world as its components say it should be.
    struct Placement {
        bool simulated = false;
        detail::BodyEntry* compound = nullptr;
        detail::BodyEntry* attached = nullptr;
    };
    Placement Wanted(const detail::ColliderEntry& entry) const;
    void CreateObject(detail::ColliderEntry& entry, detail::BodyEntry* attached);
    void PlaceCollider(detail::ColliderEntry& entry);
    void BuildBody(detail::BodyEntry& entry);
    /// Places every collider and builds every body whose registration or shape changed.
    void Rebuild();

    // --- stepping (physics_sync.cpp) ---------------------------------------------------------------

    /// Takes moved transforms, kinematic targets, forces and drag into the simulation.
    void SyncIn(float dt);
    /// Writes dynamic bodies' poses and velocities back to their components.
    void SyncOut();

    // --- contacts (physics_contacts.cpp, physics_dispatch.cpp) -------------------------------------

    detail::ColliderEntry* ColliderAt(const detail::Owner& owner, int childIndex) const;
    static bool Awake(const detail::Owner& owner);
    /// The handler calls this step's manifolds ask for, with the touching pairs updated.
    std::vector<detail::PendingEvent> GatherContacts();
    /// Calls the handlers of the events whose components are still alive.
    static void Dispatch(const std::vector<detail::PendingEvent>& events);

    // --- queries (physics_raycast.cpp) -------------------------------------------------------------

    bool Passes(const detail::ColliderEntry& entry, const RaycastQuery& query, bool hitTriggers) const;
    /// Length of ray that reaches past everything in the world (a finite ray keeps hit precision).
    float ReachFrom(const glm::vec3& origin) const;
    /// The ray's hits, nearest first (all: the nearest on each collider; else the nearest one),
    /// into `hits`.
    void Cast(const glm::vec3& origin, const glm::vec3& direction, const RaycastQuery& query, bool all,
              std::vector<RaycastHit>& hits);
    /// Nearest-hit casts walk the broad phase's fixed set nearest first (RayBroadphase); false:
    /// Bullet's own walk of every proxy in its order, which the tests compare them with.
    bool nearestFirstRays = true;
    // Reused by every cast, so that a ray allocates nothing once they have grown.
    std::vector<detail::RayCandidate> rayCandidates;
    std::vector<detail::BodyEntry*> rayCompounds;
    std::vector<RaycastHit> rayHits;
};

}  // namespace engine
