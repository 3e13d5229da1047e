/*
 * Mirrors the scene's colliders and rigid bodies in a Bullet world, advances it, reports contacts
 * to behaviours and answers ray queries. Registering or changing a component marks its entry and
 * topologyDirty; the Bullet objects are made later in Rebuild, which places colliders first and
 * then builds the bodies whose compounds hold them. FixedStep copies transforms and forces in,
 * steps, copies poses and velocities out, and calls contact handlers last. Ray casts run Rebuild
 * first, so they see pending registrations. Components point to their entries through raw links,
 * so a link is cleared before its entry is freed.
 */
#include "engine/physics/physics_world.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <unordered_map>

#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <BulletCollision/CollisionShapes/btEmptyShape.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include "engine/log/log.h"
#include "engine/physics/bullet_math.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_entries.h"
#include "engine/physics/ray_primitives.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"

namespace engine {

using detail::BodyEntry;
using detail::ColliderEntry;
using detail::Owner;
using detail::ToBt;
using detail::ToGlm;

namespace {

// Points closer than this count as touching, as a game engine's contact offset does.
constexpr float kContactOffset = 0.01f;
// Resting bodies sleep below these speeds (m/s, rad/s) after a while.
constexpr float kSleepLinear = 0.05f;
constexpr float kSleepAngular = 0.05f;

// Takes the place of Bullet's default rule, which multiplies the two values. Frictions of 0.4 and
// 0.8 give 0.6 here, where the product would be 0.32.
btScalar AverageFriction(const btCollisionObject* a, const btCollisionObject* b) {
    return (a->getFriction() + b->getFriction()) * 0.5f;
}

btScalar AverageRestitution(const btCollisionObject* a, const btCollisionObject* b) {
    return (a->getRestitution() + b->getRestitution()) * 0.5f;
}

// The pointer leads to the Owner stored inside a ColliderEntry or BodyEntry, set by CreateObject
// and BuildBody. It is valid as long as that entry lives.
Owner* OwnerOf(const btCollisionObject* object) {
    return object ? static_cast<Owner*>(object->getUserPointer()) : nullptr;
}

// The body a collision object moves with, if any.
BodyEntry* BodyOf(const Owner& owner) {
    // An Owner has exactly one of its two pointers set, so the collider can be read without a
    // check once body is null.
    return owner.body ? owner.body : owner.collider->attachedTo;
}

// A compound counts with the layer of its body's object here, whatever the layers of its child
// colliders. Ray queries differ: Passes looks at the collider's own layer.
int LayerOf(const Owner& owner) {
    const Component* c = owner.body ? static_cast<const Component*>(owner.body->body)
                                    : static_cast<const Component*>(owner.collider->collider);
    return c->GetGameObject()->Layer();
}

// Which pairs are worth testing: collisions need a dynamic body, trigger entries a body.
struct PairFilter : btOverlapFilterCallback {
    // Bullet asks this before it adds an overlapping pair to its pair cache. A refused pair gets
    // no manifold, so it neither collides nor shows up in GatherContacts.
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        Owner* a = OwnerOf(static_cast<btCollisionObject*>(p0->m_clientObject));
        Owner* b = OwnerOf(static_cast<btCollisionObject*>(p1->m_clientObject));
        if (!a || !b)
            return false;
        BodyEntry* bodyA = BodyOf(*a);
        BodyEntry* bodyB = BodyOf(*b);
        // A trigger attached to a body must not report that same body. The null check matters: two
        // static colliders both have a null body and would otherwise count as one.
        if (bodyA && bodyA == bodyB)
            return false;
        if (Physics::GetIgnoreLayerCollision(LayerOf(*a), LayerOf(*b)))
            return false;
        bool triggerA = a->collider && a->collider->isTrigger;
        bool triggerB = b->collider && b->collider->isTrigger;
        // One side with a body is enough, kinematic or not. A trigger without a body against a
        // static collider gives false, since neither moves under physics.
        if (triggerA || triggerB)
            return bodyA || bodyB;
        // Static against kinematic and kinematic against kinematic are dropped, because the solver
        // could move neither side.
        bool dynamicA = a->body && !a->body->kinematic;
        bool dynamicB = b->body && !b->body->kinematic;
        return dynamicA || dynamicB;
    }
};

using PairKey = std::pair<uint64_t, uint64_t>;

// Packs the id into one ordered number with the index in the high half: index 3, generation 2
// gives 3 * 2^32 + 2 = 12884901890. A later object with the same index but another generation gets
// a different key.
uint64_t Key(ObjectId id) {
    return (uint64_t(id.index) << 32) | id.generation;
}

// Two colliders touching in one step, as gathered from the manifolds.
struct PairRecord {
    // Which collider is a depends on the manifold that opened the record, so it can differ from
    // step to step. Normals and velocities follow this order; PairKey sorts the ids to be free of
    // it.
    ColliderEntry* a = nullptr;
    ColliderEntry* b = nullptr;
    bool trigger = false;
    // Starts true and is cleared by the first contact that has an awake dynamic body on either
    // side.
    bool asleep = true;
    float impulse = 0.0f;
    struct Point {
        glm::vec3 point;
        glm::vec3 normalTowardsA;
        // Bullet's contact distance: negative when the shapes overlap, positive for a small gap up
        // to kContactOffset.
        float separation;
    };
    std::vector<Point> points;
};

// What a handler call needs once the entries may be gone: ids resolve only while alive.
struct PendingEvent {
    bool trigger = false;
    bool enter = false;
    // The body ids stay null for a collider without a body, and Resolve turns them into null
    // pointers.
    ObjectId colliderA, colliderB, bodyA, bodyB;
    // Velocities from before the step, copied by value because the solver has already changed the
    // bodies' own by the time handlers run.
    glm::vec3 velocityA{0.0f}, velocityB{0.0f};
    float impulse = 0.0f;
    std::vector<PairRecord::Point> points;
};

// Gives null for a null id, for an id that no longer resolves and for an object of another type,
// so callers need just one check.
template <class T>
T* Resolve(ObjectId id) {
    return id.IsNull() ? nullptr : dynamic_cast<T*>(Object::Resolve(id));
}

bool Receives(const GameObject* object) {
    return object && object->IsAlive() && object->ActiveInHierarchy();
}

// Calls a handler on every woken behaviour of the collider's object and of its body's object.
template <class Fn>
void Deliver(Collider& self, Rigidbody* body, Fn&& call) {
    // Both objects are fetched before any handler runs, since a handler may destroy the collider
    // or the body.
    GameObject* own = self.GetGameObject();
    GameObject* bodyObject = body ? body->GetGameObject() : nullptr;
    // When the collider sits on the body's own object the second place becomes null, which keeps
    // its behaviours from being called twice.
    for (GameObject* object : {own, bodyObject == own ? nullptr : bodyObject}) {
        if (!Receives(object))
            continue;
        for (Behaviour* behaviour : object->Behaviours()) {
            // Checked again for each behaviour, because the handler called just before may have
            // destroyed this behaviour, deactivated the object or destroyed the collider.
            if (behaviour->IsAlive() && behaviour->awoken && Receives(object) && self.IsAlive())
                call(*behaviour);
        }
    }
}

// Weights of a, b and c for the point p, found by solving a two by two system of dot products;
// they add up to 1. With a = (0,0,0), b = (1,0,0), c = (0,1,0) and p = (0.25,0.5,0), v is 0.25 and
// w is 0.5, so the result is (0.25, 0.25, 0.5).
glm::vec3 Barycentric(const glm::vec3& p, const glm::vec3& a, const glm::vec3& b, const glm::vec3& c) {
    glm::vec3 v0 = b - a, v1 = c - a, v2 = p - a;
    float d00 = glm::dot(v0, v0), d01 = glm::dot(v0, v1), d11 = glm::dot(v1, v1);
    float d20 = glm::dot(v2, v0), d21 = glm::dot(v2, v1);
    float denominator = d00 * d11 - d01 * d01;
    // A triangle with no usable area would divide by almost zero, so the whole weight goes to
    // corner a. For a right-angled triangle with equal legs the limit is reached at legs of about
    // 0.00001.
    if (std::abs(denominator) < 1e-20f)
        return {1.0f, 0.0f, 0.0f};
    float v = (d11 * d20 - d01 * d21) / denominator;
    float w = (d00 * d21 - d01 * d20) / denominator;
    return {1.0f - v - w, v, w};
}

struct RayCandidate {
    ColliderEntry* collider = nullptr;
    // Position along the cast segment, 0 at its start and 1 at its end; Cast multiplies it by the
    // segment's length.
    float fraction = 1.0f;
    glm::vec3 normal{0.0f};
    // Stays -1 when the hit carries no triangle, as with primitive shapes.
    int triangle = -1;
    btTransform shapeTransform;  // world transform of the shape that was hit
};

// Collects ray hits on the colliders' own objects; compound bodies are noted and tested per child.
struct RayCollector : btCollisionWorld::RayResultCallback {
    // Has to be set before the ray test runs and to outlive it; Cast points it at a local function
    // object.
    const std::function<bool(const ColliderEntry&)>* passes = nullptr;
    bool all = false;
    btVector3 from, to;
    // Mutable because Bullet declares needsCollision const, and this class already records hits
    // while filtering.
    mutable std::vector<RayCandidate> hits;  // all: nearest per collider; else at most one
    mutable std::vector<BodyEntry*> compounds;

    // Does more than filter: shapes with an exact ray test are tested here and their hits stored,
    // and false then tells Bullet to skip the object. True is returned just for shapes left to
    // Bullet's general test, whose results arrive in addSingleResult.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
        Owner* owner = OwnerOf(object);
        if (!owner)
            return false;
        // A compound is one Bullet object with many colliders, which may differ in layer. It is
        // noted once and left to Cast, which filters and tests the children one by one.
        if (owner->body) {
            if (std::find(compounds.begin(), compounds.end(), owner->body) == compounds.end())
                compounds.push_back(owner->body);
            return false;
        }
        if (!(*passes)(*owner->collider))
            return false;
        RayCandidate candidate;
        candidate.collider = owner->collider;
        candidate.shapeTransform = object->getWorldTransform();
        if (!TestPrimitive(*object->getCollisionShape(), candidate))
            return true;  // Bullet's own test
        return false;
    }

    // Exact test of a primitive shape; false when the shape needs Bullet's general test.
    bool TestPrimitive(const btCollisionShape& shape, RayCandidate& candidate) const {
        // Returning true means the shape has been dealt with, even if the ray missed it; the hit
        // itself goes through Offer. Cast relies on this as well when it tests compound children.
        bool hit = false;
        btScalar fraction = 1.0f;
        btVector3 normal;
        if (!detail::RayPrimitive(shape, candidate.shapeTransform, from, to, hit, fraction, normal))
            return false;
        if (hit) {
            candidate.fraction = fraction;
            candidate.normal = ToGlm(normal);
            Offer(candidate);
            // Shortens the range for later tests when just the nearest hit is wanted. With all set
            // the fraction stays at 1, or farther colliders would be cut off.
            if (!all && fraction < m_closestHitFraction)
                const_cast<RayCollector*>(this)->m_closestHitFraction = fraction;
        }
        return true;
    }

    // Reached for colliders with their own object alone, since needsCollision turns compounds
    // away; the owner's collider is therefore set.
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override {
        const btCollisionObject* object = result.m_collisionObject;
        RayCandidate candidate;
        candidate.collider = OwnerOf(object)->collider;
        candidate.fraction = result.m_hitFraction;
        // Bullet may report the normal in the shape's own frame, in which case the object's
        // rotation brings it into world space.
        btVector3 normal = normalInWorldSpace
                               ? result.m_hitNormalLocal
                               : object->getWorldTransform().getBasis() * result.m_hitNormalLocal;
        candidate.normal = ToGlm(normal);
        candidate.triangle = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
        candidate.shapeTransform = object->getWorldTransform();
        Offer(candidate);
        // Returning the unchanged fraction lets Bullet go on reporting hits behind this one. In
        // the nearest-hit case the lowered value makes it ignore them.
        if (all)
            return m_closestHitFraction;
        m_closestHitFraction = result.m_hitFraction;
        m_collisionObject = object;
        return result.m_hitFraction;
    }

    // Nearest mode keeps one slot; the other mode keeps one hit per collider, so a mesh crossed
    // several times appears once. Fractions 0.6 and then 0.4 leave 0.4, and on a tie the first one
    // stays.
    void Offer(const RayCandidate& candidate) const {
        if (!all) {
            if (hits.empty())
                hits.push_back(candidate);
            else if (candidate.fraction < hits[0].fraction)
                hits[0] = candidate;
            return;
        }
        for (RayCandidate& hit : hits) {
            if (hit.collider == candidate.collider) {
                if (candidate.fraction < hit.fraction)
                    hit = candidate;
                return;
            }
        }
        hits.push_back(candidate);
    }
};

// Nearest hit of a ray on one shape, with the triangle it hit.
struct SingleShapeCallback : btCollisionWorld::RayResultCallback {
    // The caller fills in shapeTransform before the test, because normals reported in the shape's
    // frame are rotated by it.
    RayCandidate best;
    bool found = false;
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override {
        // Triangles can be reported in any order along the ray, so a farther or equal hit must not
        // replace the one already held.
        if (found && result.m_hitFraction >= best.fraction)
            return m_closestHitFraction;
        found = true;
        best.fraction = result.m_hitFraction;
        best.normal = ToGlm(normalInWorldSpace ? result.m_hitNormalLocal
                                               : best.shapeTransform.getBasis() * result.m_hitNormalLocal);
        best.triangle = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
        m_closestHitFraction = result.m_hitFraction;
        return result.m_hitFraction;
    }
};

}  // namespace

// Holds the Bullet world, the entries and the steps that keep them in agreement. Bullet keeps raw
// pointers to the collision objects, and the entries are destroyed before the world because they
// are declared after it. PhysicsWorld's destructor therefore takes the objects out first.
struct PhysicsWorld::Impl {
    explicit Impl(PhysicsWorld* owner) : self(owner) {
        // The pair cache keeps the address of the filter, which lives in this same object beside
        // the broadphase.
        world.getPairCache()->setOverlapFilterCallback(&filter);
        world.setGravity(ToBt(Physics::Gravity()));
        // These two hooks are global variables of Bullet, so they apply to every world in the
        // process. Setting them again for a second world writes the same values.
        gCalculateCombinedFrictionCallback = &AverageFriction;
        gCalculateCombinedRestitutionCallback = &AverageRestitution;
    }

    PhysicsWorld* self;
    PairFilter filter;
    // Given to bodies without colliders, since a Bullet rigid body in the world needs some shape.
    btEmptyShape emptyShape;
    // The declaration order counts: the dispatcher uses the configuration, and the world uses the
    // four members above it. Members are destroyed in reverse, so the world goes before the things
    // it points to.
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};

    // Registration order, so that a run is the same every time.
    std::vector<std::unique_ptr<ColliderEntry>> colliders;
    std::vector<std::unique_ptr<BodyEntry>> bodies;
    // Rebuild looks at the per-entry dirty flags only when this is set. Code that marks an entry
    // must therefore set it too, or the change waits for some other one.
    bool topologyDirty = true;
    // Shapes replaced during a rebuild stay alive until the bodies that used them are rebuilt.
    std::vector<std::unique_ptr<detail::BuiltShape>> retiredShapes;
    std::vector<std::unique_ptr<btCompoundShape>> retiredCompounds;

    // Pairs found in the latest step, kept so that the next step can tell an enter from a stay.
    std::set<PairKey> touching;
    std::set<PairKey> triggering;

    // --- placement -------------------------------------------------------------------------------

    void TakeOutOfWorld(BodyEntry& body) {
        // May be called repeatedly. The btRigidBody itself is kept, along with its velocities,
        // until BuildBody adds it again.
        if (body.inWorld) {
            world.removeRigidBody(body.rigid.get());
            body.inWorld = false;
        }
    }

    // Removal comes before the reset, because the world would otherwise hold a pointer to a freed
    // object.
    void DropObject(ColliderEntry& entry) {
        if (entry.object) {
            world.removeCollisionObject(entry.object.get());
            entry.object.reset();
        }
        entry.attachedTo = nullptr;
    }

    // Takes the body out of the world and marks it dirty, as its compound still contains this
    // child's shape. The remaining children keep outdated indices until BuildBody numbers them
    // again. This doesn't set topologyDirty: PlaceCollider already runs inside Rebuild, and
    // Unregister sets it itself.
    void LeaveCompound(ColliderEntry& entry) {
        if (BodyEntry* body = entry.compoundOf) {
            TakeOutOfWorld(*body);
            std::erase(body->children, &entry);
            body->dirty = true;
        }
        entry.compoundOf = nullptr;
        entry.childIndex = -1;
    }

    // The collider's place in the world as its components say it should be.
    struct Placement {
        // When false, neither pointer is set and the collider has no presence in the world. When
        // true, at most one of the two is set, and with both null the collider is static.
        bool simulated = false;
        BodyEntry* compound = nullptr;
        BodyEntry* attached = nullptr;
    };
    Placement Wanted(const ColliderEntry& entry) const {
        Placement p;
        Rigidbody* rb = entry.collider->AttachedRigidbody();
        BodyEntry* body = rb ? rb->Link().Get() : nullptr;
        if (rb && !body)
            return p;  // its body is disabled: so is the collider
        p.simulated = true;
        // Solid colliders become part of the body's compound. A trigger must not add contacts or
        // mass to the body, so it gets its own object that follows the body's object.
        if (body && !entry.collider->IsTrigger())
            p.compound = body;
        else
            p.attached = body;
        return p;
    }

    // Gives a static collider or a trigger its own Bullet object. The entry's shape must exist;
    // PlaceCollider returns earlier when it doesn't.
    void CreateObject(ColliderEntry& entry, BodyEntry* attached) {
        Collider& c = *entry.collider;
        auto object = std::make_unique<btCollisionObject>();
        object->setCollisionShape(entry.shape->shape.get());
        // An object attached to a body moves along with it, so it is marked kinematic rather than
        // static.
        int flags = attached ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
        // Bullet still creates manifolds for such an object, which GatherContacts needs, but the
        // solver applies no push.
        if (c.IsTrigger())
            flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        object->setCollisionFlags(flags);
        if (attached)
            object->setActivationState(DISABLE_DEACTIVATION);
        object->setFriction(c.Friction());
        object->setRestitution(c.Bounciness());
        Transform* t = c.GetTransform();
        entry.lastPosition = t->Position();
        entry.lastRotation = t->Rotation();
        // The centre offset passes through the full transform, scale included. With scale 2, no
        // rotation and centre (0,1,0), the object sits 2 units above the transform's position.
        object->setWorldTransform(ToBt(t->TransformPoint(c.Center()), entry.lastRotation));
        entry.owner = Owner{nullptr, &entry};
        // The address stays good while the list of entries grows, because the list holds pointers
        // and the entries themselves don't move.
        object->setUserPointer(&entry.owner);
        // The group and mask let everything through; with an overlap callback installed, Bullet's
        // pair cache asks PairFilter instead.
        world.addCollisionObject(object.get(), btBroadphaseProxy::DefaultFilter,
                                 btBroadphaseProxy::AllFilter);
        entry.object = std::move(object);
        entry.attachedTo = attached;
    }

    // Moves a collider from where it is to where Wanted says it belongs, rebuilding the shape when
    // it is dirty. Nothing happens if place, trigger state and shape are all current.
    void PlaceCollider(ColliderEntry& entry) {
        Placement want = Wanted(entry);
        bool trigger = entry.collider->IsTrigger();
        bool placed = entry.compoundOf || entry.object;
        bool same = placed == (want.simulated && entry.shape) && entry.compoundOf == want.compound &&
                    entry.attachedTo == want.attached && entry.isTrigger == trigger;
        if (same && !entry.shapeDirty)
            return;
        // The collider must be out of its old place before its shape is replaced, since the
        // compound or the object points to that shape.
        LeaveCompound(entry);
        DropObject(entry);
        entry.isTrigger = trigger;
        // The old shape is set aside, not freed, because the body's previous compound still refers
        // to it until BuildBody has run. The scale is recorded so that SyncIn can notice when it
        // no longer fits.
        if (entry.shapeDirty) {
            if (entry.shape)
                retiredShapes.push_back(std::move(entry.shape));
            entry.builtScale = entry.collider->GetTransform()->LossyScale();
            entry.shape = entry.collider->BuildShape(entry.builtScale);
            entry.shapeDirty = false;
        }
        if (!want.simulated || !entry.shape)
            return;
        // Bullet's triangle mesh shapes can't be used for moving dynamic bodies, so a convex hull
        // stands in. A kinematic body may keep the mesh. The warning is given once per entry.
        if (want.compound && entry.shape->concave && !want.compound->body->IsKinematic()) {
            if (!entry.warnedConcave) {
                Log::Warning("mesh collider of '" + entry.collider->GetGameObject()->Name() +
                             "' is not convex but its body is dynamic: its convex hull is used");
                entry.warnedConcave = true;
            }
            // The mesh goes to the retired list first and the hull is then built from its vertices
            // there, so they are still alive while being read. The hull keeps no positions and
            // hits on it carry no triangle details.
            retiredShapes.push_back(std::move(entry.shape));
            entry.shape = detail::BuildHull(retiredShapes.back()->positions);
        }
        // Here the collider is just queued as a child. Its index and the compound follow in
        // BuildBody, later in the same Rebuild.
        if (want.compound) {
            TakeOutOfWorld(*want.compound);
            want.compound->children.push_back(&entry);
            want.compound->dirty = true;
            entry.compoundOf = want.compound;
        } else {
            CreateObject(entry, want.attached);
        }
    }

    // Builds the compound and its mass data from the current children, creates or updates the
    // btRigidBody and puts it back into the world. The children need finished shapes, which is why
    // PlaceCollider runs for the colliders beforehand.
    void BuildBody(BodyEntry& entry) {
        Rigidbody& rb = *entry.body;
        Transform* t = rb.GetTransform();
        TakeOutOfWorld(entry);
        glm::vec3 position = t->Position();
        glm::quat rotation = t->Rotation();
        glm::quat toLocal = glm::inverse(rotation);

        // Children in the body's frame (the object's pose without scale).
        struct Child {
            ColliderEntry* entry;
            glm::vec3 position;
            glm::quat rotation;
        };
        std::vector<Child> children;
        float volume = 0.0f;
        glm::vec3 weighted(0.0f);
        float friction = 0.0f, restitution = 0.0f;
        for (ColliderEntry* child : entry.children) {
            Collider& c = *child->collider;
            Transform* ct = c.GetTransform();
            // Brings the collider's centre into the body's frame. For a body at (10,0,0) without
            // rotation, a centre at (10,2,0) becomes (0,2,0).
            glm::vec3 p = toLocal * (ct->TransformPoint(c.Center()) - position);
            glm::quat r = toLocal * ct->Rotation();
            children.push_back({child, p, r});
            volume += child->shape->volume;
            // Centroids are weighted by volume, as for a body of even density. Volumes 1 at x = 0
            // and 3 at x = 4 give 12 / 4 = 3.
            weighted += (p + r * child->shape->centroid) * child->shape->volume;
            friction += c.Friction();
            restitution += c.Bounciness();
        }
        glm::vec3 scale = t->LossyScale();
        // A custom centre is multiplied by the object's scale, because the body's frame has none.
        // Without a custom centre or any volume, the object's own position is used, which also
        // avoids dividing by zero.
        if (rb.HasCustomCenterOfMass())
            entry.centerOfMass = rb.CenterOfMass() * scale;
        else
            entry.centerOfMass = volume > 0.0f ? weighted / volume : glm::vec3(0.0f);

        auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(children.size()));
        // Bullet takes a body's origin as its centre of mass, so the children are shifted by that
        // amount. The index stored here matches both the compound and entry.children; ColliderAt
        // and Cast depend on that.
        for (size_t i = 0; i < children.size(); ++i) {
            children[i].entry->childIndex = static_cast<int>(i);
            compound->addChildShape(ToBt(children[i].position - entry.centerOfMass, children[i].rotation),
                                    children[i].entry->shape->shape.get());
        }
        entry.kinematic = rb.IsKinematic();
        // Bullet expects mass 0 for a body that the solver must not move.
        float mass = entry.kinematic ? 0.0f : rb.Mass();
        btVector3 inertia(0, 0, 0);
        if (!entry.kinematic) {
            // Without shapes there is nothing to compute an inertia from. A sixth of the mass is
            // that of a solid cube with sides of 1, so 3 kg gives 0.5 about each axis.
            if (children.empty())
                inertia = btVector3(1, 1, 1) * (mass / 6.0f);
            else
                compound->calculateLocalInertia(mass, inertia);
        }
        btCollisionShape* shape =
            children.empty() ? static_cast<btCollisionShape*>(&emptyShape) : compound.get();
        // The component's stored velocities are read just when the Bullet body is first made. A
        // rebuild keeps the body and with it the velocities it has now.
        if (!entry.rigid) {
            btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
            entry.rigid = std::make_unique<btRigidBody>(info);
            entry.rigid->setLinearVelocity(ToBt(rb.Velocity()));
            entry.rigid->setAngularVelocity(ToBt(rb.AngularVelocity()));
        } else {
            entry.rigid->setCollisionShape(shape);
            entry.rigid->setMassProps(mass, inertia);
        }
        // Retired after the body has switched to its new shape, so nothing points to the old
        // compound when Rebuild frees it.
        if (entry.compound)
            retiredCompounds.push_back(std::move(entry.compound));
        entry.compound = std::move(compound);

        btRigidBody& body = *entry.rigid;
        // Keeps the world from overwriting the body's gravity when it is added; SyncIn sets it for
        // each body from UseGravity.
        body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        // Bullet's own damping is off because SyncIn applies the drag, and both together would
        // slow the body twice.
        body.setDamping(0.0f, 0.0f);
        body.setSleepingThresholds(kSleepLinear, kSleepAngular);
        if (!children.empty()) {
            // A Bullet body has a single friction and restitution, so the children's values are
            // averaged.
            body.setFriction(friction / float(children.size()));
            body.setRestitution(restitution / float(children.size()));
        }
        int flags = body.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
        if (entry.kinematic) {
            body.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
            body.setLinearVelocity(btVector3(0, 0, 0));
            body.setAngularVelocity(btVector3(0, 0, 0));
            body.forceActivationState(DISABLE_DEACTIVATION);
        } else {
            body.setCollisionFlags(flags);
            // The state is forced because the ordinary setter leaves a body in
            // DISABLE_DEACTIVATION as it is. A body that was kinematic before could then not fall
            // asleep.
            body.forceActivationState(ACTIVE_TAG);
            body.activate(true);
            // Fast small bodies would pass through thin ground in one step.
            btVector3 low, high;
            shape->getAabb(btTransform::getIdentity(), low, high);
            btVector3 size = high - low;
            // With a smallest extent of 0.2, the swept test starts once a step moves the body more
            // than 0.1, using a sphere of radius 0.04. The lower limit of 0.01 keeps the threshold
            // above zero, which Bullet takes as switched off.
            float smallest = std::max(0.01f, std::min({size.x(), size.y(), size.z()}));
            body.setCcdMotionThreshold(smallest * 0.5f);
            body.setCcdSweptSphereRadius(smallest * 0.2f);
        }
        body.updateInertiaTensor();
        // Bullet's pose is that of the centre of mass; SyncOut reverses this sum.
        btTransform pose = ToBt(position + rotation * entry.centerOfMass, rotation);
        body.setCenterOfMassTransform(pose);
        // Bullet derives a kinematic body's velocity from the difference between this pose and the
        // current one. Setting both alike keeps a rebuild from looking like a sudden motion.
        body.setInterpolationWorldTransform(pose);
        entry.lastPosition = position;
        entry.lastRotation = rotation;
        entry.owner = Owner{&entry, nullptr};
        body.setUserPointer(&entry.owner);
        world.addRigidBody(&body, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
        entry.inWorld = true;
        entry.dirty = false;
    }

    // Colliders come first because placing them changes the children of bodies and marks those
    // dirty. Both loops follow registration order. The retired shapes go last, once no body refers
    // to them any more.
    void Rebuild() {
        if (!topologyDirty)
            return;
        topologyDirty = false;
        for (auto& entry : colliders)
            PlaceCollider(*entry);
        for (auto& entry : bodies) {
            // The second test catches bodies not yet added and those taken out while a child
            // joined or left.
            if (entry->dirty || !entry->inWorld)
                BuildBody(*entry);
        }
        retiredShapes.clear();
        retiredCompounds.clear();
    }

    // --- stepping ----------------------------------------------------------------------------------

    void SyncIn(float dt) {
        glm::vec3 gravity = Physics::Gravity();
        world.setGravity(ToBt(gravity));
        for (auto& entry : bodies) {
            if (!entry->inWorld)
                continue;
            Rigidbody& rb = *entry->body;
            btRigidBody& body = *entry->rigid;
            Transform* t = rb.GetTransform();
            glm::vec3 position = t->Position();
            glm::quat rotation = t->Rotation();
            // An exact comparison works because lastPosition and lastRotation were read from, or
            // written to, this same Transform.
            bool moved = position != entry->lastPosition || rotation != entry->lastRotation;
            bool hasTarget = rb.TakeMoveTarget(position, rotation);
            // For kinematic bodies just the world transform is set, not the interpolation one.
            // Bullet works out a velocity from the gap between them, which lets the body push what
            // it touches: 0.1 m in a step of 0.02 s counts as 5 m/s. Forces have no effect on such
            // a body and are dropped.
            if (entry->kinematic) {
                if (hasTarget) {
                    // Reached during the step; the transform follows after it.
                    body.setWorldTransform(ToBt(position + rotation * entry->centerOfMass, rotation));
                    entry->lastPosition = position;
                    entry->lastRotation = rotation;
                    t->SetPositionAndRotation(position, rotation);
                    // Read back because the Transform may return slightly different values than
                    // were set, and the exact comparison in the next step would take that for a
                    // move.
                    entry->lastPosition = t->Position();
                    entry->lastRotation = t->Rotation();
                } else if (moved) {
                    body.setWorldTransform(ToBt(position + rotation * entry->centerOfMass, rotation));
                    entry->lastPosition = position;
                    entry->lastRotation = rotation;
                }
                rb.ClearPendingForces();
                entry->preStepVelocity = ToGlm(body.getLinearVelocity());
                continue;
            }
            // A dynamic body is put straight at its new pose. With both transforms equal, the jump
            // adds no velocity; the body keeps the one it had and is woken.
            if (moved || hasTarget) {
                btTransform pose = ToBt(position + rotation * entry->centerOfMass, rotation);
                body.setCenterOfMassTransform(pose);
                body.setInterpolationWorldTransform(pose);
                body.activate(true);
            }
            // The sums are taken and cleared together, so a force acts for one step. A zero sum is
            // skipped because applying it would wake a resting body.
            glm::vec3 force = rb.PendingForce();
            glm::vec3 torque = rb.PendingTorque();
            rb.ClearPendingForces();
            if (force != glm::vec3(0.0f) || torque != glm::vec3(0.0f)) {
                body.applyCentralForce(ToBt(force));
                body.applyTorque(ToBt(torque));
                body.activate(true);
            }
            body.setGravity(ToBt(rb.UseGravity() ? gravity : glm::vec3(0.0f)));
            // Dividing by 1 + dt * drag can slow a body but not reverse it, however large the
            // drag. A speed of 10 with drag 1 and dt 0.02 becomes 10 / 1.02, about 9.8. Sleeping
            // bodies are left alone.
            if (body.isActive()) {
                // Per-step damping as game engines apply it.
                body.setLinearVelocity(body.getLinearVelocity() * (1.0f / (1.0f + dt * rb.Drag())));
                body.setAngularVelocity(body.getAngularVelocity() * (1.0f / (1.0f + dt * rb.AngularDrag())));
            }
            // Taken before the solver changes it; GatherContacts uses it for the impact velocity.
            entry->preStepVelocity = ToGlm(body.getLinearVelocity());
        }
        for (auto& entry : colliders) {
            Transform* t = entry->collider->GetTransform();
            // A shape is built for one scale, so a change calls for a new one. The second Rebuild
            // in FixedStep makes it, and places the collider anew at the same time.
            if (t->LossyScale() != entry->builtScale) {
                entry->shapeDirty = true;
                topologyDirty = true;
                continue;
            }
            // Colliders inside a compound have no object of their own and move with their body.
            if (!entry->object)
                continue;
            glm::vec3 position = t->Position();
            glm::quat rotation = t->Rotation();
            if (position == entry->lastPosition && rotation == entry->lastRotation)
                continue;
            entry->lastPosition = position;
            entry->lastRotation = rotation;
            entry->object->setWorldTransform(ToBt(t->TransformPoint(entry->collider->Center()), rotation));
            // Brings the object's bounding box in the broadphase into line with its new pose.
            world.updateSingleAabb(entry->object.get());
        }
    }

    // Writes the solver's result to dynamic bodies' transforms. Kinematic bodies are left out,
    // since for them the transform is the source.
    void SyncOut() {
        for (auto& entry : bodies) {
            if (entry->kinematic || !entry->inWorld)
                continue;
            Rigidbody& rb = *entry->body;
            btRigidBody& body = *entry->rigid;
            // A spin of 14 with a limit of 7 is scaled by 0.5, so the axis stays the same. The
            // limit takes hold after the step and shapes the next one.
            btVector3 spin = body.getAngularVelocity();
            float limit = rb.MaxAngularVelocity();
            if (spin.length() > limit)
                body.setAngularVelocity(spin * (limit / spin.length()));
            const btTransform& pose = body.getWorldTransform();
            glm::quat rotation = glm::normalize(ToGlm(pose.getRotation()));
            // Goes back from the centre of mass to the object's position, with the rotation
            // normalised first to remove rounding drift.
            glm::vec3 position = ToGlm(pose.getOrigin()) - rotation * entry->centerOfMass;
            Transform* t = rb.GetTransform();
            t->SetPositionAndRotation(position, rotation);
            // Read back from the Transform so that the next SyncIn doesn't mistake this write for
            // a move made by a script.
            entry->lastPosition = t->Position();
            entry->lastRotation = t->Rotation();
            rb.StoreVelocities(ToGlm(body.getLinearVelocity()), ToGlm(body.getAngularVelocity()));
        }
    }

    // Finds which collider a contact belongs to. The index matters just for compounds, where it is
    // the child's number; one out of range falls back to the first child, and a body without
    // children gives null.
    ColliderEntry* ColliderAt(const Owner& owner, int childIndex) const {
        if (owner.collider)
            return owner.collider;
        const auto& children = owner.body->children;
        if (children.empty())
            return nullptr;
        if (childIndex >= 0 && childIndex < static_cast<int>(children.size()))
            return children[childIndex];
        return children.front();
    }

    // Static and kinematic sides don't count as awake, so a body sleeping on a moving platform's
    // collider reports no contacts. A body merely about to sleep still counts as awake.
    static bool Awake(const Owner& owner) {
        return owner.body && !owner.body->kinematic &&
               owner.body->rigid->getActivationState() != ISLAND_SLEEPING;
    }

    // Merges Bullet's contact points into one record per collider pair, then turns the records
    // into events. The events hold ids and copies in place of entries, because handlers may change
    // the world while the events are delivered.
    std::vector<PendingEvent> GatherContacts() {
        std::vector<PairRecord> records;
        // Maps two colliders to their place in records. The records keep the manifolds' order, so
        // the events don't depend on how the hash maps are laid out.
        std::unordered_map<ColliderEntry*, std::unordered_map<ColliderEntry*, size_t>> index;
        int manifolds = dispatcher.getNumManifolds();
        for (int m = 0; m < manifolds; ++m) {
            btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(m);
            Owner* owner0 = OwnerOf(manifold->getBody0());
            Owner* owner1 = OwnerOf(manifold->getBody1());
            if (!owner0 || !owner1)
                continue;
            for (int p = 0; p < manifold->getNumContacts(); ++p) {
                const btManifoldPoint& point = manifold->getContactPoint(p);
                // Bullet keeps points alive across small gaps. A distance of 0.015 is skipped
                // here, while 0.005 or an overlap of -0.002 counts as touching.
                if (point.getDistance() > kContactOffset)
                    continue;
                ColliderEntry* c0 = ColliderAt(*owner0, point.m_index0);
                ColliderEntry* c1 = ColliderAt(*owner1, point.m_index1);
                if (!c0 || !c1)
                    continue;
                bool swapped = false;
                size_t at;
                // The same pair can turn up with its sides exchanged. It must land in the existing
                // record, where c1 is then a.
                if (auto it = index[c1].find(c0); it != index[c1].end()) {
                    at = it->second;
                    swapped = true;
                } else if (auto it2 = index[c0].find(c1); it2 != index[c0].end()) {
                    at = it2->second;
                } else {
                    at = records.size();
                    index[c0][c1] = at;
                    PairRecord record;
                    record.a = c0;
                    record.b = c1;
                    record.trigger = c0->isTrigger || c1->isTrigger;
                    records.push_back(std::move(record));
                }
                // Fetched after the push, which may have moved the vector's elements.
                PairRecord& record = records[at];
                record.asleep = record.asleep && !Awake(*owner0) && !Awake(*owner1);
                record.impulse += point.getAppliedImpulse();
                glm::vec3 normal = ToGlm(point.m_normalWorldOnB);  // from body1 towards body0
                glm::vec3 middle =
                    (ToGlm(point.getPositionWorldOnA()) + ToGlm(point.getPositionWorldOnB())) * 0.5f;
                // Bullet's normal points towards body0. If the record was opened the other way
                // round, its a is on the body1 side and the normal has to be flipped.
                record.points.push_back({middle, swapped ? -normal : normal, point.getDistance()});
            }
        }

        std::set<PairKey> nowTouching, nowTriggering;
        std::vector<PendingEvent> events;
        for (PairRecord& record : records) {
            // Sorting the two keys gives a pair the same name in every step, whichever side came
            // first.
            PairKey key{Key(record.a->id), Key(record.b->id)};
            if (key.first > key.second)
                std::swap(key.first, key.second);
            std::set<PairKey>& now = record.trigger ? nowTriggering : nowTouching;
            const std::set<PairKey>& before = record.trigger ? triggering : touching;
            // Stored before the quiet pairs are skipped. A sleeping pair thus remains known as
            // touching, and waking it gives a stay rather than a second enter.
            now.insert(key);
            bool enter = !before.count(key);
            // Resting bodies report nothing, and triggers only their entry.
            if ((record.trigger && !enter) || (!record.trigger && record.asleep))
                continue;
            PendingEvent event;
            event.trigger = record.trigger;
            event.enter = enter;
            event.colliderA = record.a->id;
            event.colliderB = record.b->id;
            BodyEntry* bodyA = record.a->compoundOf ? record.a->compoundOf : record.a->attachedTo;
            BodyEntry* bodyB = record.b->compoundOf ? record.b->compoundOf : record.b->attachedTo;
            if (bodyA) {
                event.bodyA = bodyA->id;
                event.velocityA = bodyA->preStepVelocity;
            }
            if (bodyB) {
                event.bodyB = bodyB->id;
                event.velocityB = bodyB->preStepVelocity;
            }
            event.impulse = record.impulse;
            event.points = std::move(record.points);
            events.push_back(std::move(event));
        }
        // Replaces the earlier sets as a whole, so a pair that was not found this step drops out
        // and counts as an enter when it touches again.
        touching = std::move(nowTouching);
        triggering = std::move(nowTriggering);
        return events;
    }

    // Delivers each event twice, with the sides exchanged. Ids are resolved anew for each side,
    // because a handler called earlier may have destroyed or disabled what this one needs.
    static void Dispatch(const std::vector<PendingEvent>& events) {
        for (const PendingEvent& event : events) {
            for (int side = 0; side < 2; ++side) {
                Collider* self = Resolve<Collider>(side == 0 ? event.colliderA : event.colliderB);
                Collider* other = Resolve<Collider>(side == 0 ? event.colliderB : event.colliderA);
                if (!self || !other || !self->IsActiveAndEnabled() || !other->IsActiveAndEnabled())
                    continue;
                Rigidbody* selfBody = Resolve<Rigidbody>(side == 0 ? event.bodyA : event.bodyB);
                Rigidbody* otherBody = Resolve<Rigidbody>(side == 0 ? event.bodyB : event.bodyA);
                if (event.trigger) {
                    Deliver(*self, selfBody, [&](Behaviour& b) {
                        // The other collider may have been destroyed by the behaviour called just
                        // before.
                        if (other->IsAlive())
                            b.OnTriggerEnter(*other);
                    });
                    continue;
                }
                Collision collision;
                collision.collider = other;
                collision.rigidbody = otherBody;
                // The other side's velocity minus one's own. If A falls at -5 onto a resting B, A
                // is told +5 and B is told -5.
                collision.relativeVelocity =
                    side == 0 ? event.velocityB - event.velocityA : event.velocityA - event.velocityB;
                collision.impulse = event.impulse;
                collision.contacts.reserve(event.points.size());
                for (const PairRecord::Point& p : event.points) {
                    ContactPoint contact;
                    contact.point = p.point;
                    // Turned so that the normal points towards the collider whose handlers are
                    // called.
                    contact.normal = side == 0 ? p.normalTowardsA : -p.normalTowardsA;
                    contact.separation = p.separation;
                    contact.thisCollider = self;
                    contact.otherCollider = other;
                    collision.contacts.push_back(contact);
                }
                Deliver(*self, selfBody, [&](Behaviour& b) {
                    if (event.enter)
                        b.OnCollisionEnter(collision);
                    else
                        b.OnCollisionStay(collision);
                });
            }
        }
    }

    // --- queries -----------------------------------------------------------------------------------

    bool Passes(const ColliderEntry& entry, const RaycastQuery& query, bool hitTriggers) const {
        const Collider& c = *entry.collider;
        // Destroyed this frame: still in the world until the end of the frame, but gone for queries.
        if (!c.IsAlive() || !c.GetGameObject()->IsAlive())
            return false;
        // Bit n of the mask stands for layer n. A mask of 5, binary 101, lets layers 0 and 2
        // through and rejects layer 1.
        if (!((query.layerMask >> c.GetGameObject()->Layer()) & 1u))
            return false;
        if (entry.isTrigger && !hitTriggers)
            return false;
        // Covers the body's solid colliders and its attached triggers alike.
        if (query.ignoreBody) {
            BodyEntry* body = entry.compoundOf ? entry.compoundOf : entry.attachedTo;
            if (body && body->body == query.ignoreBody)
                return false;
        }
        return true;
    }

    // Length of ray that reaches past everything in the world (a finite ray keeps hit precision).
    float ReachFrom(const glm::vec3& origin) const {
        // Takes the farthest corner of the broadphase's bounds. The three bits of corner choose
        // low or high for x, y and z: 5, binary 101, is high x, low y, high z.
        btVector3 low, high;
        broadphase.getBroadphaseAabb(low, high);
        float reach = 0.0f;
        for (int corner = 0; corner < 8; ++corner) {
            glm::vec3 c(corner & 1 ? high.x() : low.x(), corner & 2 ? high.y() : low.y(),
                        corner & 4 ? high.z() : low.z());
            reach = std::max(reach, glm::length(c - origin));
        }
        // The extra unit carries the ray past the farthest corner and keeps the length above zero.
        // Bounds from (0,0,0) to (3,4,0) seen from the origin give 5 + 1 = 6.
        return reach + 1.0f;
    }

    // Works in two passes: Bullet's ray test handles colliders with their own objects and collects
    // the compounds, whose children are then tested here. Both passes feed the same collector, so
    // nearest and all mean the same for either kind.
    std::vector<RaycastHit> Cast(const glm::vec3& origin, const glm::vec3& direction,
                                 const RaycastQuery& query, bool all) {
        // Builds pending changes first, so that child indices and compounds are current. It
        // doesn't run SyncIn, so objects that need no rebuild are tested at their last synced
        // pose.
        Rebuild();
        float length = glm::length(direction);
        // The comparisons are negated so that NaN is rejected along with zero and negative values.
        if (!(length > 0.0f) || !std::isfinite(length) || !(query.maxDistance > 0.0f))
            return {};
        glm::vec3 unit = direction / length;
        // The default maximum is infinite, which would give no usable end point, so the world's
        // extent limits it.
        float reach = std::min(query.maxDistance, ReachFrom(origin));
        btVector3 from = ToBt(origin);
        btVector3 to = ToBt(origin + unit * reach);
        bool hitTriggers =
            query.triggers == QueryTriggerInteraction::Collide ||
            (query.triggers == QueryTriggerInteraction::UseGlobal && Physics::QueriesHitTriggers());
        std::function<bool(const ColliderEntry&)> passes = [&](const ColliderEntry& e) {
            return Passes(e, query, hitTriggers);
        };
        RayCollector collector;
        // The default sub-simplex cast loses precision on large boxes (a ground slab).
        collector.m_flags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
        collector.passes = &passes;
        collector.all = all;
        collector.from = from;
        collector.to = to;
        world.rayTest(from, to, collector);

        btTransform fromPose(btQuaternion::getIdentity(), from);
        btTransform toPose(btQuaternion::getIdentity(), to);
        for (BodyEntry* body : collector.compounds) {
            // An ignored body is skipped as a whole; Passes would reject its children anyway.
            if (body->body == query.ignoreBody || !body->compound)
                continue;
            for (ColliderEntry* child : body->children) {
                if (!Passes(*child, query, hitTriggers))
                    continue;
                // The compound's child transforms are relative to the centre of mass, just as the
                // rigid body's world transform is.
                btTransform pose =
                    body->rigid->getWorldTransform() * body->compound->getChildTransform(child->childIndex);
                RayCandidate primitive;
                primitive.collider = child;
                primitive.shapeTransform = pose;
                if (collector.TestPrimitive(*child->shape->shape, primitive))
                    continue;
                // Bullet's single test wants a collision object, so a temporary one carries the
                // child's shape and pose. It isn't added to the world.
                btCollisionObject probe;
                probe.setCollisionShape(child->shape->shape.get());
                probe.setWorldTransform(pose);
                SingleShapeCallback single;
                single.m_flags = collector.m_flags;
                single.best.shapeTransform = pose;
                btCollisionWorld::rayTestSingle(fromPose, toPose, &probe, child->shape->shape.get(), pose,
                                                single);
                // This callback starts with its own full range, so a hit has to be compared with
                // the nearest one found so far. When collecting everything, distance doesn't
                // matter.
                if (single.found && (all || single.best.fraction <= collector.m_closestHitFraction)) {
                    single.best.collider = child;
                    collector.Offer(single.best);
                    if (!all)
                        collector.m_closestHitFraction = single.best.fraction;
                }
            }
        }

        std::vector<RaycastHit> hits;
        for (const RayCandidate& candidate : collector.hits) {
            RaycastHit hit;
            // A fraction of 0.25 on a reach of 40 is a distance of 10.
            hit.distance = candidate.fraction * reach;
            hit.point = origin + unit * hit.distance;
            // Without a usable normal the hit faces back along the ray, which avoids normalising a
            // zero vector.
            hit.normal = glm::length(candidate.normal) > 0.0f ? glm::normalize(candidate.normal) : -unit;
            hit.collider = candidate.collider->collider;
            BodyEntry* body = candidate.collider->compoundOf ? candidate.collider->compoundOf
                                                             : candidate.collider->attachedTo;
            hit.rigidbody = body ? body->body : nullptr;
            const detail::BuiltShape& shape = *candidate.collider->shape;
            int triangle = candidate.triangle;
            // The bound asks for three whole indices: with 12 indices triangle 3 passes, as 11 <
            // 12, and triangle 4 doesn't. Convex shapes are left out because a hull keeps no
            // triangles.
            if (shape.concave && triangle >= 0 && size_t(triangle) * 3 + 2 < shape.indices.size()) {
                hit.triangleIndex = triangle;
                // The stored positions already contain the scale, so undoing the shape's rotation
                // and translation is enough.
                glm::vec3 local = ToGlm(candidate.shapeTransform.inverse() * ToBt(hit.point));
                int i0 = shape.indices[triangle * 3], i1 = shape.indices[triangle * 3 + 1],
                    i2 = shape.indices[triangle * 3 + 2];
                hit.barycentricCoordinate =
                    Barycentric(local, shape.positions[i0], shape.positions[i1], shape.positions[i2]);
                // Texture coordinates match the positions one to one, so the same indices and
                // weights apply. A mesh without them leaves the hit's default.
                if (!shape.uv.empty()) {
                    const glm::vec3& w = hit.barycentricCoordinate;
                    hit.textureCoord = shape.uv[i0] * w.x + shape.uv[i1] * w.y + shape.uv[i2] * w.z;
                }
            }
            hits.push_back(std::move(hit));
        }
        // Hits arrive in the order the objects were visited, with compound children last, so they
        // are sorted by distance here.
        std::sort(hits.begin(), hits.end(),
                  [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
        return hits;
    }
};

namespace {

// Makes the world's entry for a component and links the two (once).
template <class Entry, class C>
void AddEntry(std::vector<std::unique_ptr<Entry>>& entries, C& component, C* Entry::*member,
              PhysicsWorld* world) {
    // A component that is already linked keeps its entry, which makes a repeated registration
    // harmless to the lists.
    if (component.Link().Get())
        return;
    auto entry = std::make_unique<Entry>();
    (*entry).*member = &component;
    entry->id = component.Id();
    entry->world = world;
    // The link is a raw pointer; it stays valid when the unique_ptr moves into the vector, since
    // the entry itself stays put.
    component.Link().Set(entry.get());
    entries.push_back(std::move(entry));
}

}  // namespace

PhysicsWorld::PhysicsWorld() : mImpl(std::make_unique<Impl>(this)) {}

// Takes objects out while the Bullet world still exists and clears the links. Colliders inside
// compounds have no object of their own and leave with their body in the second loop.
PhysicsWorld::~PhysicsWorld() {
    // Components that outlive their world (never in normal unloading) must not reach back into it.
    for (auto& entry : mImpl->colliders) {
        mImpl->DropObject(*entry);
        entry->collider->Link().Set(nullptr);
    }
    for (auto& entry : mImpl->bodies) {
        mImpl->TakeOutOfWorld(*entry);
        entry->body->Link().Set(nullptr);
    }
}

// The order matters: poses are written out before the handlers run, so these see the result of the
// step. Handlers come last and can register or destroy components without disturbing Bullet in
// mid-step.
void PhysicsWorld::FixedStep(float dt) {
    Impl& impl = *mImpl;
    impl.Rebuild();
    impl.SyncIn(dt);
    impl.Rebuild();  // scale changes found while syncing
    // With zero substeps allowed, Bullet makes one step of exactly dt instead of dividing time
    // into steps of its own.
    impl.world.stepSimulation(dt, 0);
    impl.SyncOut();
    Impl::Dispatch(impl.GatherContacts());
}

bool PhysicsWorld::Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit,
                           const RaycastQuery& query) {
    std::vector<RaycastHit> hits = mImpl->Cast(origin, direction, query, false);
    // A miss resets the caller's hit, so no details from an earlier cast remain. Moving the front
    // element out doesn't empty the vector, so the return value still holds.
    hit = hits.empty() ? RaycastHit{} : std::move(hits.front());
    return !hits.empty();
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(const glm::vec3& origin, const glm::vec3& direction,
                                                 const RaycastQuery& query) {
    return mImpl->Cast(origin, direction, query, true);
}

// Counts Bullet objects, not colliders: a body with three solid colliders is one, and a trigger on
// it is another.
int PhysicsWorld::SimulatedObjectCount() const {
    return mImpl->world.getNumCollisionObjects();
}

// Null for a component without an object or scene, or on a template; callers have to expect that.
PhysicsWorld* PhysicsWorld::For(const Component& component) {
    GameObject* owner = component.GetGameObject();
    if (!owner || !owner->GetScene() || owner->IsTemplate())
        return nullptr;
    return &owner->GetScene()->System<PhysicsWorld>();
}

// Makes the entry alone. The collider gets its shape and its place in the next Rebuild, by a step
// or a query.
void PhysicsWorld::Register(Collider& collider) {
    AddEntry(mImpl->colliders, collider, &ColliderEntry::collider, this);
    mImpl->topologyDirty = true;
}

void PhysicsWorld::Unregister(Collider& collider) {
    ColliderEntry* entry = collider.Link().Get();
    if (!entry)
        return;
    // Both calls are made because the collider may be in either place; the one that doesn't apply
    // changes nothing in the world.
    mImpl->LeaveCompound(*entry);
    mImpl->DropObject(*entry);
    collider.Link().Set(nullptr);
    // Its shape may still be a child of a body that is rebuilt at the next sync.
    if (entry->shape)
        mImpl->retiredShapes.push_back(std::move(entry->shape));
    // Frees the entry, so this comes after the last use of it and after the link is cleared.
    std::erase_if(mImpl->colliders, [&](const auto& e) { return e.get() == entry; });
    mImpl->topologyDirty = true;
}

void PhysicsWorld::Register(Rigidbody& body) {
    AddEntry(mImpl->bodies, body, &BodyEntry::body, this);
    mImpl->topologyDirty = true;
}

void PhysicsWorld::Unregister(Rigidbody& body) {
    BodyEntry* entry = body.Link().Get();
    if (!entry)
        return;
    // Saved so that a body registered again later starts with the velocity it had; BuildBody reads
    // it when it creates the new Bullet body.
    if (entry->inWorld) {
        body.StoreVelocities(ToGlm(entry->rigid->getLinearVelocity()),
                             ToGlm(entry->rigid->getAngularVelocity()));
    }
    mImpl->TakeOutOfWorld(*entry);
    // The children's pointers to this entry must go before it is freed. The next Rebuild then
    // finds them unplaced and asks Wanted where they belong.
    for (ColliderEntry* child : entry->children) {
        child->compoundOf = nullptr;
        child->childIndex = -1;
    }
    // Triggers that follow this body also hold a pointer to its entry. Dropping their objects
    // clears it, and the next Rebuild decides on a new place.
    for (auto& collider : mImpl->colliders) {
        if (collider->attachedTo == entry)
            mImpl->DropObject(*collider);
    }
    body.Link().Set(nullptr);
    if (entry->compound)
        mImpl->retiredCompounds.push_back(std::move(entry->compound));
    std::erase_if(mImpl->bodies, [&](const auto& e) { return e.get() == entry; });
    mImpl->topologyDirty = true;
}

// Without a link the collider isn't registered and there is nothing to do, since registering
// builds its shape anyway.
void PhysicsWorld::ShapeChanged(Collider& collider) {
    if (ColliderEntry* entry = collider.Link().Get()) {
        entry->shapeDirty = true;
        mImpl->topologyDirty = true;
    }
}

void PhysicsWorld::BodyChanged(Rigidbody& body) {
    if (BodyEntry* entry = body.Link().Get()) {
        // Marks the body for BuildBody, which reads mass, centre of mass and the kinematic flag
        // from the component again.
        entry->dirty = true;
        // A kinematic switch may change how a child mesh can be used.
        for (ColliderEntry* child : entry->children)
            child->shapeDirty = true;
        mImpl->topologyDirty = true;
    }
}

}  // namespace engine
