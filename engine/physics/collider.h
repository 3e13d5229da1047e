#pragma once

#include <memory>

#include <glm/glm.hpp>

#include "engine/physics/world_link.h"
#include "engine/scene/component.h"

namespace engine {

class PhysicsWorld;
class Rigidbody;

namespace detail {
struct BuiltShape;
struct ColliderEntry;
}  // namespace detail

/// Base of every collider: a shape on an object that bodies touch and rays hit. A collider on an
/// object that has a Rigidbody, or below one in the tree, is part of that body (the colliders of one
/// body form a compound); any other collider is static. A trigger collider reports OnTriggerEnter to
/// both objects instead of colliding. Only enabled colliders on active objects of a running scene
/// take part; templates never do. Shapes follow the object's lossy scale. Copying a collider copies
/// its settings only.
class Collider : public Behaviour {
public:
    Collider() = default;
    Collider(const Collider& other) = default;
    ~Collider() override;

    bool IsTrigger() const { return mIsTrigger; }
    void SetIsTrigger(bool isTrigger);
    /// Offset of the shape from the object's origin, in the object's local space.
    glm::vec3 Center() const { return mCenter; }
    void SetCenter(const glm::vec3& center);
    /// Friction coefficient of the surface (a touching pair uses the average of both); default 0.6.
    float Friction() const { return mFriction; }
    void SetFriction(float friction);
    /// Restitution 0 to 1 (a pair uses the average); default 0.
    float Bounciness() const { return mBounciness; }
    void SetBounciness(float bounciness);

    /// The body this collider belongs to (on its object or the nearest parent), or null when static.
    Rigidbody* AttachedRigidbody() const;

    // Engine side.
    /// Builds the shape in the collider's own space (centre not applied) for that lossy scale; null
    /// (logged) when the settings can't make a shape.
    virtual std::unique_ptr<detail::BuiltShape> BuildShape(const glm::vec3& lossyScale) const = 0;
    void OnEnable() override;
    void OnDisable() override;
    bool RunsEachFrame() const override { return false; }
    WorldLink<detail::ColliderEntry>& Link() { return mLink; }

protected:
    /// Tells the world the shape must be rebuilt before the next step or query.
    void ShapeChanged();

private:
    bool mIsTrigger = false;
    glm::vec3 mCenter{0.0f};
    float mFriction = 0.6f;
    float mBounciness = 0.0f;
    WorldLink<detail::ColliderEntry> mLink;
};

}  // namespace engine
