#pragma once

#include <string>

#include "engine/core/ref.h"
#include "engine/scene/component.h"
#include "engine/ui/text.h"
#include "game/race/waypoint_controller.h"

namespace game {

/// The race screen's route read-out: which level this is, which checkpoint of how many is next, how
/// far away it is and how fast the vehicle goes. It only reads the route and the current vehicle;
/// a missing text widget is skipped, so a screen may show any subset.
class RouteHud : public engine::Behaviour {
public:
    engine::Ref<engine::Text> LevelText;
    engine::Ref<engine::Text> CheckpointText;
    engine::Ref<engine::Text> DistanceText;
    engine::Ref<engine::Text> SpeedText;
    /// The route followed; when unset, the first active route in the scene is taken.
    engine::Ref<WaypointController> route;

    /// "Level 12" for the saved scene and start position (levels count from 1).
    static std::string LevelLabel(int sceneBuildIndex, int startPosition);
    /// "checkpoint 2/4": the checkpoint driven towards, of all the route's.
    static std::string CheckpointLabel(int number, int total);
    /// Whole metres: "85 m".
    static std::string DistanceLabel(float metres);
    /// Whole kilometres per hour of a speed in metres per second: "42 km/h".
    static std::string SpeedLabel(float metresPerSecond);

    void Start() override;
    void LateUpdate() override;

private:
    void Write(const engine::Ref<engine::Text>& widget, std::string text);

    int mTotal = 0;
};

}  // namespace game
