#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/physics/world_link.h"
#include "engine/scene/component.h"

namespace engine {

namespace detail {
struct BodyEntry;
}

/// How AddForce and AddTorque use their vector.
enum class ForceMode {
    Force,           ///< newtons (N·m), spread over the step, divided by the mass (inertia)
    Acceleration,    ///< m/s² (rad/s²) over the step, whatever the mass
    Impulse,         ///< N·s applied at once, divided by the mass (inertia)
    VelocityChange,  ///< m/s (rad/s) added at once, whatever the mass
};

/// Makes its object (and the colliders on it and below it) a simulated body. Dynamic bodies are
/// moved by the physics step and write their pose back to the transform; kinematic ones follow
/// their transform (or MovePosition/MoveRotation) and push dynamic bodies without being pushed.
/// Drag works as per-step damping: every step v *= 1 / (1 + dt * drag), and the same for the angular
/// velocity with the angular drag. A body without any collider still moves, with the inertia of a
/// unit box. Copying a Rigidbody copies its settings (and the velocities it holds), never the
/// simulation state. Disabling it takes it, and its colliders, out of the world.
class Rigidbody : public Behaviour {
public:
    Rigidbody() = default;
    Rigidbody(const Rigidbody& other) = default;
    ~Rigidbody() override;

    /// Kilograms; values at or below 0 are logged and ignored. Default 1.
    float Mass() const { return mMass; }
    void SetMass(float mass);
    /// Linear damping per second (>= 0); default 0.
    float Drag() const { return mDrag; }
    void SetDrag(float drag);
    /// Angular damping per second (>= 0); default 0.05.
    float AngularDrag() const { return mAngularDrag; }
    void SetAngularDrag(float angularDrag);
    bool IsKinematic() const { return mKinematic; }
    /// Switching to kinematic stops the body at once (its velocities read 0 while kinematic).
    void SetIsKinematic(bool kinematic);
    bool UseGravity() const { return mUseGravity; }
    void SetUseGravity(bool useGravity);
    /// Angular speed limit in rad/s; default 7.
    float MaxAngularVelocity() const { return mMaxAngularVelocity; }
    void SetMaxAngularVelocity(float limit);

    /// World velocity (m/s) of the centre of mass.
    glm::vec3 Velocity() const;
    void SetVelocity(const glm::vec3& velocity);
    /// World angular velocity in rad/s.
    glm::vec3 AngularVelocity() const;
    void SetAngularVelocity(const glm::vec3& angularVelocity);
    /// World velocity of a world point moving with the body.
    glm::vec3 GetPointVelocity(const glm::vec3& worldPoint) const;

    /// Centre of mass in the object's local space. By default it is the volume-weighted centre of the
    /// body's colliders (the origin without colliders); setting it fixes it until reset.
    glm::vec3 CenterOfMass() const;
    void SetCenterOfMass(const glm::vec3& localCenter);
    void ResetCenterOfMass();
    glm::vec3 WorldCenterOfMass() const;

    /// The body's pose: the object's world position and rotation.
    glm::vec3 Position() const;
    glm::quat Rotation() const;
    /// Kinematic: moves there during the next step, pushing what is in the way. Dynamic: teleports
    /// there at the next step, keeping the velocity.
    void MovePosition(const glm::vec3& position);
    void MoveRotation(const glm::quat& rotation);

    /// Forces in world space. Force and Acceleration act during the next step; Impulse and
    /// VelocityChange change the velocity at once. Ignored while kinematic.
    void AddForce(const glm::vec3& force, ForceMode mode = ForceMode::Force);
    /// A force in the object's local axes.
    void AddRelativeForce(const glm::vec3& force, ForceMode mode = ForceMode::Force);
    /// A force at a world point: also turns the body about its centre of mass.
    void AddForceAtPosition(const glm::vec3& force, const glm::vec3& worldPoint,
                            ForceMode mode = ForceMode::Force);
    /// A torque in world space.
    void AddTorque(const glm::vec3& torque, ForceMode mode = ForceMode::Force);
    void AddRelativeTorque(const glm::vec3& torque, ForceMode mode = ForceMode::Force);

    /// A resting body sleeps until something touches it or it is moved or pushed.
    bool IsSleeping() const;
    void Sleep();
    void WakeUp();

    // Engine side.
    void OnEnable() override;
    void OnDisable() override;
    bool RunsEachFrame() const override { return false; }
    WorldLink<detail::BodyEntry>& Link() { return mLink; }
    /// Forces gathered since the last step (world, through the centre of mass), cleared by the step.
    glm::vec3 PendingForce() const { return mForce; }
    glm::vec3 PendingTorque() const { return mTorque; }
    void ClearPendingForces();
    /// Called by the world after a step: velocities as the body ended it.
    void StoreVelocities(const glm::vec3& velocity, const glm::vec3& angularVelocity);
    bool HasCustomCenterOfMass() const { return mCustomCenter; }
    /// Pending Move targets, taken (and cleared) by the world before a step.
    bool TakeMoveTarget(glm::vec3& position, glm::quat& rotation);

    /// The angular acceleration (rad/s²) a world torque (N·m) gives the body: its world inverse
    /// inertia applied to the torque.
    glm::vec3 InverseInertiaTimes(const glm::vec3& worldTorque) const;

private:
    void SettingsChanged();

    float mMass = 1.0f;
    float mDrag = 0.0f;
    float mAngularDrag = 0.05f;
    bool mKinematic = false;
    bool mUseGravity = true;
    float mMaxAngularVelocity = 7.0f;
    glm::vec3 mVelocity{0.0f};
    glm::vec3 mAngularVelocity{0.0f};
    glm::vec3 mCenterOfMass{0.0f};
    bool mCustomCenter = false;
    glm::vec3 mForce{0.0f};
    glm::vec3 mTorque{0.0f};
    bool mHasMovePosition = false;
    bool mHasMoveRotation = false;
    glm::vec3 mMovePosition{0.0f};
    glm::quat mMoveRotation{1.0f, 0.0f, 0.0f, 0.0f};
    WorldLink<detail::BodyEntry> mLink;
};

}  // namespace engine
