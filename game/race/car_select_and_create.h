#pragma once

#include <string>
#include <vector>

#include "engine/core/ref.h"
#include "engine/scene/component.h"
#include "engine/scene/game_object.h"
#include "engine/ui/text.h"

namespace game {

/// The race set-up of a level scene: at start it shows the object group of the saved start position
/// and creates the chosen vehicle at that position's marker. It also runs the race clock and this
/// race's coin and ad-token counters, and is the race's single instance through which pickups,
/// checkpoints and the finish reach them.
class CarSelectAndCreate : public engine::Behaviour {
public:
    /// Number of start positions of a level scene and of vehicle templates the garage offers.
    static constexpr int kStartPositions = 10;
    static constexpr int kVehicles = 25;

    /// Entry n is the template of vehicle number n (0 to 24); each carries the vehicle controller.
    std::vector<engine::Ref<engine::GameObject>> CarList;
    /// Start markers: world position and rotation of start position 1 to 10.
    engine::Ref<engine::GameObject> StartPosition1, StartPosition2, StartPosition3, StartPosition4,
        StartPosition5, StartPosition6, StartPosition7, StartPosition8, StartPosition9, StartPosition10;
    /// The object groups shown only for start position 1 to 10; inactive as authored.
    engine::Ref<engine::GameObject> StartPosition1Objects, StartPosition2Objects, StartPosition3Objects,
        StartPosition4Objects, StartPosition5Objects, StartPosition6Objects, StartPosition7Objects,
        StartPosition8Objects, StartPosition9Objects, StartPosition10Objects;

    /// The race screen's clock and the finish panel's copy of it.
    engine::Ref<engine::Text> CurrentTime;
    engine::Ref<engine::Text> FinishCurrentTime;
    /// Finish panel lines: track bonus, off-road coins, total.
    engine::Ref<engine::Text> TrackScore;
    engine::Ref<engine::Text> OffroadScore;
    engine::Ref<engine::Text> TotalCoin;
    /// Running coin and ad-token counts on the race screen.
    engine::Ref<engine::Text> OffRoadCoin;
    engine::Ref<engine::Text> AdsCoinText;

    /// Start delay still to run before the clock counts; goes on below 0 after it.
    float targetTime = 5.0f;
    /// Race time, seconds; never saved.
    float playerCurrentTime = 0.0f;
    /// Coins and ad tokens collected in this race (whole numbers).
    float OffroadCoin = 0.0f;
    float AdsCoin = 0.0f;
    /// True once the finish stopped the clock; never reset within the scene.
    bool TimerStatus = false;
    /// Loaded from "BestTime" at start; nothing writes or shows it.
    float playerBestTime = 0.0f;

    /// The registered set-up; a detached one with default settings when no scene's set-up has
    /// registered (its payments stop at the missing texts, logged).
    static CarSelectAndCreate& Instance();
    /// Forgets the registered instance (a new engine run, tests).
    static void ResetInstance();

    /// Adds coins to this race and to the saved balance.
    void CoinPlus(int coins);
    /// Adds ad tokens to this race and to the saved token count.
    void AdsCoinPlus(int tokens);
    /// The race's time text for a number of seconds.
    static std::string FormatSeconds(float seconds);
    /// One step of the clock and of the finish texts; the engine runs it after every frame's
    /// updates until the clock is stopped.
    void UpdateTimerUI();
    /// Opens a web address with the system's browser (http and https only).
    void OpenTab(const std::string& url);

    /// Marker p and object group p for p = 1 to 10; null outside that range.
    engine::Ref<engine::GameObject>* StartMarker(int position);
    engine::Ref<engine::GameObject>* StartObjects(int position);

    void Start() override;
    void LateUpdate() override;

private:
    void SpawnVehicle(int position);
};

}  // namespace game
