/*
 * Turns a vehicle's entry into a trigger volume into one burst of fluid. An entry must pass three
 * tests: the component is enabled, the collider's body belongs to a vehicle, and the cooldown has
 * run out. The fluid template then spawns its blobs at the splash point.
 */
#include "content/puddle_splash.h"

#include "engine/log/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/game_object.h"
#include "engine/time/time.h"
#include "platform/vehicle/vehicle_controller.h"

namespace content {

void PuddleSplash::OnTriggerEnter(engine::Collider& other) {
    if (!IsEnabled())
        return;
    engine::Rigidbody* body = other.AttachedRigidbody();
    if (!body || !body->GetGameObject()->GetComponentInParent<platform::VehicleController>())
        return;
    const double now = engine::Time::Now();
    if (now - mLastSplash < cooldownSeconds)
        return;
    game::Furrow_FluidEffect* fluid = fluidTemplate.Get();
    engine::Transform* point = splashPoint.Get();
    if (!fluid || !point) {
        engine::Log::Error("Puddle - the fluid template or the splash point is missing.");
        return;
    }
    // Set only after both references are found, so an entry that ends in the error above does not
    // use up the cooldown.
    mLastSplash = now;
    ++mSplashes;
    fluid->PUBLIC_InstantiateFluidAndSimulateFluid_Effect_Blob(point);
}

}  // namespace content
