#pragma once

#include <glm/glm.hpp>

namespace platform {

/// Driving settings of a vehicle. Defaults drive a 1300 kg car at up to about 25 m/s on a linear
/// drag of 0.25 and climb slopes of well over 10 degrees.
struct VehicleSettings {
    /// Body mass given to the vehicle's rigid body when the controller wakes.
    float mass = 1300.0f;
    /// Centre of mass in the vehicle's local space, set on the body when useCenterOfMass is on.
    bool useCenterOfMass = true;
    glm::vec3 centerOfMass{0.0f, -0.3f, 0.0f};
    /// Driving force shared by the driven wheels (in proportion to the load each carries), newtons,
    /// forward and in reverse: the pull of the lowest gear.
    float motorForce = 8000.0f;
    float reverseForce = 3500.0f;
    /// Engine power at the wheels, watts: once motorForce × speed reaches it, the pull is power /
    /// speed, so a heavy or weak vehicle runs out of breath before its gearing's limit. 0 leaves
    /// the pull at motorForce up to maxSpeed.
    float enginePower = 0.0f;
    /// The top gear's limit: the pull fades out over the last topGearFade share below these speeds
    /// (the engine reaches its rev limit), m/s.
    float maxSpeed = 28.0f;
    float maxReverseSpeed = 8.0f;
    float topGearFade = 0.03f;
    /// Total brake force, newtons; the handbrake force on its wheels.
    float brakeForce = 14000.0f;
    float handbrakeForce = 9000.0f;
    /// Steering angle of the steered wheels at rest and at maxSpeed, degrees; steering follows the
    /// input at steerSpeed (full lock per second).
    float maxSteerAngle = 32.0f;
    float highSpeedSteerAngle = 10.0f;
    float steerSpeed = 4.0f;
    /// Tyre friction coefficient (longitudinal and lateral force limit = grip × wheel load) on ground
    /// whose collider has referenceFriction; slicker ground (mud, snow) gives proportionally less,
    /// rougher more (up to twice).
    float grip = 1.1f;
    float referenceFriction = 0.6f;
    /// Share of a wheel's sideways slip cancelled each step (0 to 1). The tyres also hold the slope's
    /// sideways pull, so a vehicle standing on a side slope does not creep downhill.
    float lateralStiffness = 0.8f;
    /// Height above the tyre's contact where its cornering force reaches the body (the suspension's
    /// roll centre), metres: the higher, the less a turn leans the body and the less it can tip it.
    float slipForceHeight = 0.0f;
    /// Rolling resistance, newtons per m/s of forward speed, for the whole vehicle.
    float rollingResistance = 40.0f;
    /// Anti-roll bar rate between the two wheels of an axle, N/m.
    float antiRoll = 8000.0f;
    /// The vehicle doesn't drive (it is held braked) until this much scaled time has passed since
    /// it woke, seconds.
    float startHoldSeconds = 5.0f;
    /// Hill hold: below this forward speed, m/s, with neither throttle nor reverse held, the brakes
    /// hold the vehicle where it stands, so it does not roll away down a slope when the player lets
    /// go; the throttle (or reverse) releases it. 0 turns it off.
    float hillHoldBelow = 0.6f;
    /// Start the engine when the vehicle wakes.
    bool runEngineAtAwake = true;
};

}  // namespace platform
