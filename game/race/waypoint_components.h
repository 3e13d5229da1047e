#pragma once

#include <string>

#include "engine/core/event.h"
#include "engine/core/ref.h"

namespace game {

class Waypoint;

/// One checkpoint of a route: a label, the checkpoint, and the actions the scene attaches to it.
struct WaypointComponents {
    /// A label only.
    std::string waypointName = "Waypoint Name";
    engine::Ref<Waypoint> waypoint;
    /// Run when the player's vehicle drives into the checkpoint; may be empty.
    engine::Event<> waypointEvent;
};

}  // namespace game
