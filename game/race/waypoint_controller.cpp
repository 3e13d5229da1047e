/*
 * Walks a list of checkpoints, keeping one of them active, and turns a guide arrow toward it.
 * Start makes the first entry current; after that each ChangeTarget call moves one entry on, until
 * the call after the last entry destroys the arrow and the route's object. Update never advances
 * the route: it refreshes the count, eases the arrow target and aims the arrow.
 */
#include "game/race/waypoint_controller.h"

#include <algorithm>
#include <string>

#include <glm/gtc/quaternion.hpp>

#include "engine/log/log.h"
#include "engine/scene/scene.h"
#include "engine/scene/transform.h"
#include "engine/time/time.h"
#include "game/race/waypoint.h"

namespace game {

void WaypointController::Start() {
    // Made a child of the route's object so that its local position can be blended with those of
    // the checkpoints, which share that parent.
    arrowTarget = GetGameObject()->GetScene()->CreateObject("Arrow Target", GetGameObject());
    // The count must be right before the first checkpoint is chosen, not only from the first frame
    // on: a route authored with a stale count would otherwise end at once or stop short.
    if (configureMode == Switch::Off) {
        TotalWaypoints = static_cast<int>(waypointList.size());
    }
    nextWP = 0;
    ChangeTarget();
}

// The index can pass the end of the list when configureMode is On and the scene's TotalWaypoints
// is larger than waypointList.
engine::GameObject* WaypointController::EntryObject(int index) const {
    if (index < 0 || index >= static_cast<int>(waypointList.size())) {
        engine::Log::Error("WaypointController: index " + std::to_string(index) +
                           " is outside waypointList, which holds " + std::to_string(waypointList.size()) +
                           " checkpoints");
        return nullptr;
    }
    Waypoint* waypoint = waypointList[static_cast<size_t>(index)].waypoint.Get();
    if (!waypoint) {
        engine::Log::Error("WaypointController: waypointList entry " + std::to_string(index) +
                           " has no checkpoint");
        return nullptr;
    }
    return waypoint->GetGameObject();
}

void WaypointController::ChangeTarget() {
    // With three checkpoints, the call in Start activates entry 0 and leaves nextWP at 1, the next
    // two calls activate entries 1 and 2, and the fourth finds nextWP equal to 3 and ends the
    // route.
    const int k = nextWP;
    if (k < TotalWaypoints) {
        // On the first call nothing is current yet, so entry 0 stands in as the one to switch off;
        // the same call then switches it on again as the next one.
        if (!currentWaypoint) {
            engine::GameObject* first = EntryObject(0);
            if (!first) {
                return;
            }
            currentWaypoint = first;
        }
        // The old checkpoint goes inactive before the new one is activated, which is what makes
        // Waypoint ignore a second collider entering it.
        currentWaypoint->SetActive(false);
        engine::GameObject* next = EntryObject(k);
        if (!next) {
            return;
        }
        currentWaypoint = next;
        next->SetActive(true);
        nextWP = k + 1;
    } else if (k == TotalWaypoints) {
        engine::Destroy(waypointArrow.Get());
        engine::Destroy(GetGameObject());
    }
}

// Runs the actions only and leaves nextWP alone; the caller advances the route afterwards, and
// only when this returned true. Number 3 runs entry 2.
bool WaypointController::WaypointEvent(int number) {
    if (number < 1 || number > static_cast<int>(waypointList.size())) {
        engine::Log::Error("WaypointController: checkpoint number " + std::to_string(number) +
                           " is outside waypointList, which holds " + std::to_string(waypointList.size()) +
                           " checkpoints");
        return false;
    }
    waypointList[static_cast<size_t>(number - 1)].waypointEvent.Invoke();
    return true;
}

void WaypointController::FindArrow() {
    waypointArrow = GetGameObject()->GetScene()->Find(kArrowName);
}

void WaypointController::Update() {
    if (configureMode == Switch::Off) {
        TotalWaypoints = static_cast<int>(waypointList.size());
    }
    if (engine::GameObject* target = arrowTarget.Get()) {
        if (engine::GameObject* current = currentWaypoint.Get()) {
            // The clamp stops a long frame from overshooting: at a rate of 2, a 0.1 s frame covers
            // a fifth of the gap, and any frame of 0.5 s or more lands on the checkpoint.
            const float t = std::clamp(arrowTargetSmooth * engine::Time::DeltaTime(), 0.0f, 1.0f);
            engine::Transform* from = target->GetTransform();
            const engine::Transform* to = current->GetTransform();
            from->SetLocalPosition(glm::mix(from->LocalPosition(), to->LocalPosition(), t));
            from->SetLocalRotation(glm::slerp(from->LocalRotation(), to->LocalRotation(), t));
        }
    } else {
        arrowTarget = currentWaypoint;
    }
    // The search by name runs only while no arrow is held, and is repeated each frame until one is
    // found.
    if (!waypointArrow) {
        FindArrow();
    }
    engine::GameObject* arrow = waypointArrow.Get();
    if (!arrow) {
        engine::Log::Error(std::string("WaypointController: no object named \"") + kArrowName +
                           "\" in the scene");
        return;
    }
    if (engine::GameObject* target = arrowTarget.Get()) {
        arrow->GetTransform()->LookAt(target->GetTransform()->Position());
    }
}

}  // namespace game
