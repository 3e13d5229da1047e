/*
 * A transform stores only its local pose and scale; world values are worked out on every call by
 * walking up mParent, so a read costs more the deeper the object sits. World setters convert their
 * argument into the parent's space and store the local result. Pose setters finish in Touch, which
 * raises the flags on this transform and below it, using mFlagsBelow to skip branches nobody
 * watches. SetParent has to keep three things in step: the parent link, the child lists and those
 * counts.
 */
#include "engine/scene/transform.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/euler_angles.hpp>
#include <glm/gtx/quaternion.hpp>

#include "engine/scene/game_object.h"

namespace engine {

glm::quat EulerToQuat(const glm::vec3& degrees) {
    glm::vec3 r = glm::radians(degrees);
    // The matrix is Y * X * Z, hence the argument order y, x, z; QuatToEuler takes the angles out
    // in the same order.
    return glm::normalize(glm::quat_cast(glm::eulerAngleYXZ(r.y, r.x, r.z)));
}

// Gives one triple that describes the rotation, not necessarily the one it was made from: pitch is
// extracted within 90 degrees of zero, so (100, 0, 0) comes back as about (80, 180, 180). Negative
// angles are shifted up a turn, -90 becoming 270.
glm::vec3 QuatToEuler(const glm::quat& rotation) {
    float yaw = 0, pitch = 0, roll = 0;
    glm::extractEulerAngleYXZ(glm::mat4_cast(rotation), yaw, pitch, roll);
    glm::vec3 d = glm::degrees(glm::vec3(pitch, yaw, roll));
    for (int i = 0; i < 3; ++i) {
        if (d[i] < 0)
            d[i] += 360.0f;
    }
    return d;
}

// Parent, children and flags keep their defaults, so a copy starts outside the tree with nothing
// watching it.
Transform::Transform(const Transform& other)
    : Component(other),
      mLocalPosition(other.mLocalPosition),
      mLocalRotation(other.mLocalRotation),
      mLocalScale(other.mLocalScale) {}

Transform::~Transform() {
    // The flags' consumers let go of them later (a collider goes after its object's transform);
    // the tree around is going too, so no count up it is mended.
    for (PoseFlag* flag = mFlags; flag;) {
        // Read before the flag is unlinked, since clearing mNext would end the walk early.
        PoseFlag* next = flag->mNext;
        flag->mTransform = nullptr;
        flag->mNext = nullptr;
        flag = next;
    }
}

void Transform::Touch() {
    if (mFlagsBelow > 0)
        RaiseFlags();
}

void Transform::RaiseFlags() {
    for (PoseFlag* flag = mFlags; flag; flag = flag->mNext)
        flag->Raise();
    for (Transform* child : mChildren) {
        if (child->mFlagsBelow > 0)
            child->RaiseFlags();
    }
}

// Keeps mFlagsBelow equal to a transform's own flags plus the counts of its children. The walk
// includes the transform it is called on, so SetParent calls it on the parent when a whole subtree
// leaves or joins.
void Transform::CountFlags(int change) {
    for (Transform* t = this; t; t = t->mParent)
        t->mFlagsBelow += change;
}

glm::mat4 Transform::LocalToWorldMatrix() const {
    // Read from right to left: scale, then rotate, then translate. With scale 2, no rotation and
    // position (5, 0, 0), the local point (1, 0, 0) lands at (7, 0, 0).
    glm::mat4 local = glm::translate(glm::mat4(1.0f), mLocalPosition) * glm::mat4_cast(mLocalRotation) *
                      glm::scale(glm::mat4(1.0f), mLocalScale);
    return mParent ? mParent->LocalToWorldMatrix() * local : local;
}

glm::mat4 Transform::WorldToLocalMatrix() const {
    return glm::inverse(LocalToWorldMatrix());
}

glm::vec3 Transform::Position() const {
    return mParent ? mParent->TransformPoint(mLocalPosition) : mLocalPosition;
}

glm::quat Transform::Rotation() const {
    return mParent ? glm::normalize(mParent->Rotation() * mLocalRotation) : mLocalRotation;
}

glm::vec3 Transform::LossyScale() const {
    return mParent ? mParent->LossyScale() * mLocalScale : mLocalScale;
}

void Transform::SetPosition(const glm::vec3& worldPosition) {
    mLocalPosition = mParent ? mParent->InverseTransformPoint(worldPosition) : worldPosition;
    Touch();
}

void Transform::SetRotation(const glm::quat& worldRotation) {
    // World rotation is parent * local, so the parent's inverse goes on the left to get the local
    // one back.
    mLocalRotation =
        glm::normalize(mParent ? glm::inverse(mParent->Rotation()) * worldRotation : worldRotation);
    Touch();
}

void Transform::SetPositionAndRotation(const glm::vec3& p, const glm::quat& r) {
    SetPosition(p);
    SetRotation(r);
}

glm::vec3 Transform::EulerAngles() const {
    return QuatToEuler(Rotation());
}
void Transform::SetEulerAngles(const glm::vec3& degrees) {
    SetRotation(EulerToQuat(degrees));
}
void Transform::SetLocalEulerAngles(const glm::vec3& degrees) {
    mLocalRotation = EulerToQuat(degrees);
    Touch();
}

glm::vec3 Transform::Right() const {
    return Rotation() * glm::vec3(1, 0, 0);
}
glm::vec3 Transform::Up() const {
    return Rotation() * glm::vec3(0, 1, 0);
}
glm::vec3 Transform::Forward() const {
    return Rotation() * glm::vec3(0, 0, 1);
}

glm::vec3 Transform::TransformPoint(const glm::vec3& local) const {
    return glm::vec3(LocalToWorldMatrix() * glm::vec4(local, 1.0f));
}

glm::vec3 Transform::InverseTransformPoint(const glm::vec3& world) const {
    return glm::vec3(WorldToLocalMatrix() * glm::vec4(world, 1.0f));
}

// Uses the rotation alone, so unlike TransformPoint the result keeps its length and ignores
// position and scale.
glm::vec3 Transform::TransformDirection(const glm::vec3& local) const {
    return Rotation() * local;
}

glm::vec3 Transform::InverseTransformDirection(const glm::vec3& world) const {
    return glm::inverse(Rotation()) * world;
}

void Transform::RotateAround(const glm::vec3& point, const glm::vec3& axis, float degrees) {
    // A zero axis cannot be normalized, so the pose is left as it was.
    if (glm::length(axis) <= 0.0f) {
        return;
    }
    glm::quat turn = glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
    // The offset from the point is turned and added back: half a turn about y around (1, 0, 0)
    // takes (3, 0, 0) to (-1, 0, 0).
    SetPosition(point + turn * (Position() - point));
    SetRotation(turn * Rotation());
}

void Transform::LookAt(const glm::vec3& target, const glm::vec3& worldUp) {
    glm::vec3 direction = target - Position();
    if (glm::length(direction) <= 1e-6f) {
        return;
    }
    direction = glm::normalize(direction);
    glm::vec3 up = worldUp;
    // An up vector almost parallel to the direction leaves the sideways axis undefined. With the
    // default up this happens when looking nearly straight up or down, where z is close to
    // perpendicular.
    if (std::abs(glm::dot(direction, glm::normalize(up))) > 0.9999f) {
        up = glm::vec3(0, 0, 1);
    }
    SetRotation(glm::quatLookAtLH(direction, up));
}

void Transform::Rotate(const glm::vec3& degrees) {
    // Multiplying on the right turns about the object's own axes; RotateAround multiplies on the
    // left for a turn in world space.
    mLocalRotation = glm::normalize(mLocalRotation * EulerToQuat(degrees));
    Touch();
}

Transform* Transform::Root() {
    Transform* t = this;
    while (t->mParent) {
        t = t->mParent;
    }
    return t;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    // A parent taken from this transform's own subtree would close a loop, and the walks up
    // mParent would never end. Naming the current parent again changes nothing, not even the order
    // among siblings.
    if (parent == mParent || parent == this || (parent && parent->IsChildOf(this))) {
        return;
    }
    // The world pose must be read before the links change, because afterwards it would be computed
    // through the new parent.
    glm::vec3 position = Position();
    glm::quat rotation = Rotation();
    glm::vec3 scale = LossyScale();
    if (mParent) {
        auto& siblings = mParent->mChildren;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
        if (mFlagsBelow > 0)
            mParent->CountFlags(-mFlagsBelow);
    }
    mParent = parent;
    if (parent) {
        parent->mChildren.push_back(this);
        if (mFlagsBelow > 0)
            parent->CountFlags(mFlagsBelow);
    }
    // Needed even when the local pose is kept, since a new parent moves the world pose.
    Touch();
    if (GameObject* object = GetGameObject())
        object->Changed(true);
    else
        GameObject::NoteStructureChange();
    if (worldPositionStays) {
        SetPosition(position);
        SetRotation(rotation);
        glm::vec3 parentScale = parent ? parent->LossyScale() : glm::vec3(1.0f);
        for (int i = 0; i < 3; ++i) {
            // A world scale of 6 under a parent scale of 2 is stored as 3. On an axis where the
            // parent's scale is 0 the division is skipped and the world scale is stored directly.
            mLocalScale[i] = parentScale[i] != 0.0f ? scale[i] / parentScale[i] : scale[i];
        }
    }
}

Transform* Transform::GetChild(int index) const {
    return index >= 0 && index < ChildCount() ? mChildren[static_cast<size_t>(index)] : nullptr;
}

// Takes one name per pass: "a/b" looks for a among the children, then b under it. The first match
// is final, so if two children are called a and only the second holds b, the result is null. An
// empty path gives this transform itself.
Transform* Transform::Find(std::string_view path) const {
    const Transform* current = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view name = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* child : current->mChildren) {
            if (child->GetGameObject()->IsAlive() && child->GetGameObject()->Name() == name) {
                next = child;
                break;
            }
        }
        if (!next) {
            return nullptr;
        }
        current = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Transform*>(current);
}

// The walk starts at this transform, so it counts as a child of itself; a null ancestor gives
// false.
bool Transform::IsChildOf(const Transform* ancestor) const {
    for (const Transform* t = this; t; t = t->mParent) {
        if (t == ancestor)
            return true;
    }
    return false;
}

}  // namespace engine
