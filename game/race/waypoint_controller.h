#pragma once

#include <vector>

#include "engine/core/ref.h"
#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "game/race/waypoint_components.h"

namespace game {

/// How a route counts its checkpoints.
enum class Switch : int {
    Off = 0,  ///< TotalWaypoints follows the length of waypointList
    On = 1,   ///< TotalWaypoints keeps the value set in the scene
};

/// A route of checkpoints. One checkpoint at a time is current (active); driving into it runs its
/// actions, makes the next one current and pays 100 coins. A guide arrow named "Waypoint Arrow"
/// turns toward a smoothed target that follows the current checkpoint. The checkpoints are
/// children of the route's object and inactive as authored. After the last checkpoint the route
/// and the arrow are removed.
class WaypointController : public engine::Behaviour {
public:
    /// Name of the guide arrow's object, found anywhere in the scene.
    static constexpr const char* kArrowName = "Waypoint Arrow";

    /// Optional: coming within a checkpoint's radius of this object advances the route.
    engine::Ref<engine::GameObject> player;
    Switch configureMode = Switch::Off;
    /// Rate per second at which the arrow target follows the current checkpoint.
    float arrowTargetSmooth = 2.0f;
    /// Number of checkpoints in use.
    int TotalWaypoints = 0;
    /// The checkpoints in route order.
    std::vector<WaypointComponents> waypointList;

    /// Position in waypointList of the checkpoint that becomes current next.
    int nextWP = 0;
    engine::Ref<engine::GameObject> currentWaypoint;
    /// The smoothed target the arrow looks at (a child of the route's object).
    engine::Ref<engine::GameObject> arrowTarget;
    engine::Ref<engine::GameObject> waypointArrow;

    /// Makes the next checkpoint current, or ends the route after the last one.
    void ChangeTarget();
    /// Runs the actions of checkpoint number (counted from 1); false (logged) outside the list.
    bool WaypointEvent(int number);
    /// Looks up the guide arrow by name.
    void FindArrow();

    void Start() override;
    void Update() override;

private:
    /// The object of entry index, or null (logged) when there is none.
    engine::GameObject* EntryObject(int index) const;
};

}  // namespace game
