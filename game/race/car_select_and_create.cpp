/*
 * Places the player's vehicle at the start of a race, then keeps the race clock and coin counts.
 * Start reads the saved position and vehicle index, replaces an unusable position in a level
 * scene, activates that position's objects and creates the vehicle at its marker. From then on
 * LateUpdate drives the countdown and race time into the text widgets, while CoinPlus and
 * AdsCoinPlus raise the counts and the saved balances. OffroadCoin joins the two halves: coins
 * added there appear in the score texts when the timer next writes them.
 */
#include "game/race/car_select_and_create.h"

#include <array>

#include "engine/app/application.h"
#include "engine/log/log.h"
#include "engine/scene/scene.h"
#include "engine/scene/transform.h"
#include "engine/time/time.h"
#include "game/common/registered_instance.h"
#include "game/race/race_text.h"
#include "game/state/saved_keys.h"
#include "game/state/saved_level.h"

namespace game {
namespace {

// A function-local static is built on first use, so it does not depend on the order in which
// globals of other source files are set up.
RegisteredInstance<CarSelectAndCreate>& Registry() {
    static RegisteredInstance<CarSelectAndCreate> registry;
    return registry;
}

using Field = engine::Ref<engine::GameObject> CarSelectAndCreate::*;

// Entry i belongs to start position i + 1, so the order here must follow the numbering. Member
// pointers let a position pick its field without a ten-way switch.
constexpr std::array<Field, CarSelectAndCreate::kStartPositions> kMarkers = {
    &CarSelectAndCreate::StartPosition1, &CarSelectAndCreate::StartPosition2,
    &CarSelectAndCreate::StartPosition3, &CarSelectAndCreate::StartPosition4,
    &CarSelectAndCreate::StartPosition5, &CarSelectAndCreate::StartPosition6,
    &CarSelectAndCreate::StartPosition7, &CarSelectAndCreate::StartPosition8,
    &CarSelectAndCreate::StartPosition9, &CarSelectAndCreate::StartPosition10,
};

// Must keep the same order as kMarkers, or a vehicle would stand at one position with another
// position's objects active.
constexpr std::array<Field, CarSelectAndCreate::kStartPositions> kGroups = {
    &CarSelectAndCreate::StartPosition1Objects, &CarSelectAndCreate::StartPosition2Objects,
    &CarSelectAndCreate::StartPosition3Objects, &CarSelectAndCreate::StartPosition4Objects,
    &CarSelectAndCreate::StartPosition5Objects, &CarSelectAndCreate::StartPosition6Objects,
    &CarSelectAndCreate::StartPosition7Objects, &CarSelectAndCreate::StartPosition8Objects,
    &CarSelectAndCreate::StartPosition9Objects, &CarSelectAndCreate::StartPosition10Objects,
};

bool InStartRange(int position) {
    return position >= 1 && position <= CarSelectAndCreate::kStartPositions;
}

/// Writes a text, or logs which widget is missing; false when it is.
bool WriteText(const engine::Ref<engine::Text>& widget, const char* field, std::string text) {
    engine::Text* target = widget.Get();
    if (!target) {
        engine::Log::Error(std::string("CarSelectAndCreate: the text '") + field + "' is missing");
        return false;
    }
    target->SetText(std::move(text));
    return true;
}

}  // namespace

CarSelectAndCreate& CarSelectAndCreate::Instance() {
    return Registry().Get();
}

void CarSelectAndCreate::ResetInstance() {
    Registry().Reset();
}

// Null means the position is out of range. A valid position gives the address of the field, whose
// reference may itself be empty, so callers have two things to check.
engine::Ref<engine::GameObject>* CarSelectAndCreate::StartMarker(int position) {
    return InStartRange(position) ? &(this->*kMarkers[position - 1]) : nullptr;
}

engine::Ref<engine::GameObject>* CarSelectAndCreate::StartObjects(int position) {
    return InStartRange(position) ? &(this->*kGroups[position - 1]) : nullptr;
}

void CarSelectAndCreate::Start() {
    SavedGame::SetStartPosition(1);
    Registry().Register(this);

    int position = SavedGame::CurrentLevelPosition();
    const engine::Scene* scene = GetGameObject()->GetScene();
    const int buildIndex = scene ? scene->BuildIndex() : -1;
    if (!InStartRange(position) && buildIndex >= kFirstLevelScene) {
        // In a level of the build, a damaged save, an old build or a kill can leave a position
        // that has no start: the race would have no vehicle and the saved level would stay broken.
        const SavedLevel first = FirstLevelOf(buildIndex);
        engine::Log::Warning("CarSelectAndCreate: the saved start position " + std::to_string(position) +
                             " is outside 1 to 10; starting at position 1 of scene " +
                             std::to_string(first.scene));
        // Lives to the end of this block and so spans all three writes, which describe one level
        // and belong together.
        SavedGameBatch batch;
        SavedGame::SetCurrentLevelNumber(first.scene);
        SavedGame::SetCurrentLevelPosition(first.position);
        SavedGame::SetCurrentLevelUnlocked(first.unlocked);
        position = first.position;
    }
    // Still needed after the repair above, which applies only from kFirstLevelScene on. In other
    // scenes a bad position gets here and no vehicle is created.
    if (InStartRange(position)) {
        engine::GameObject* group = StartObjects(position)->Get();
        if (!group) {
            engine::Log::Error("CarSelectAndCreate: StartPosition" + std::to_string(position) +
                               "Objects is missing");
            return;
        }
        // Activated before the vehicle is looked up, so the position's objects are on even when a
        // check below ends the method.
        group->SetActive(true);
        const int vehicle = SavedGame::SelectCarNumber();
        // An index outside 0 to kVehicles - 1 creates nothing and logs nothing; one inside it but
        // beyond CarList is logged as a setup error.
        if (vehicle >= 0 && vehicle < kVehicles) {
            if (static_cast<size_t>(vehicle) >= CarList.size()) {
                engine::Log::Error("CarSelectAndCreate: index " + std::to_string(vehicle) +
                                   " is outside CarList, which holds " + std::to_string(CarList.size()) +
                                   " vehicle templates");
                return;
            }
            engine::GameObject* vehicleTemplate = CarList[static_cast<size_t>(vehicle)].Get();
            engine::GameObject* marker = StartMarker(position)->Get();
            if (!vehicleTemplate) {
                engine::Log::Error("CarSelectAndCreate: CarList entry " + std::to_string(vehicle) +
                                   " is missing");
                return;
            }
            if (!marker) {
                engine::Log::Error("CarSelectAndCreate: StartPosition" + std::to_string(position) +
                                   " is missing");
                return;
            }
            const engine::Transform* pose = marker->GetTransform();
            // The template gives the vehicle and the marker only its position and rotation; the
            // marker's scale is not used.
            engine::Instantiate(vehicleTemplate, pose->Position(), engine::EulerToQuat(pose->EulerAngles()));
        }
    }
    // Also reached when the position or vehicle index is out of range, but not after one of the
    // logged errors above.
    playerBestTime = SavedGame::BestTime();
}

void CarSelectAndCreate::LateUpdate() {
    // The clock runs while TimerStatus is false; true freezes both the countdown and the race
    // time.
    if (!TimerStatus) {
        UpdateTimerUI();
    }
}

// Runs the start countdown first and the race time after it. The update that ends the countdown
// counts in full: with targetTime 0.01 and a step of 0.02, targetTime becomes -0.01 and the race
// time grows by the whole 0.02.
void CarSelectAndCreate::UpdateTimerUI() {
    const float dt = engine::Time::DeltaTime();
    targetTime -= dt;
    if (targetTime > 0.0f) {
        return;
    }
    playerCurrentTime += dt;
    // Each text is written only if the one before it succeeded, so a missing widget also stops
    // those after it. The race time has already advanced by then.
    if (!WriteText(CurrentTime, "CurrentTime", "Time: " + FormatSeconds(playerCurrentTime))) {
        return;
    }
    // Copies the text just written, so both times read the same; the check above ensures
    // CurrentTime is there.
    if (!WriteText(FinishCurrentTime, "FinishCurrentTime", CurrentTime->GetText()) ||
        !WriteText(TrackScore, "TrackScore", "TRACK:50") ||
        !WriteText(OffroadScore, "OffroadScore", "OFF ROAD:" + WholeNumberText(OffroadCoin))) {
        return;
    }
    // A fixed 100 is added to the coins: 30 collected gives a total of 130.
    WriteText(TotalCoin, "TotalCoin", "TOTAL:" + WholeNumberText(OffroadCoin + 100.0f));
}

// OffroadCoin is the running count, while OffRoadCoin, with a capital R, is the text widget. The
// count rises in any case, but the saved score is credited only after the text was written.
void CarSelectAndCreate::CoinPlus(int coins) {
    OffroadCoin += static_cast<float>(coins);
    if (!WriteText(OffRoadCoin, "OffRoadCoin", "Off Road Coins: " + WholeNumberText(OffroadCoin))) {
        return;
    }
    SavedGame::AddGameScore(coins);
}

// Follows the same order as CoinPlus, with its own count and a separate saved balance.
void CarSelectAndCreate::AdsCoinPlus(int tokens) {
    AdsCoin += static_cast<float>(tokens);
    if (!WriteText(AdsCoinText, "AdsCoinText", "Ads Coin: " + WholeNumberText(AdsCoin))) {
        return;
    }
    SavedGame::AddNoAdsGameScore(tokens);
}

std::string CarSelectAndCreate::FormatSeconds(float seconds) {
    return RaceTimeText(seconds);
}

void CarSelectAndCreate::OpenTab(const std::string& url) {
    engine::Application::OpenURL(url);
}

}  // namespace game
