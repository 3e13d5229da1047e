#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <nlohmann/json_fwd.hpp>

namespace content {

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
};

/// The layout of a level scene, read from a JSON file under content/levels/.
struct LevelLayout {
    /// Number of start positions every level scene has.
    static constexpr int kStarts = 10;

    std::string name;
    /// The drivable ground: a box of that full size whose top face is at groundHeight.
    glm::vec3 groundSize{1000.0f, 2.0f, 1000.0f};
    float groundHeight = 0.0f;
    /// Full size of a checkpoint's trigger box (its centre is the route point).
    glm::vec3 checkpointSize{14.0f, 8.0f, 14.0f};
    /// Radius of the coin and ad-token triggers.
    float pickupRadius = 1.5f;
    std::vector<StartLayout> starts;
};

/// Reads a layout from JSON. A bad document is rejected: the result is empty and error says which
/// field of which file is wrong ("level file 'level_02.json': field 'starts[3].route' ...").
std::optional<LevelLayout> ParseLevelLayout(const nlohmann::json& document, const std::string& fileName,
                                            std::string& error);
/// Reads and parses a layout file; an unreadable file or bad JSON is rejected the same way.
std::optional<LevelLayout> LoadLevelLayout(const std::filesystem::path& file, std::string& error);

}  // namespace content
