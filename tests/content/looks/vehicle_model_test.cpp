/*
 * Checks the generated vehicle meshes against the specs the physics uses, then the template that
 * wears them, then the wheel visuals of a driven vehicle. The mesh test needs no scene and the
 * template test makes a bare one. The last test spawns a vehicle through the drive fixture, drives
 * it and compares each visual's transform with the wheel state the controller reports.
 */
#include "content/looks/vehicle_model.h"

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>
#include <glm/gtc/quaternion.hpp>

#include "content/vehicle_catalog.h"
#include "content/vehicles.h"
#include "engine/graphics/mesh.h"
#include "engine/graphics/mesh_filter.h"
#include "engine/graphics/mesh_renderer.h"
#include "tests/content/vehicle_drive_fixture.h"

namespace {

using content::looks::VehicleMeshes;

TEST(VehicleModel, EveryLookIsBuiltToItsPhysicsAndTheSameEveryTime) {
    for (size_t n = 0; n < content::kVehicleCatalog.size(); ++n) {
        const content::VehicleSpec& spec = content::VehicleSpecs()[n];
        const char* name = spec.name.c_str();
        const VehicleMeshes meshes = content::looks::BuildVehicleMeshes(spec.look);
        // A second build from the same look must match exactly, which catches randomness or state
        // carried over between builds.
        const VehicleMeshes again = content::looks::BuildVehicleMeshes(spec.look);
        ASSERT_TRUE(meshes.shell && meshes.trim) << name;
        EXPECT_GT(meshes.shell->Triangles().size(), 30u) << name;
        EXPECT_GT(meshes.trim->Triangles().size(), 30u) << name;
        EXPECT_EQ(meshes.shell->Vertices(), again.shell->Vertices()) << name;
        EXPECT_EQ(meshes.trim->Colours(), again.trim->Colours()) << name;
        // The painted shell stays above the body's underside and within the body and its wheels.
        const engine::MeshBounds& shell = meshes.shell->Bounds();
        const content::looks::WheelLook& rear = spec.look.wheels[2];
        // The limit is the wider of the body's side and the rear wheel's outer face. A body 1.8
        // wide with a wheel 0.3 wide centred at 0.8 gives max(0.9, 0.95) = 0.95, so the shell may
        // reach 1.05.
        const float halfWidth = std::max(spec.look.width * 0.5f, std::abs(rear.centre.x) + rear.width * 0.5f);
        EXPECT_GE(shell.Min().y, spec.look.underside - 0.02f) << name;
        EXPECT_LE(shell.extents.x, halfWidth + 0.1f) << name;
        for (size_t w = 0; w < 4; ++w) {
            ASSERT_TRUE(meshes.wheels[w]) << name;
            const engine::MeshBounds& wheel = meshes.wheels[w]->Bounds();
            // The tyre the renderer draws is the wheel the physics rolls on.
            EXPECT_NEAR(wheel.extents.y, spec.wheels[w].radius, 0.01f) << name << " wheel " << w;
            EXPECT_NEAR(wheel.extents.z, spec.wheels[w].radius, 0.01f) << name << " wheel " << w;
            // Centre height less radius is the tyre's lowest point. It must be the same ground
            // height for all four wheels, even where front and rear radii differ.
            EXPECT_NEAR(spec.look.wheels[w].centre.y - spec.wheels[w].radius, spec.look.groundY, 1e-4f)
                << name;
        }
    }
}

TEST(VehicleModel, TheRaceTemplateShowsThePaintAndAWheelModelOnEachWheel) {
    engine::Scene scene("looks", 0);
    const content::VehicleTemplate made = content::MakeVehicleTemplate(scene, 3, content::VehicleSpecs()[3]);
    auto* shell = made.root->GetComponent<engine::MeshRenderer>();
    ASSERT_NE(shell, nullptr);
    EXPECT_EQ(shell->SharedMaterial(), content::VehiclePaintMaterials()[3]);
    ASSERT_NE(made.root->GetComponent<engine::MeshFilter>(), nullptr);
    EXPECT_NE(made.root->GetComponent<engine::MeshFilter>()->SharedMesh(), nullptr);
    EXPECT_NE(made.root->GetTransform()->Find("Body Trim"), nullptr);
    for (engine::GameObject* wheel : made.wheels) {
        auto* filter = wheel->GetComponent<engine::MeshFilter>();
        ASSERT_NE(filter, nullptr) << wheel->Name();
        EXPECT_NE(filter->SharedMesh(), nullptr) << wheel->Name();
    }
}

class WheelVisuals : public vehicle_drive::VehicleDrive {};

}  // namespace

TEST_F(WheelVisuals, RollWithTheSpeedSteerAndRideTheSuspension) {
    ASSERT_TRUE(Spawn(0));
    // Throttle through the start hold and a second beyond it, then full steering, so the wheels
    // are both rolling and turned when they are compared.
    Drive(1.0f);
    Seconds(HoldLeft() + 1.0f);
    Drive(0.5f, 1.0f);
    Seconds(0.5f);
    const engine::Transform* body = vehicle->GetTransform();
    for (size_t i = 0; i < 4; ++i) {
        const engine::Transform* wheel = vehicle->wheels[i].visual.Get();
        ASSERT_NE(wheel, nullptr);
        const platform::WheelState& state = vehicle->WheelStates()[i];
        // Takes the body's own rotation out, leaving only steering and rolling.
        const glm::quat local = glm::inverse(body->Rotation()) * wheel->Rotation();
        // Steering turns the wheel about the body's up axis, the rolling about its own axle.
        const glm::vec3 axle = local * glm::vec3(1, 0, 0);
        // A turn by s about the up axis takes (1, 0, 0) to (cos s, 0, -sin s), so this gives s
        // back: an axle of (0.87, 0, -0.5) reads as 30 degrees. Rolling leaves the axle where it
        // is and can't disturb the reading.
        const float steer = glm::degrees(std::atan2(-axle.z, axle.x));
        EXPECT_NEAR(steer, state.steerAngle, 0.5f) << i;
        if (i < 2)
            EXPECT_GT(state.steerAngle, 5.0f) << "front wheels steer";
        else
            EXPECT_EQ(state.steerAngle, 0.0f) << "rear wheels do not";
        // With the steering undone, only the turn about x is left. It takes the up vector to (0,
        // cos, sin), which the next step reads as an angle.
        const glm::vec3 rolled =
            glm::angleAxis(glm::radians(-state.steerAngle), glm::vec3(0, 1, 0)) * local * glm::vec3(0, 1, 0);
        const float spin = glm::degrees(std::atan2(rolled.z, rolled.y));
        // atan2 stays within -180 to 180 while the reported spin may have passed full turns, so
        // whole turns are dropped: 10 against 730 leaves 0.
        EXPECT_NEAR(std::remainder(spin - state.spinAngle, 360.0f), 0.0f, 0.5f) << i;
        // The wheel's centre hangs its suspension's pressed length below the anchor.
        const glm::vec3 centre = body->InverseTransformPoint(wheel->Position());
        const platform::WheelSettings& w = vehicle->wheels[i];
        // With the anchor at 0.5, a travel of 0.3 and a compression of 0.1, the centre sits at
        // 0.3. Compression beyond the travel is capped, which puts the centre at the anchor and no
        // higher.
        EXPECT_NEAR(centre.y,
                    w.anchor.y - (w.suspensionDistance - std::min(state.compression, w.suspensionDistance)),
                    1e-3f)
            << i;
    }
    const float spunBefore = vehicle->WheelStates()[2].spinAngle;
    Frames(3);
    EXPECT_NE(vehicle->WheelStates()[2].spinAngle, spunBefore) << "rolling on";
}
