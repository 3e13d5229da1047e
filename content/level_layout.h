#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <nlohmann/json_fwd.hpp>

namespace content {

/// A patch of soft ground (vertex mode, ruts and the heavy drag) laid over the terrain.
struct SoftGroundLayout {
    /// "mud", "sand" or "snow": the patch's colour and rut depth.
    std::string kind = "mud";
    /// Centre on the terrain (y is the terrain height there).
    glm::vec3 position{0.0f};
    /// Extent along world x and z, metres.
    glm::vec2 size{12.0f, 12.0f};
};

/// A solid obstacle standing on the terrain.
struct ObstacleLayout {
    /// "rock", "log", "tree" or "fence".
    std::string kind = "rock";
    /// Foot of the obstacle on the terrain.
    glm::vec3 position{0.0f};
    /// Width, height and length (along its own z after the yaw), metres.
    glm::vec3 size{1.0f};
    /// Turn about world up, degrees.
    float yaw = 0.0f;
};

/// One start position of a level scene: the marker's pose and its object group's content.
struct StartLayout {
    glm::vec3 position{0.0f};
    /// Euler angles of the marker in degrees (z, then x, then y).
    glm::vec3 rotation{0.0f};
    /// Checkpoint centres in route order; the last one is the finish.
    std::vector<glm::vec3> route;
    /// Coin pickups.
    std::vector<glm::vec3> coins;
    /// The ad-token pickup.
    glm::vec3 adToken{0.0f};
    /// Soft ground and puddles of this start's route (built only while this start is played).
    std::vector<SoftGroundLayout> softGround;
    std::vector<glm::vec3> puddles;
};

/// The terrain of a level scene: a heightmap placed over the map.
struct TerrainLayout {
    /// The 16-bit greyscale PNG, relative to the content folder ("terrain/quarry.png").
    std::string heightmap;
    /// Extent of the map along x and z, centred on the origin, metres.
    glm::vec2 size{1024.0f, 1024.0f};
    /// Heights of sample values 0 and 65535, metres.
    float minHeight = 0.0f;
    float maxHeight = 100.0f;
    /// Colour of the firm ground.
    glm::vec3 colour{0.55f, 0.47f, 0.36f};
};

/// The layout of a level scene, read from a JSON file under content/levels/. Every count, size and
/// position is bounded (see the limits below and content/README.md), so a file that passes can be
/// built and played.
struct LevelLayout {
    /// Number of start positions every level scene has.
    static constexpr int kStarts = 10;
    static constexpr size_t kMaxCheckpoints = 64;
    static constexpr size_t kMaxCoins = 200;
    static constexpr size_t kMaxSoftPatches = 8;
    static constexpr size_t kMaxPuddles = 8;
    static constexpr size_t kMaxObstacles = 2000;
    /// Deepest nesting of arrays and objects the format has (starts[i].route[j][k] is 4).
    static constexpr int kMaxNesting = 6;
    /// Largest level file read, bytes.
    static constexpr size_t kMaxFileBytes = 4u << 20;

    std::string name;
    TerrainLayout terrain;
    /// Full size of a checkpoint's trigger box (its centre is the route point).
    glm::vec3 checkpointSize{14.0f, 8.0f, 14.0f};
    /// Radius of the coin and ad-token triggers.
    float pickupRadius = 1.5f;
    std::vector<ObstacleLayout> obstacles;
    std::vector<StartLayout> starts;
};

/// Reads a layout from JSON. A bad document is rejected: the result is empty and error holds one
/// line per problem, each naming the file and the field ("level file 'level_02.json': field
/// 'starts[3].route' ..."). Points must lie inside the map and within its height range.
std::optional<LevelLayout> ParseLevelLayout(const nlohmann::json& document, const std::string& fileName,
                                            std::string& error);
/// Parses a level file's text (the fuzzers' entry point): JSON errors, numbers beyond range,
/// nesting deeper than kMaxNesting and every layout problem are refused as above. Never throws.
std::optional<LevelLayout> ParseLevelText(std::string_view text, const std::string& fileName,
                                          std::string& error);
/// Reads and parses a layout file; a missing, unreadable or oversized file, or a folder, is
/// rejected the same way.
std::optional<LevelLayout> LoadLevelLayout(const std::filesystem::path& file, std::string& error);

}  // namespace content
