#include "engine/physics/physics_world_impl.h"

#include <algorithm>
#include <cmath>
#include <functional>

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
using detail::ToBt;
using detail::ToGlm;

namespace {

glm::vec3 Barycentric(const glm::vec3& p, const glm::vec3& a, const glm::vec3& b, const glm::vec3& c) {
    glm::vec3 v0 = b - a, v1 = c - a, v2 = p - a;
    float d00 = glm::dot(v0, v0), d01 = glm::dot(v0, v1), d11 = glm::dot(v1, v1);
    float d20 = glm::dot(v2, v0), d21 = glm::dot(v2, v1);
    float denominator = d00 * d11 - d01 * d01;
    if (std::abs(denominator) < 1e-20f)
        return {1.0f, 0.0f, 0.0f};
    float v = (d11 * d20 - d01 * d21) / denominator;
    float w = (d00 * d21 - d01 * d20) / denominator;
    return {1.0f - v - w, v, w};
}

struct RayCandidate {
    ColliderEntry* collider = nullptr;
    float fraction = 1.0f;
    glm::vec3 normal{0.0f};
    int triangle = -1;
    btTransform shapeTransform;  // world transform of the shape that was hit
};

// Collects ray hits on the colliders' own objects; compound bodies are noted and tested per child.
struct RayCollector : btCollisionWorld::RayResultCallback {
    const std::function<bool(const ColliderEntry&)>* passes = nullptr;
    bool all = false;
    btVector3 from, to;
    mutable std::vector<RayCandidate> hits;  // all: nearest per collider; else at most one
    mutable std::vector<BodyEntry*> compounds;

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
        Owner* owner = OwnerOf(object);
        if (!owner)
            return false;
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
        bool hit = false;
        btScalar fraction = 1.0f;
        btVector3 normal;
        if (!detail::RayPrimitive(shape, candidate.shapeTransform, from, to, hit, fraction, normal))
            return false;
        if (hit) {
            candidate.fraction = fraction;
            candidate.normal = ToGlm(normal);
            Offer(candidate);
            if (!all && fraction < m_closestHitFraction)
                const_cast<RayCollector*>(this)->m_closestHitFraction = fraction;
        }
        return true;
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override {
        const btCollisionObject* object = result.m_collisionObject;
        RayCandidate candidate;
        candidate.collider = OwnerOf(object)->collider;
        candidate.fraction = result.m_hitFraction;
        btVector3 normal = normalInWorldSpace
                               ? result.m_hitNormalLocal
                               : object->getWorldTransform().getBasis() * result.m_hitNormalLocal;
        candidate.normal = ToGlm(normal);
        candidate.triangle = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
        candidate.shapeTransform = object->getWorldTransform();
        Offer(candidate);
        if (all)
            return m_closestHitFraction;
        m_closestHitFraction = result.m_hitFraction;
        m_collisionObject = object;
        return result.m_hitFraction;
    }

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

bool PhysicsWorld::Impl::Passes(const ColliderEntry& entry, const RaycastQuery& query,
                                bool hitTriggers) const {
    const Collider& c = *entry.collider;
    // Destroyed this frame: still in the world until the end of the frame, but gone for queries.
    if (!c.IsAlive() || !c.GetGameObject()->IsAlive())
        return false;
    if (!((query.layerMask >> c.GetGameObject()->Layer()) & 1u))
        return false;
    if (entry.isTrigger && !hitTriggers)
        return false;
    if (query.ignoreBody) {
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
    float reach = 0.0f;
    for (int corner = 0; corner < 8; ++corner) {
        glm::vec3 c(corner & 1 ? high.x() : low.x(), corner & 2 ? high.y() : low.y(),
                    corner & 4 ? high.z() : low.z());
        reach = std::max(reach, glm::length(c - origin));
    }
    return reach + 1.0f;
}

std::vector<RaycastHit> PhysicsWorld::Impl::Cast(const glm::vec3& origin, const glm::vec3& direction,
                                                 const RaycastQuery& query, bool all) {
    Rebuild();
    float length = glm::length(direction);
    if (!(length > 0.0f) || !std::isfinite(length) || !(query.maxDistance > 0.0f))
        return {};
    glm::vec3 unit = direction / length;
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
        if (body->body == query.ignoreBody || !body->compound)
            continue;
        for (ColliderEntry* child : body->children) {
            if (!Passes(*child, query, hitTriggers))
                continue;
            btTransform pose =
                body->rigid->getWorldTransform() * body->compound->getChildTransform(child->childIndex);
            RayCandidate primitive;
            primitive.collider = child;
            primitive.shapeTransform = pose;
            if (collector.TestPrimitive(*child->shape->shape, primitive))
                continue;
            btCollisionObject probe;
            probe.setCollisionShape(child->shape->shape.get());
            probe.setWorldTransform(pose);
            SingleShapeCallback single;
            single.m_flags = collector.m_flags;
            single.best.shapeTransform = pose;
            btCollisionWorld::rayTestSingle(fromPose, toPose, &probe, child->shape->shape.get(), pose,
                                            single);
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
        hit.distance = candidate.fraction * reach;
        hit.point = origin + unit * hit.distance;
        hit.normal = glm::length(candidate.normal) > 0.0f ? glm::normalize(candidate.normal) : -unit;
        hit.collider = candidate.collider->collider;
        BodyEntry* body =
            candidate.collider->compoundOf ? candidate.collider->compoundOf : candidate.collider->attachedTo;
        hit.rigidbody = body ? body->body : nullptr;
        const detail::BuiltShape& shape = *candidate.collider->shape;
        int triangle = candidate.triangle;
        if (shape.concave && triangle >= 0 && size_t(triangle) * 3 + 2 < shape.indices.size()) {
            hit.triangleIndex = triangle;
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
    std::sort(hits.begin(), hits.end(),
              [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    return hits;
}

bool PhysicsWorld::Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit,
                           const RaycastQuery& query) {
    std::vector<RaycastHit> hits = mImpl->Cast(origin, direction, query, false);
    hit = hits.empty() ? RaycastHit{} : std::move(hits.front());
    return !hits.empty();
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(const glm::vec3& origin, const glm::vec3& direction,
                                                 const RaycastQuery& query) {
    return mImpl->Cast(origin, direction, query, true);
}

}  // namespace engine
