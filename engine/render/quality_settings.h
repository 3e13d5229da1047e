#pragma once

#include <string>
#include <vector>

namespace engine {

/// The graphics quality levels of the project: a list of named levels, one of them current. The
/// current level is an engine-wide setting that outlives scenes.
class QualitySettings {
public:
    /// The level names, lowest first.
    static const std::vector<std::string>& Names();
    /// Replaces the list (an empty list is logged and ignored); the current level is kept when it
    /// still exists, else the highest level is taken.
    static void SetNames(std::vector<std::string> names);
    static int GetQualityLevel();
    /// Selects a level. With applyExpensiveChanges the costly changes (anti-aliasing and the like)
    /// are applied at once, else they wait for a later moment. An index outside the list is clamped
    /// into it with a warning.
    static void SetQualityLevel(int index, bool applyExpensiveChanges = true);
    /// Whether the last selection asked for the costly changes.
    static bool LastAppliedExpensiveChanges();
    /// Back to the default list and its default level.
    static void Reset();
};

}  // namespace engine
