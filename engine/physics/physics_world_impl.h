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
#include "engine/physics/simulation_world.h"

namespace engine {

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
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    detail::SimulationWorld world{&dispatcher, &broadphase, &solver, &config};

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
    std::vector<RaycastHit> Cast(const glm::vec3& origin, const glm::vec3& direction,
                                 const RaycastQuery& query, bool all);
};

}  // namespace engine
