/*
 * Turns a ray and a query into hits on the colliders of one scene. Cast brings the world up to
 * date, lets Bullet walk the broad phase with a RayCollector that tests objects or notes compound
 * bodies, then tests those bodies child by child, and last converts the candidates to RaycastHit.
 * Raycast asks for the nearest hit, RaycastAll for the nearest on each collider. Until that
 * conversion a distance is a fraction of the ray between `from` and `to`. The candidate and body
 * lists belong to Impl and are reused, so one cast must finish before another starts on the same
 * world.
 */
#include "engine/physics/physics_world_impl.h"

#include <algorithm>
#include <cmath>

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include "engine/physics/bullet_math.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/ray_primitives.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/game_object.h"

namespace engine {

using detail::BodyEntry;
using detail::ColliderEntry;
using detail::Owner;
using detail::OwnerOf;
using detail::RayCandidate;
using detail::ToBt;
using detail::ToGlm;

namespace {

// Solves p = a + v * (b - a) + w * (c - a) by dot products and returns the weights of a, b and c,
// which add up to 1. For a = (0,0,0), b = (1,0,0), c = (0,1,0) and p = (0.25,0.25,0) the
// denominator is 1, v and w are 0.25, and the result is (0.5, 0.25, 0.25).
glm::vec3 Barycentric(const glm::vec3& p, const glm::vec3& a, const glm::vec3& b, const glm::vec3& c) {
    glm::vec3 v0 = b - a, v1 = c - a, v2 = p - a;
    float d00 = glm::dot(v0, v0), d01 = glm::dot(v0, v1), d11 = glm::dot(v1, v1);
    float d20 = glm::dot(v2, v0), d21 = glm::dot(v2, v1);
    float denominator = d00 * d11 - d01 * d01;
    // A triangle with no area has no unique weights; all the weight goes to a, which avoids
    // dividing by almost zero.
    if (std::abs(denominator) < 1e-20f)
        return {1.0f, 0.0f, 0.0f};
    float v = (d11 * d20 - d01 * d21) / denominator;
    float w = (d00 * d21 - d01 * d20) / denominator;
    return {1.0f - v - w, v, w};
}

// Collects ray hits on the colliders' own objects; compound bodies are noted and tested per child.
struct RayCollector : btCollisionWorld::RayResultCallback {
    RayCollector(const PhysicsWorld::Impl& world, const RaycastQuery& rayQuery, bool triggers,
                 std::vector<RayCandidate>& candidates, std::vector<BodyEntry*>& bodies)
        : impl(world), query(rayQuery), hitTriggers(triggers), hits(candidates), compounds(bodies) {
        // Both lists are Impl's own and still hold what the last cast left in them.
        hits.clear();
        compounds.clear();
    }

    const PhysicsWorld::Impl& impl;
    const RaycastQuery& query;
    bool hitTriggers = false;
    // Keep the nearest hit on each collider. m_closestHitFraction then stays where it started, so
    // Bullet goes on reporting hits that lie behind those already found.
    bool all = false;
    // A nearest-hit cast over the broad phase settles a tie in the broad phase's own order instead
    // of by which proxy was offered first, so that the nearest-first walk of the fixed set finds
    // the hit Bullet's own walk would (two colliders at exactly one distance: a tile on terrain).
    bool ranked = false;
    // Ranked: fraction of the nearest hit so far (1 with none); the broad phase prunes by it.
    btScalar best = 1.0f;
    btVector3 from, to;
    std::vector<RayCandidate>& hits;  // all: nearest per collider; else at most one
    std::vector<BodyEntry*>& compounds;

    // More than a filter: primitives are tested and offered right here, so false can mean "already
    // handled" as well as "not wanted". Only a shape that RayPrimitive can't handle is passed on
    // to Bullet.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
        Owner* owner = OwnerOf(object);
        if (!owner)
            return false;
        // Children can differ in layer and trigger flag, so the body is noted without any filter
        // and Cast applies Passes to each child. The search keeps a body from being listed twice.
        if (owner->body) {
            if (std::find(compounds.begin(), compounds.end(), owner->body) == compounds.end())
                compounds.push_back(owner->body);
            return false;
        }
        if (!impl.Passes(*owner->collider, query, hitTriggers))
            return false;
        RayCandidate candidate;
        candidate.collider = owner->collider;
        candidate.proxy = static_cast<const btDbvtProxy*>(proxy);
        candidate.shapeTransform = object->getWorldTransform();
        if (TestPrimitive(*object->getCollisionShape(), candidate))
            return false;
        if (ranked) {
            // Bullet's test reports only hits nearer than this: let a hit at the nearest distance
            // through, for the tie to be settled in Offer.
            auto* self = const_cast<RayCollector*>(this);
            // With best at 0.25 the limit becomes the next float above it, so a hit at exactly
            // 0.25 is still reported. With no hit yet, or best at 1, the limit stays at the ray's
            // end.
            self->m_closestHitFraction =
                hits.empty() || !(best < btScalar(1)) ? btScalar(1) : std::nextafter(best, btScalar(2));
        }
        return true;  // Bullet's own test
    }

    // Exact test of a primitive shape; false when the shape needs Bullet's general test.
    bool TestPrimitive(const btCollisionShape& shape, RayCandidate& candidate) const {
        bool hit = false;
        btScalar fraction = 1.0f;
        btVector3 normal;
        // The return value says whether the shape could be tested at all; `hit` says whether the
        // ray met it. A miss on a primitive therefore still returns true, and Bullet's test is
        // skipped.
        if (!detail::RayPrimitive(shape, candidate.shapeTransform, from, to, hit, fraction, normal))
            return false;
        if (hit) {
            candidate.fraction = fraction;
            candidate.normal = ToGlm(normal);
            Offer(candidate);
            // Only a plain nearest cast narrows Bullet's limit here: `all` needs the farther hits
            // too, and a ranked cast has its bound in `best`, which Offer has just updated.
            if (!all && !ranked && fraction < m_closestHitFraction)
                const_cast<RayCollector*>(this)->m_closestHitFraction = fraction;
        }
        return true;
    }

    // Bullet calls this for each hit it finds on an object that needsCollision let through, and
    // takes the returned fraction as the limit for the rest of that shape.
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override {
        const btCollisionObject* object = result.m_collisionObject;
        RayCandidate candidate;
        // The owner can't be null here, because needsCollision turns away objects without one.
        candidate.collider = OwnerOf(object)->collider;
        candidate.proxy = static_cast<const btDbvtProxy*>(object->getBroadphaseHandle());
        candidate.fraction = result.m_hitFraction;
        // Only the rotation part of the transform applies to a normal; the origin must not shift
        // it.
        btVector3 normal = normalInWorldSpace
                               ? result.m_hitNormalLocal
                               : object->getWorldTransform().getBasis() * result.m_hitNormalLocal;
        candidate.normal = ToGlm(normal);
        candidate.triangle = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
        candidate.shapeTransform = object->getWorldTransform();
        Offer(candidate);
        if (all)
            return m_closestHitFraction;
        if (ranked) {
            // The rest of this shape must come nearer than the nearest hit to count.
            m_closestHitFraction = best;
            return best;
        }
        m_closestHitFraction = result.m_hitFraction;
        m_collisionObject = object;
        return result.m_hitFraction;
    }

    // Decides which hits stay. Ranked: the nearer one, and at equal fractions the one whose proxy
    // VisitsFirst puts first. Plain nearest: a later hit must be strictly nearer, so the first of
    // a tie stays. All: one slot per collider, lowered when a nearer hit on that collider arrives.
    void Offer(const RayCandidate& candidate) const {
        if (ranked) {
            if (hits.empty() || candidate.fraction < best ||
                (candidate.fraction == best &&
                 detail::RayBroadphase::VisitsFirst(*candidate.proxy, *hits[0].proxy))) {
                hits.assign(1, candidate);
                const_cast<RayCollector*>(this)->best = candidate.fraction;
            }
            return;
        }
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
    // The caller sets best.shapeTransform before the test, since local normals are turned by it,
    // and fills in best.collider afterwards.
    RayCandidate best;
    bool found = false;
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override {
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

// The one filter for objects and compound children alike, so both obey the same rules on layer,
// trigger and ignored body.
bool PhysicsWorld::Impl::Passes(const ColliderEntry& entry, const RaycastQuery& query,
                                bool hitTriggers) const {
    const Collider& c = *entry.collider;
    // Destroyed this frame: still in the world until the end of the frame, but gone for queries.
    if (!c.IsAlive() || !c.GetGameObject()->IsAlive())
        return false;
    // Bit n of the mask stands for layer n: mask 8 shifted right by layer 3 gives 1 and passes,
    // while by layer 2 it gives 2, whose lowest bit is 0.
    if (!((query.layerMask >> c.GetGameObject()->Layer()) & 1u))
        return false;
    if (entry.isTrigger && !hitTriggers)
        return false;
    if (query.ignoreBody) {
        // A collider belongs to a body either as a child of its compound or as a separate object
        // attached to it; ignoring the body has to cover both.
        BodyEntry* body = entry.compoundOf ? entry.compoundOf : entry.attachedTo;
        if (body && body->body == query.ignoreBody)
            return false;
    }
    return true;
}

// Length of ray that reaches past everything in the world (a finite ray keeps hit precision).
float PhysicsWorld::Impl::ReachFrom(const glm::vec3& origin) const {
    btVector3 low, high;
    broadphase.getBroadphaseAabb(low, high);
    // The farthest corner takes the farther bound on each axis (a length grows with each part).
    glm::vec3 farthest;
    // Origin 2 with bounds -10 and 5 gives -12 and 3, so -12 is taken. The sign doesn't matter to
    // the length.
    for (int axis = 0; axis < 3; ++axis) {
        const float toLow = low[axis] - origin[axis], toHigh = high[axis] - origin[axis];
        farthest[axis] = std::abs(toHigh) >= std::abs(toLow) ? toHigh : toLow;
    }
    return glm::length(farthest) + 1.0f;
}

void PhysicsWorld::Impl::Cast(const glm::vec3& origin, const glm::vec3& direction, const RaycastQuery& query,
                              bool all, std::vector<RaycastHit>& hits) {
    hits.clear();
    // Registrations and shape changes made since the last step are built first, so that the ray
    // meets them. It also runs for a ray that is rejected just below.
    Rebuild();
    float length = glm::length(direction);
    // The comparisons are negated so that NaN fails them too; a zero or infinite direction and a
    // distance of zero or less end here with no hits.
    if (!(length > 0.0f) || !std::isfinite(length) || !(query.maxDistance > 0.0f))
        return;
    glm::vec3 unit = direction / length;
    // An infinite maxDistance becomes finite here. Every fraction below is relative to this
    // length, not to maxDistance.
    float reach = std::min(query.maxDistance, ReachFrom(origin));
    btVector3 from = ToBt(origin);
    btVector3 to = ToBt(origin + unit * reach);
    bool hitTriggers =
        query.triggers == QueryTriggerInteraction::Collide ||
        (query.triggers == QueryTriggerInteraction::UseGlobal && Physics::QueriesHitTriggers());
    RayCollector collector(*this, query, hitTriggers, rayCandidates, rayCompounds);
    // The default sub-simplex cast loses precision on large boxes (a ground slab).
    collector.m_flags = btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    collector.all = all;
    collector.ranked = !all && nearestFirstRays;
    collector.from = from;
    collector.to = to;
    if (collector.ranked)
        broadphase.SetNearestBound(&collector.best);
    world.rayTest(from, to, collector);
    // The bound points into the local collector, so it has to be taken away before this function
    // returns.
    broadphase.SetNearestBound(nullptr);
    if (collector.ranked) {
        // Bodies are tested after every other object, in the order Bullet's walk met them.
        collector.ranked = false;
        // Children carry no proxy, which a ranked Offer would dereference on a tie. From here on
        // the plain nearest rule applies, starting from the ranked result, and a child at the same
        // distance as an earlier hit doesn't replace it.
        collector.m_closestHitFraction = collector.best;
        std::stable_sort(rayCompounds.begin(), rayCompounds.end(),
                         [](const BodyEntry* a, const BodyEntry* b) {
                             return detail::RayBroadphase::VisitsFirst(
                                 *static_cast<const btDbvtProxy*>(a->rigid->getBroadphaseHandle()),
                                 *static_cast<const btDbvtProxy*>(b->rigid->getBroadphaseHandle()));
                         });
    }

    btTransform fromPose(btQuaternion::getIdentity(), from);
    btTransform toPose(btQuaternion::getIdentity(), to);
    for (BodyEntry* body : rayCompounds) {
        if (body->body == query.ignoreBody || !body->compound)
            continue;
        for (ColliderEntry* child : body->children) {
            if (!Passes(*child, query, hitTriggers))
                continue;
            // A child's world pose is the body's pose times its place in the compound, so
            // childIndex must match the compound as it is currently built.
            btTransform pose =
                body->rigid->getWorldTransform() * body->compound->getChildTransform(child->childIndex);
            RayCandidate primitive;
            primitive.collider = child;
            primitive.shapeTransform = pose;
            if (collector.TestPrimitive(*child->shape->shape, primitive))
                continue;
            // A temporary object that only lends the child's shape to Bullet's single-object test;
            // it is never added to the world, and the child keeps the shape.
            btCollisionObject probe;
            probe.setCollisionShape(child->shape->shape.get());
            probe.setWorldTransform(pose);
            SingleShapeCallback single;
            single.m_flags = collector.m_flags;
            single.best.shapeTransform = pose;
            btCollisionWorld::rayTestSingle(fromPose, toPose, &probe, child->shape->shape.get(), pose,
                                            single);
            // An equal fraction gets through to Offer, which still keeps the earlier hit.
            if (single.found && (all || single.best.fraction <= collector.m_closestHitFraction)) {
                single.best.collider = child;
                collector.Offer(single.best);
                if (!all)
                    collector.m_closestHitFraction = single.best.fraction;
            }
        }
    }

    for (const RayCandidate& candidate : rayCandidates) {
        RaycastHit hit;
        // With a reach of 200, a fraction of 0.25 is a distance of 50.
        hit.distance = candidate.fraction * reach;
        hit.point = origin + unit * hit.distance;
        // Normalizing a zero normal would give NaN, so such a hit faces back along the ray
        // instead.
        hit.normal = glm::length(candidate.normal) > 0.0f ? glm::normalize(candidate.normal) : -unit;
        hit.collider = candidate.collider->collider;
        BodyEntry* body =
            candidate.collider->compoundOf ? candidate.collider->compoundOf : candidate.collider->attachedTo;
        hit.rigidbody = body ? body->body : nullptr;
        const detail::BuiltShape& shape = *candidate.collider->shape;
        int triangle = candidate.triangle;
        // The triangle's last index must exist: with 12 indices triangle 3 ends at index 11 and
        // passes, while triangle 4 would need index 14.
        if (shape.concave && triangle >= 0 && size_t(triangle) * 3 + 2 < shape.indices.size()) {
            hit.triangleIndex = triangle;
            // The vertex positions are in the shape's space, so the hit point is brought there
            // through the inverse of the pose it was tested with.
            glm::vec3 local = ToGlm(candidate.shapeTransform.inverse() * ToBt(hit.point));
            int i0 = shape.indices[triangle * 3], i1 = shape.indices[triangle * 3 + 1],
                i2 = shape.indices[triangle * 3 + 2];
            hit.barycentricCoordinate =
                Barycentric(local, shape.positions[i0], shape.positions[i1], shape.positions[i2]);
            if (!shape.uv.empty()) {
                const glm::vec3& w = hit.barycentricCoordinate;
                hit.textureCoord = shape.uv[i0] * w.x + shape.uv[i1] * w.y + shape.uv[i2] * w.z;
            }
        }
        hits.push_back(std::move(hit));
    }
    // Candidates come in the order they were found, so the nearest-first order is made here; hits
    // at equal distance have no fixed order.
    std::sort(hits.begin(), hits.end(),
              [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
}

bool PhysicsWorld::Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit,
                           const RaycastQuery& query) {
    std::vector<RaycastHit>& hits = mImpl->rayHits;
    mImpl->Cast(origin, direction, query, false, hits);
    // Moving from the front element leaves it in the vector, so the emptiness test below still
    // tells hit from miss. A miss resets what the caller passed in.
    hit = hits.empty() ? RaycastHit{} : std::move(hits.front());
    return !hits.empty();
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(const glm::vec3& origin, const glm::vec3& direction,
                                                 const RaycastQuery& query) {
    std::vector<RaycastHit> hits;
    mImpl->Cast(origin, direction, query, true, hits);
    return hits;
}

}  // namespace engine
