/*
 * Turns Bullet's contact manifolds into at most one event per pair of colliders. Points are first
 * merged into one record per pair, since a compound can put several pairs into one manifold. Each
 * record is then compared with the pairs of the previous call to tell an entry from a stay. The
 * sets touching and triggering carry that memory between calls, so every call changes what the
 * next one reports as new.
 */
#include "engine/physics/physics_world_impl.h"

#include <unordered_map>

#include "engine/physics/bullet_math.h"

namespace engine {

using detail::BodyEntry;
using detail::ColliderEntry;
using detail::Owner;
using detail::OwnerOf;
using detail::PairRecord;
using detail::PendingEvent;
using detail::ToGlm;

namespace {

// Points closer than this count as touching, as a game engine's contact offset does.
constexpr float kContactOffset = 0.01f;

// The index fills the high half and the generation the low one: index 2 with generation 5 gives
// 0x200000005.
uint64_t Key(ObjectId id) {
    return (uint64_t(id.index) << 32) | id.generation;
}

}  // namespace

// For a body, the child index picks the collider, which works because BuildBody adds the shapes in
// the order of children. An index outside the list, such as -1, falls back to the first child; a
// body without children gives null, and the point is skipped.
ColliderEntry* PhysicsWorld::Impl::ColliderAt(const Owner& owner, int childIndex) const {
    if (owner.collider)
        return owner.collider;
    const auto& children = owner.body->children;
    if (children.empty())
        return nullptr;
    if (childIndex >= 0 && childIndex < static_cast<int>(children.size()))
        return children[childIndex];
    return children.front();
}

// False for a collider with its own object and for a kinematic body, so only a dynamic body that
// is not sleeping keeps a pair awake.
bool PhysicsWorld::Impl::Awake(const Owner& owner) {
    return owner.body && !owner.body->kinematic && owner.body->rigid->getActivationState() != ISLAND_SLEEPING;
}

std::vector<PendingEvent> PhysicsWorld::Impl::GatherContacts() {
    std::vector<PairRecord> records;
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
            // Distance is negative when shapes overlap, so those points pass; a gap of 0.005
            // counts as touching, one of 0.02 does not.
            if (point.getDistance() > kContactOffset)
                continue;
            ColliderEntry* c0 = ColliderAt(*owner0, point.m_index0);
            ColliderEntry* c1 = ColliderAt(*owner1, point.m_index1);
            if (!c0 || !c1)
                continue;
            bool swapped = false;
            size_t at;
            // The same two colliders may come up in either order, so the reversed pair is looked
            // up first. A hit means that the record's a is this point's c1, and the normal is
            // flipped below to keep pointing towards a.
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
            PairRecord& record = records[at];
            // One point with an awake body clears this for the whole record.
            record.asleep = record.asleep && !Awake(*owner0) && !Awake(*owner1);
            record.impulse += point.getAppliedImpulse();
            glm::vec3 normal = ToGlm(point.m_normalWorldOnB);  // from body1 towards body0
            glm::vec3 middle =
                (ToGlm(point.getPositionWorldOnA()) + ToGlm(point.getPositionWorldOnB())) * 0.5f;
            record.points.push_back({middle, swapped ? -normal : normal, point.getDistance()});
        }
    }

    std::set<PairKey> nowTouching, nowTriggering;
    std::vector<PendingEvent> events;
    for (PairRecord& record : records) {
        PairKey key{Key(record.a->id), Key(record.b->id)};
        // Sorted so that keys (5, 3) and (3, 5) are the same pair, whichever collider came first
        // in this call.
        if (key.first > key.second)
            std::swap(key.first, key.second);
        std::set<PairKey>& now = record.trigger ? nowTriggering : nowTouching;
        const std::set<PairKey>& before = record.trigger ? triggering : touching;
        // Noted before the skip below, so that a resting pair is still remembered and does not
        // count as an entry when it wakes.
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
    // Replaced whole: a pair missing this time is forgotten, and its next contact is an entry
    // again.
    touching = std::move(nowTouching);
    triggering = std::move(nowTriggering);
    return events;
}

}  // namespace engine
