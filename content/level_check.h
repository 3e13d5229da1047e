#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "content/level_layout.h"
#include "content/terrain.h"

namespace content {

/// The limits a level's route must keep to be driven by every vehicle of the garage.
struct RouteLimits {
    /// A start's marker is this far above the terrain at most (the vehicle drops onto it) and its
    /// ground is no steeper than maxStartSlope degrees; its pitch and roll are at most maxStartTilt.
    float maxStartLift = 3.0f;
    float maxStartSlope = 12.0f;
    float maxStartTilt = 5.0f;
    /// Coins and ad tokens float between these heights over the terrain.
    float minPickupLift = 0.2f;
    float maxPickupLift = 3.0f;
    /// Steepest slope along the straight line between two checkpoints, degrees.
    float maxLineSlope = 30.0f;
    /// Steepest tilt across that line, measured over wheelSpan metres (a vehicle's track), degrees:
    /// the side slope every vehicle of the garage holds without rolling over.
    float maxSideSlope = 15.0f;
    float wheelSpan = 5.0f;
    /// Checkpoints, coins, tokens and the line must stay this far inside the map's edge.
    float edgeMargin = 20.0f;
    /// No obstacle stands closer than this to the straight line between two checkpoints.
    float obstacleClearance = 2.5f;
};

/// The steepest slopes met on the straight leg between two route points, degrees.
struct LegSlopes {
    /// Climb or descent along the leg, between samples 2 m apart.
    float along = 0.0f;
    /// Tilt across the leg, between two points wheelSpan apart either side of it.
    float across = 0.0f;
};

/// Measures the leg from `from` to `to` on the terrain's own triangles (the surface the wheels
/// touch), sampling about every 2 m along it.
LegSlopes MeasureLeg(const Terrain& terrain, const glm::vec3& from, const glm::vec3& to, float wheelSpan);

/// A level file with its terrain, ready to build.
struct LoadedLevel {
    LevelLayout layout;
    std::shared_ptr<const Terrain> terrain;
};

/// Checks a parsed layout against its terrain: every start on the terrain and upright; every
/// checkpoint's trigger box reaching down to the ground and every coin and token above the terrain
/// within reach; every route and the lines between its checkpoints inside the map and no steeper
/// than the limits allow, clear of obstacles. One line per problem, naming the file and the field.
std::vector<std::string> CheckLevelOnTerrain(const LevelLayout& layout, const Terrain& terrain,
                                             const std::string& fileName, const RouteLimits& limits = {});

/// The heightmap file a layout names, under the content folder.
std::filesystem::path HeightmapFile(const TerrainLayout& terrain, const std::filesystem::path& contentDir);

/// Reads a level file and its heightmap and runs every check. Problems (each naming the file and
/// the field) are appended; the level is returned only when there are none. Never throws.
std::optional<LoadedLevel> LoadLevel(const std::filesystem::path& file,
                                     const std::filesystem::path& contentDir,
                                     std::vector<std::string>& problems);

}  // namespace content
