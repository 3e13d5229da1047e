#pragma once

#include <functional>
#include <string_view>

namespace game {

/// The chosen level as the three saved keys hold it.
struct SavedLevel {
    int scene = 0;     ///< "CurrentLevelNumber": build index of the level's scene
    int position = 0;  ///< "CurrentLevelPosition": start position 1 to 10
    int unlocked = 0;  ///< "CurrentLevelUnlocked": index in the level list, 0 to 100

    bool operator==(const SavedLevel&) const = default;
};

/// Start positions in every level scene.
inline constexpr int kStartPositionsPerScene = 10;
/// Build index of the first level scene.
inline constexpr int kFirstLevelScene = 2;
/// The level-list index one past the last level: the value after the last level is finished.
inline constexpr int kLevelIndexEnd = 100;

/// The first level of a scene: start position 1 and its level-list index.
SavedLevel FirstLevelOf(int scene);

/// Reads the saved level and mends an impossible one, which a damaged file, an old build or a
/// kill can leave and which would start a race without a vehicle: a scene other than 0 (nothing
/// chosen yet) that is below the first level scene or not in the build (inBuild; not checked when
/// empty) becomes level 1; a position outside 1 to 10 becomes the first level of its scene; a
/// level-list index other than the one the scene and position name, (scene - 2) * 10 + position - 1,
/// becomes that index (one more is kept after the build's last level, once it is finished). A mended level
/// is logged as a warning naming who found it and written back in one batch. Returns the level now
/// saved.
SavedLevel CheckSavedLevel(std::string_view who, const std::function<bool(int)>& inBuild);

}  // namespace game
