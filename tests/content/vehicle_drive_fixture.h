#pragma once

#include <functional>

#include <cmath>
#include <cstdio>
#include <string>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "content/vehicles.h"
#include "engine/physics/box_collider.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "engine/scene/transform.h"
#include "game/ground/furrow_track.h"
#include "platform/vehicle/vehicle_controller.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/physics_builders.h"

namespace vehicle_drive {

/// A plane of firm ground tilted by `pitch` (rising along +z) and `roll` (rising along +x) degrees
/// through the origin, its top surface on the origin.
inline engine::GameObject* TiltedGround(engine::Scene& scene, float pitch, float roll, float side = 3000.0f,
                                        float friction = 0.6f) {
    const glm::quat turn = engine::EulerToQuat({-pitch, 0.0f, roll});
    engine::GameObject* ground = testing_support::StaticBox(
        scene, "ground", turn * glm::vec3(0.0f, -0.5f, 0.0f), {side, 1.0f, side}, turn);
    ground->GetComponent<engine::BoxCollider>()->SetFriction(friction);
    return ground;
}

/// Runs one catalogue vehicle, as the race makes it, on ground the test builds, without the wheels'
/// track emitters (the ground here is firm: no soft ground's drag).
class VehicleDrive : public testing_support::EngineFixture {
protected:
    /// Builds the scene and spawns vehicle `number` on the ground at (0, 0, z) along the ground's
    /// tilt, resting on its wheels.
    platform::VehicleController* Spawn(int number, float pitch = 0.0f, float roll = 0.0f, float z = 0.0f,
                                       float friction = 0.6f) {
        mNumber = number;
        StartEngine({[=, this](engine::Scene& s) {
            TiltedGround(s, pitch, roll, 3000.0f, friction);
            if (extras)
                extras(s);
            content::VehicleTemplate made =
                content::MakeVehicleTemplate(s, number, content::VehicleSpecs()[static_cast<size_t>(number)]);
            for (game::Furrow_Track* track : made.root->GetComponentsInChildren<game::Furrow_Track>())
                track->SetEnabled(false);
        }});
        const glm::quat turn = engine::EulerToQuat({-pitch, 0.0f, roll});
        const glm::vec3 at = turn * glm::vec3(0.0f, content::kRideHeight + 0.05f, z);
        engine::GameObject* copy = engine::Instantiate(Template(), at, turn);
        vehicle = copy ? copy->GetComponent<platform::VehicleController>() : nullptr;
        return vehicle;
    }
    engine::GameObject* Template() {
        char name[64];
        std::snprintf(name, sizeof name, "Vehicle %02d %s", mNumber,
                      content::VehicleSpecs()[static_cast<size_t>(mNumber)].name.c_str());
        return Active()->FindObject(name);
    }
    void Seconds(float seconds) { Frames(static_cast<int>(std::lround(seconds * 60.0f))); }
    /// Full throttle (and steering) from now on.
    void Drive(float throttle, float steer = 0.0f, float brake = 0.0f) {
        platform::DrivingInput input;
        input.throttle = throttle;
        input.steer = steer;
        input.brake = brake;
        vehicle->SetInput(input);
    }
    float HoldLeft() const { return vehicle->settings.startHoldSeconds + 0.05f; }

    platform::VehicleController* vehicle = nullptr;
    /// More of the scene (obstacles), built after the ground by the next Spawn.
    std::function<void(engine::Scene&)> extras;

private:
    int mNumber = 0;
};

}  // namespace vehicle_drive
