/*
 * Links a game object's body settings and motion to the Bullet body that the physics world keeps
 * for it. While the linked entry is in the world, velocities and inertia are read live from
 * Bullet; otherwise the fields stored here answer. Lasting forces and Move targets gather in
 * fields until the world takes or clears them around a step, while impulses and velocity changes
 * go straight into the velocity and wake the body. Changes to mass, kinematic state or centre of
 * mass are reported to the world through SettingsChanged. A kinematic body reads zero velocity and
 * ignores forces and velocity writes.
 */
#include "engine/physics/rigidbody.h"

#include <algorithm>

#include "engine/log/log.h"
#include "engine/physics/bullet_math.h"
#include "engine/physics/physics_entries.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"

namespace engine {

namespace {

// Null both without an entry and when the entry is not in the world, so each caller needs a
// fallback for a body that is not simulated.
btRigidBody* Simulated(const WorldLink<detail::BodyEntry>& link) {
    detail::BodyEntry* entry = link.Get();
    return entry && entry->inWorld ? entry->rigid.get() : nullptr;
}

}  // namespace

// The entry refers back to this object, so it has to go before the members do.
Rigidbody::~Rigidbody() {
    if (detail::BodyEntry* entry = mLink.Get())
        entry->world->Unregister(*this);
}

void Rigidbody::SetMass(float mass) {
    // Written as a negated comparison so that NaN is refused too. The mass is a divisor in
    // AddForce and InverseInertiaTimes, so it must stay above 0.
    if (!(mass > 0.0f)) {
        Log::Warning("rigid body mass " + std::to_string(mass) + " is not above 0; kept " +
                     std::to_string(mMass));
        return;
    }
    mMass = mass;
    SettingsChanged();
}

void Rigidbody::SetDrag(float drag) {
    // With 0 as the first argument, std::max also turns NaN into 0.
    mDrag = std::max(0.0f, drag);
}

void Rigidbody::SetAngularDrag(float angularDrag) {
    mAngularDrag = std::max(0.0f, angularDrag);
}

void Rigidbody::SetIsKinematic(bool kinematic) {
    // Setting the same value again must not wipe the velocities and pending forces below.
    if (mKinematic == kinematic)
        return;
    mKinematic = kinematic;
    mVelocity = glm::vec3(0.0f);
    mAngularVelocity = glm::vec3(0.0f);
    mForce = mTorque = glm::vec3(0.0f);
    // Bullet holds its own copy of the velocities; left alone, the old motion would come back once
    // the body is dynamic again.
    if (btRigidBody* rigid = Simulated(mLink)) {
        rigid->setLinearVelocity(btVector3(0, 0, 0));
        rigid->setAngularVelocity(btVector3(0, 0, 0));
    }
    SettingsChanged();
}

void Rigidbody::SetUseGravity(bool useGravity) {
    mUseGravity = useGravity;
    // A sleeping body is not integrated, so without this it would go on hanging or resting under
    // the old setting.
    WakeUp();
}

void Rigidbody::SetMaxAngularVelocity(float limit) {
    mMaxAngularVelocity = std::max(0.0f, limit);
}

glm::vec3 Rigidbody::Velocity() const {
    if (mKinematic)
        return glm::vec3(0.0f);
    if (btRigidBody* rigid = Simulated(mLink))
        return detail::ToGlm(rigid->getLinearVelocity());
    return mVelocity;
}

void Rigidbody::SetVelocity(const glm::vec3& velocity) {
    if (mKinematic)
        return;
    // Stored even when simulated, so the value is there for a body that has no Bullet body yet.
    mVelocity = velocity;
    if (btRigidBody* rigid = Simulated(mLink)) {
        rigid->setLinearVelocity(detail::ToBt(velocity));
        // Setting a velocity does not wake a sleeping Bullet body by itself.
        rigid->activate(true);
    }
}

glm::vec3 Rigidbody::AngularVelocity() const {
    if (mKinematic)
        return glm::vec3(0.0f);
    if (btRigidBody* rigid = Simulated(mLink))
        return detail::ToGlm(rigid->getAngularVelocity());
    return mAngularVelocity;
}

void Rigidbody::SetAngularVelocity(const glm::vec3& angularVelocity) {
    if (mKinematic)
        return;
    mAngularVelocity = angularVelocity;
    if (btRigidBody* rigid = Simulated(mLink)) {
        rigid->setAngularVelocity(detail::ToBt(angularVelocity));
        rigid->activate(true);
    }
}

glm::vec3 Rigidbody::GetPointVelocity(const glm::vec3& worldPoint) const {
    // v + w x r: a body at rest spinning at (0, 0, 2) rad/s gives a point 3 m along +x of its
    // centre (0, 6, 0) m/s.
    return Velocity() + glm::cross(AngularVelocity(), worldPoint - WorldCenterOfMass());
}

glm::vec3 Rigidbody::CenterOfMass() const {
    if (detail::BodyEntry* entry = mLink.Get(); entry && entry->inWorld) {
        glm::vec3 scale = GetTransform()->LossyScale();
        // The entry's centre has the object's scale in it, so it is divided out again per axis: 3
        // at scale -2 gives 3 / 2 * -1 = -1.5. The floor of 1e-6 avoids dividing by zero, and an
        // axis of scale 0 yields 0.
        return entry->centerOfMass / glm::max(glm::abs(scale), glm::vec3(1e-6f)) * glm::sign(scale);
    }
    return mCustomCenter ? mCenterOfMass : glm::vec3(0.0f);
}

void Rigidbody::SetCenterOfMass(const glm::vec3& localCenter) {
    mCenterOfMass = localCenter;
    mCustomCenter = true;
    SettingsChanged();
}

void Rigidbody::ResetCenterOfMass() {
    mCustomCenter = false;
    SettingsChanged();
}

glm::vec3 Rigidbody::WorldCenterOfMass() const {
    detail::BodyEntry* entry = mLink.Get();
    const Transform* t = GetTransform();
    // A body moved by its transform since the last step (put somewhere else) reaches the simulation
    // only at the next one: until then its centre goes with the transform, so forces applied at
    // points in between turn it about where it is, not where it was.
    const bool moved =
        entry && (t->Position() != entry->lastPosition || t->Rotation() != entry->lastRotation);
    if (btRigidBody* rigid = Simulated(mLink); rigid && !moved)
        return detail::ToGlm(rigid->getCenterOfMassPosition());
    // CenterOfMass undoes the scale and TransformPoint applies the current pose, so the result
    // follows the transform at once.
    return t->TransformPoint(CenterOfMass());
}

glm::vec3 Rigidbody::Position() const {
    return GetTransform()->Position();
}

glm::quat Rigidbody::Rotation() const {
    return GetTransform()->Rotation();
}

void Rigidbody::MovePosition(const glm::vec3& position) {
    // Only recorded here; a later call before the step replaces the earlier target.
    mMovePosition = position;
    mHasMovePosition = true;
}

void Rigidbody::MoveRotation(const glm::quat& rotation) {
    mMoveRotation = glm::normalize(rotation);
    mHasMoveRotation = true;
}

// Writes only the parts that were set, so the caller should pass in the pose to keep for the
// others. Taking the target clears it, so each one is applied once.
bool Rigidbody::TakeMoveTarget(glm::vec3& position, glm::quat& rotation) {
    bool any = mHasMovePosition || mHasMoveRotation;
    if (mHasMovePosition)
        position = mMovePosition;
    if (mHasMoveRotation)
        rotation = mMoveRotation;
    mHasMovePosition = mHasMoveRotation = false;
    return any;
}

glm::vec3 Rigidbody::InverseInertiaTimes(const glm::vec3& worldTorque) const {
    if (btRigidBody* rigid = Simulated(mLink))
        return detail::ToGlm(rigid->getInvInertiaTensorWorld() * detail::ToBt(worldTorque));
    // A cube of side 1 has inertia m * (1 + 1) / 12 = m / 6, hence 6 / m: 1 N·m on 2 kg gives 3
    // rad/s².
    return worldTorque * (6.0f / mMass);  // a unit box
}

void Rigidbody::AddForce(const glm::vec3& force, ForceMode mode) {
    if (mKinematic)
        return;
    switch (mode) {
        case ForceMode::Force:
            mForce += force;
            break;
        case ForceMode::Acceleration:
            // Turned into a force at the mass of this moment; a SetMass before the step does not
            // rescale what is already gathered.
            mForce += force * mMass;
            break;
        case ForceMode::Impulse:
            // Starts from the current velocity, so several impulses between two steps add up: 6
            // N·s on 2 kg adds 3 m/s.
            SetVelocity(Velocity() + force / mMass);
            break;
        case ForceMode::VelocityChange:
            SetVelocity(Velocity() + force);
            break;
    }
}

void Rigidbody::AddRelativeForce(const glm::vec3& force, ForceMode mode) {
    AddForce(GetTransform()->TransformDirection(force), mode);
}

void Rigidbody::AddTorque(const glm::vec3& torque, ForceMode mode) {
    if (mKinematic)
        return;
    switch (mode) {
        case ForceMode::Force:
            mTorque += torque;
            break;
        case ForceMode::Acceleration:
            if (btRigidBody* rigid = Simulated(mLink)) {
                // The torque that gives this angular acceleration: I * a, I from its inverse.
                btMatrix3x3 inverse = rigid->getInvInertiaTensorWorld();
                if (std::abs(inverse.determinant()) > 1e-12f)
                    mTorque += detail::ToGlm(inverse.inverse() * detail::ToBt(torque));
            } else {
                // The inverse of the unit box in InverseInertiaTimes: 4 rad/s² at 3 kg needs 2
                // N·m.
                mTorque += torque * (mMass / 6.0f);
            }
            break;
        case ForceMode::Impulse:
            SetAngularVelocity(AngularVelocity() + InverseInertiaTimes(torque));
            break;
        case ForceMode::VelocityChange:
            SetAngularVelocity(AngularVelocity() + torque);
            break;
    }
}

void Rigidbody::AddRelativeTorque(const glm::vec3& torque, ForceMode mode) {
    AddTorque(GetTransform()->TransformDirection(torque), mode);
}

void Rigidbody::AddForceAtPosition(const glm::vec3& force, const glm::vec3& worldPoint, ForceMode mode) {
    if (mKinematic)
        return;
    // The lever arm runs from the centre of mass, so a force whose line passes through it gives no
    // torque.
    glm::vec3 arm = worldPoint - WorldCenterOfMass();
    glm::vec3 torque = glm::cross(arm, force);
    switch (mode) {
        case ForceMode::Force:
        case ForceMode::Impulse:
            AddForce(force, mode);
            AddTorque(torque, mode);
            break;
        // The mass-free modes are scaled by the mass and sent on as Force or Impulse, so that the
        // turning part still goes through the body's inertia. Passed on unchanged, arm x force
        // would be taken as an angular acceleration or velocity itself.
        case ForceMode::Acceleration:
            AddForce(force * mMass, ForceMode::Force);
            AddTorque(torque * mMass, ForceMode::Force);
            break;
        case ForceMode::VelocityChange:
            AddForce(force * mMass, ForceMode::Impulse);
            AddTorque(torque * mMass, ForceMode::Impulse);
            break;
    }
}

void Rigidbody::ClearPendingForces() {
    mForce = mTorque = glm::vec3(0.0f);
}

// Writes the fields directly: SetVelocity would send the values back to Bullet and wake the body.
void Rigidbody::StoreVelocities(const glm::vec3& velocity, const glm::vec3& angularVelocity) {
    mVelocity = velocity;
    mAngularVelocity = angularVelocity;
}

bool Rigidbody::IsSleeping() const {
    btRigidBody* rigid = Simulated(mLink);
    return rigid && rigid->getActivationState() == ISLAND_SLEEPING;
}

void Rigidbody::Sleep() {
    if (btRigidBody* rigid = Simulated(mLink); rigid && !mKinematic) {
        // Cleared first, or the body would resume its old motion when woken.
        rigid->setLinearVelocity(btVector3(0, 0, 0));
        rigid->setAngularVelocity(btVector3(0, 0, 0));
        rigid->setActivationState(ISLAND_SLEEPING);
    }
}

void Rigidbody::WakeUp() {
    if (btRigidBody* rigid = Simulated(mLink); rigid && !mKinematic)
        rigid->activate(true);
}

void Rigidbody::OnEnable() {
    // There may be no world for this object; the body then stays unlinked and works from its
    // fields.
    if (PhysicsWorld* world = PhysicsWorld::For(*this))
        world->Register(*this);
}

void Rigidbody::OnDisable() {
    if (detail::BodyEntry* entry = mLink.Get())
        entry->world->Unregister(*this);
}

void Rigidbody::SettingsChanged() {
    // Asks for the entry rather than the simulated body, so an entry outside the world hears of
    // the change too. With no entry the new settings simply wait in the fields.
    if (detail::BodyEntry* entry = mLink.Get())
        entry->world->BodyChanged(*this);
}

}  // namespace engine
