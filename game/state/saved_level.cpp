#include "game/state/saved_level.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "engine/log/log.h"
#include "game/state/saved_keys.h"

namespace game {
namespace {

std::string Text(const SavedLevel& level) {
    return std::to_string(level.scene) + "," + std::to_string(level.position) + "," +
           std::to_string(level.unlocked);
}

// Scene 3, position 4 gives (3 - 2) * 10 + 4 - 1 = 13. The 64-bit arithmetic keeps extreme scene
// numbers from overflowing before the clamp.
int IndexOf(int scene, int position) {
    const std::int64_t index =
        (static_cast<std::int64_t>(scene) - kFirstLevelScene) * kStartPositionsPerScene + position - 1;
    return static_cast<int>(std::clamp<std::int64_t>(index, 0, kLevelIndexEnd));
}

// After the last level of the build is finished its index is one past the level's own: the count
// says every level is finished while the chosen level stays the last one.
bool FinishedTheLastLevel(const SavedLevel& saved, int index, const std::function<bool(int)>& inBuild) {
    if (saved.position != kStartPositionsPerScene || saved.unlocked != index + 1) {
        return false;
    }
    return inBuild ? !inBuild(saved.scene + 1) : saved.unlocked == kLevelIndexEnd;
}

}  // namespace

// Scene 3 gives position 1 and index 10.
SavedLevel FirstLevelOf(int scene) {
    return {scene, 1, IndexOf(scene, 1)};
}

SavedLevel CheckSavedLevel(std::string_view who, const std::function<bool(int)>& inBuild) {
    const SavedLevel saved{SavedGame::CurrentLevelNumber(), SavedGame::CurrentLevelPosition(),
                           SavedGame::CurrentLevelUnlocked()};
    if (saved.scene == 0) {
        // Nothing chosen yet: the level list writes the first level when it opens.
        return saved;
    }
    SavedLevel mended = saved;
    std::string why;
    if (saved.scene < kFirstLevelScene || (inBuild && !inBuild(saved.scene))) {
        mended = FirstLevelOf(kFirstLevelScene);
        why = "scene " + std::to_string(saved.scene) + " is not a level scene of this build";
    } else if (saved.position < 1 || saved.position > kStartPositionsPerScene) {
        mended = FirstLevelOf(saved.scene);
        why = "start position " + std::to_string(saved.position) + " is outside 1 to 10";
    } else if (saved.unlocked < 0 || saved.unlocked > kLevelIndexEnd) {
        mended.unlocked = IndexOf(saved.scene, saved.position);
        why = "level index " + std::to_string(saved.unlocked) + " is outside 0 to 100";
    } else if (const int index = IndexOf(saved.scene, saved.position);
               saved.unlocked != index && !FinishedTheLastLevel(saved, index, inBuild)) {
        // The list would highlight one level while the start plays another, for good.
        mended.unlocked = index;
        why = "level index " + std::to_string(saved.unlocked) + " is not the index " + std::to_string(index) +
              " of scene " + std::to_string(saved.scene) + " position " + std::to_string(saved.position);
    } else {
        return saved;
    }
    engine::Log::Warning(std::string(who) + ": the saved level " + Text(saved) + " is impossible (" + why +
                         "); using " + Text(mended) + " instead");
    SavedGameBatch batch;
    SavedGame::SetCurrentLevelNumber(mended.scene);
    SavedGame::SetCurrentLevelPosition(mended.position);
    SavedGame::SetCurrentLevelUnlocked(mended.unlocked);
    return mended;
}

}  // namespace game
