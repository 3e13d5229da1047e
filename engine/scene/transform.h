#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/scene/component.h"
#include "engine/scene/pose_flag.h"

namespace engine {

/// Position, rotation and scale of an object relative to its parent, and the object tree. +x right,
/// +y up, +z forward (a left-handed frame); angles are degrees where the interface says so.
class Transform : public Component {
public:
    Transform() = default;
    Transform(const Transform& other);
    ~Transform() override;

    glm::vec3 LocalPosition() const { return mLocalPosition; }
    glm::quat LocalRotation() const { return mLocalRotation; }
    glm::vec3 LocalScale() const { return mLocalScale; }
    void SetLocalPosition(const glm::vec3& p) {
        mLocalPosition = p;
        Touch();
    }
    void SetLocalRotation(const glm::quat& r) {
        mLocalRotation = glm::normalize(r);
        Touch();
    }
    void SetLocalScale(const glm::vec3& s) {
        mLocalScale = s;
        Touch();
    }
    glm::vec3 Position() const;
    glm::quat Rotation() const;
    /// Product of the scales up the tree (ignores skew, like every engine's lossy scale).
    glm::vec3 LossyScale() const;
    void SetPosition(const glm::vec3& worldPosition);
    void SetRotation(const glm::quat& worldRotation);
    void SetPositionAndRotation(const glm::vec3& p, const glm::quat& r);

    /// Euler angles in degrees, applied z, then x, then y.
    glm::vec3 EulerAngles() const;
    void SetEulerAngles(const glm::vec3& degrees);
    void SetLocalEulerAngles(const glm::vec3& degrees);

    glm::vec3 Right() const;
    glm::vec3 Up() const;
    glm::vec3 Forward() const;

    glm::mat4 LocalToWorldMatrix() const;
    glm::mat4 WorldToLocalMatrix() const;
    glm::vec3 TransformPoint(const glm::vec3& local) const;
    glm::vec3 InverseTransformPoint(const glm::vec3& world) const;
    glm::vec3 TransformDirection(const glm::vec3& local) const;
    glm::vec3 InverseTransformDirection(const glm::vec3& world) const;

    /// Moves and turns the object about a world point and axis by an angle in degrees.
    void RotateAround(const glm::vec3& point, const glm::vec3& axis, float degrees);
    /// Turns the object so its forward axis points at the target, its up axis toward worldUp.
    void LookAt(const glm::vec3& target, const glm::vec3& worldUp = {0, 1, 0});
    /// Turns the object by Euler angles in degrees, about its own axes.
    void Rotate(const glm::vec3& degrees);
    void Translate(const glm::vec3& worldOffset) { SetPosition(Position() + worldOffset); }

    Transform* Parent() const { return mParent; }
    /// Topmost transform of the tree (itself when it has no parent).
    Transform* Root();
    /// Re-parents; with worldPositionStays the world pose is kept, else the local pose is.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    const std::vector<Transform*>& Children() const { return mChildren; }
    int ChildCount() const { return static_cast<int>(mChildren.size()); }
    Transform* GetChild(int index) const;
    /// Direct child by name, or a path of names separated by '/'; null when absent.
    Transform* Find(std::string_view path) const;
    bool IsChildOf(const Transform* ancestor) const;

private:
    friend class GameObject;
    friend class PoseFlag;
    /// The local pose, scale or parent changed: raises the flags watching this transform and every
    /// transform below it (their world poses moved with it).
    void Touch();
    void RaiseFlags();
    /// Adds to the count of flags watching this transform or one below it, here and up the tree.
    void CountFlags(int change);
    PoseFlag* mFlags = nullptr;
    /// Flags on this transform and every transform below it: a move walks down only where some are.
    int mFlagsBelow = 0;
    glm::vec3 mLocalPosition{0.0f};
    glm::quat mLocalRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 mLocalScale{1.0f};
    Transform* mParent = nullptr;
    std::vector<Transform*> mChildren;
};

/// Rotation from Euler angles in degrees (z, then x, then y).
glm::quat EulerToQuat(const glm::vec3& degrees);
glm::vec3 QuatToEuler(const glm::quat& rotation);

}  // namespace engine
