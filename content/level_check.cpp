/*
 * Loads a level from disk and refuses it unless its layout can be driven on its terrain. LoadLevel
 * reads and parses the level text, reads the heightmap that text names, builds the terrain and
 * hands both to CheckLevelOnTerrain, which follows each start's route leg by leg and returns its
 * complaints as text. A level that passes goes into a single static slot with the raw bytes it was
 * made from. A later load of unchanged files still reads both, but skips the parsing, decoding and
 * checking.
 */
#include "content/level_check.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include <glm/gtc/constants.hpp>

namespace content {
namespace {

std::string Field(const std::string& file, const std::string& field, const std::string& problem) {
    return "level file '" + file + "': field '" + field + "' " + problem;
}

std::string Metres(float value) {
    std::ostringstream text;
    text.precision(3);
    text << value << " m";
    return text.str();
}

// Fixed format makes the precision count decimals here, so 17.26 gives "17.3°".
std::string Degrees(float value) {
    std::ostringstream text;
    text.setf(std::ios::fixed);
    text.precision(1);
    text << value << "°";
    return text.str();
}

// Expects a unit normal, whose y is the cosine of the angle from straight up: y = 0.978 is about
// 12°. The clamp keeps a y that rounding pushed just past 1 from turning acos into NaN, which
// would pass every "greater than" test.
float SlopeDegrees(const glm::vec3& normal) {
    return glm::degrees(std::acos(std::clamp(normal.y, -1.0f, 1.0f)));
}

/// Distance from p to the segment a-b on the ground plane.
float GroundDistance(const glm::vec3& p, const glm::vec3& a, const glm::vec3& b) {
    const glm::vec2 q{p.x, p.z};
    const glm::vec2 s{a.x, a.z};
    const glm::vec2 e{b.x, b.z};
    const glm::vec2 d = e - s;
    const float length2 = glm::dot(d, d);
    // Projects p onto the line and clamps to the segment's ends. With a = (0, 0), b = (10, 0) and
    // p = (15, 3), t is 1.5 cut to 1, so the distance is taken to b, about 5.83. A segment of no
    // length uses t = 0 and measures to a.
    const float t = length2 > 0.0f ? std::clamp(glm::dot(q - s, d) / length2, 0.0f, 1.0f) : 0.0f;
    return glm::length(q - (s + d * t));
}

}  // namespace

// Both results are maxima over the whole leg, so one bad spot decides them. Points that coincide
// on the ground plane leave both at zero. wheelSpan must be above zero, since the side tilt is
// divided by it.
LegSlopes MeasureLeg(const Terrain& terrain, const glm::vec3& from, const glm::vec3& to, float wheelSpan) {
    LegSlopes slopes;
    const glm::vec3 step = to - from;
    const float length = glm::length(glm::vec2(step.x, step.z));
    if (length <= 0.0f) {
        return slopes;
    }
    // At least two samples, because the spacing divides by samples - 1. A 20 m leg gets 10
    // samples, 20 / 9 = 2.22 m apart, with both end points included.
    const int samples = std::max(2, static_cast<int>(length / 2.0f));
    // The leg's ground direction turned by a right angle and scaled to half the span, so c plus
    // and minus it are wheelSpan apart. The y of this 2D vector is world z.
    const glm::vec2 across = glm::vec2(step.z, -step.x) / length * (0.5f * wheelSpan);
    float previousHeight = terrain.HeightAt(from.x, from.z);
    for (int k = 0; k < samples; ++k) {
        const glm::vec3 c = from + step * (static_cast<float>(k) / static_cast<float>(samples - 1));
        const float height = terrain.HeightAt(c.x, c.z);
        // The first sample has nothing before it to climb from. Taking the absolute difference
        // makes a descent count like a climb.
        if (k > 0) {
            const float run = length / static_cast<float>(samples - 1);
            slopes.along =
                std::max(slopes.along, glm::degrees(std::atan(std::fabs(height - previousHeight) / run)));
        }
        previousHeight = height;
        // Height difference between the two sides at this sample. Over a 5 m span, a rise of 1.34
        // m is a tilt of about 15°.
        const float rise = terrain.HeightAt(c.x + across.x, c.z + across.y) -
                           terrain.HeightAt(c.x - across.x, c.z - across.y);
        slopes.across = std::max(slopes.across, glm::degrees(std::atan(std::fabs(rise) / wheelSpan)));
    }
    return slopes;
}

// Does not stop at the first problem: every finding is added to the list, so one run can report
// many fields. An empty result means the level passed.
std::vector<std::string> CheckLevelOnTerrain(const LevelLayout& layout, const Terrain& terrain,
                                             const std::string& file, const RouteLimits& limits) {
    std::vector<std::string> problems;
    const float halfBox = layout.checkpointSize.y * 0.5f;
    for (size_t s = 0; s < layout.starts.size(); ++s) {
        const StartLayout& start = layout.starts[s];
        const std::string field = "starts[" + std::to_string(s) + "]";
        const float ground = terrain.HeightAt(start.position.x, start.position.z);
        const float lift = start.position.y - ground;
        // A marker exactly on the ground passes; the limits allow a lift from 0 up to and
        // including maxStartLift.
        if (lift < 0.0f) {
            problems.push_back(
                Field(file, field + ".position", "lies " + Metres(-lift) + " under the terrain"));
        } else if (lift > limits.maxStartLift) {
            problems.push_back(
                Field(file, field + ".position", "floats " + Metres(lift) + " above the terrain"));
        }
        if (!terrain.Inside(start.position.x, start.position.z, limits.edgeMargin)) {
            problems.push_back(Field(file, field + ".position", "lies outside the map or on its edge"));
        }
        const float groundSlope = SlopeDegrees(terrain.NormalAt(start.position.x, start.position.z));
        if (groundSlope > limits.maxStartSlope) {
            problems.push_back(Field(file, field + ".position",
                                     "stands on ground of " + std::to_string(static_cast<int>(groundSlope)) +
                                         "°; a start must be upright on ground of at most " +
                                         std::to_string(static_cast<int>(limits.maxStartSlope)) + "°"));
        }
        // Only x and z are held near zero. The y angle is the heading and may have any value.
        if (std::fabs(start.rotation.x) > limits.maxStartTilt ||
            std::fabs(start.rotation.z) > limits.maxStartTilt) {
            problems.push_back(
                Field(file, field + ".rotation", "tilts the vehicle: a start must be upright"));
        }
        // The first leg runs from the start marker to route[0], so the way out of the start is
        // checked like the legs between checkpoints.
        glm::vec3 previous = start.position;
        for (size_t i = 0; i < start.route.size(); ++i) {
            const glm::vec3& point = start.route[i];
            const std::string where = field + ".route[" + std::to_string(i) + "]";
            if (!terrain.Inside(point.x, point.z, limits.edgeMargin)) {
                problems.push_back(Field(file, where, "lies outside the map or on its edge"));
                // No leg is measured to a point outside the map, but the walk still moves on to
                // it, so the next leg begins here and not at the last good point.
                previous = point;
                continue;
            }
            const float above = point.y - terrain.HeightAt(point.x, point.z);
            if (above < 0.0f) {
                problems.push_back(Field(file, where, "lies " + Metres(-above) + " under the terrain"));
            } else if (above > halfBox - 0.5f) {
                problems.push_back(Field(file, where,
                                         "floats " + Metres(above) +
                                             " above the terrain: its trigger box does not "
                                             "reach down to a vehicle on the ground"));
            }
            // The guide arrow points straight at the checkpoint: the leg there must be drivable.
            const LegSlopes slopes = MeasureLeg(terrain, previous, point, limits.wheelSpan);
            if (slopes.across > limits.maxSideSlope) {
                problems.push_back(Field(file, where,
                                         "is reached over ground tilted " + Degrees(slopes.across) +
                                             " across the line from the previous point; a vehicle "
                                             "holds at most " +
                                             Degrees(limits.maxSideSlope)));
            }
            if (slopes.along > limits.maxLineSlope) {
                problems.push_back(Field(file, where,
                                         "is reached over a slope of " + Degrees(slopes.along) +
                                             "; the line from the previous point may climb at most " +
                                             Degrees(limits.maxLineSlope)));
            }
            for (size_t o = 0; o < layout.obstacles.size(); ++o) {
                const ObstacleLayout& obstacle = layout.obstacles[o];
                // Treats the obstacle as a circle with half its longer ground side as radius,
                // leaving out its yaw and height. A 1 × 4 m log with 2.5 m clearance gives a reach
                // of 4.5 m.
                const float reach =
                    0.5f * std::max(obstacle.size.x, obstacle.size.z) + limits.obstacleClearance;
                if (GroundDistance(obstacle.position, previous, point) < reach) {
                    problems.push_back(
                        Field(file, where,
                              "is reached over a line blocked by obstacles[" + std::to_string(o) + "]"));
                    // One blocking obstacle is enough to report a leg; the others on the same leg
                    // are not listed.
                    break;
                }
            }
            previous = point;
        }
        // Shared by the coins and the ad token. A point outside the map gets only that complaint,
        // because the return skips the height test.
        auto checkPickup = [&](const glm::vec3& point, const std::string& where) {
            if (!terrain.Inside(point.x, point.z, limits.edgeMargin)) {
                problems.push_back(Field(file, where, "lies outside the map or on its edge"));
                return;
            }
            const float above = point.y - terrain.HeightAt(point.x, point.z);
            if (above < limits.minPickupLift) {
                problems.push_back(Field(file, where, "lies " + Metres(-above) + " into the terrain"));
            } else if (above > limits.maxPickupLift) {
                problems.push_back(
                    Field(file, where, "floats " + Metres(above) + " above the terrain, out of reach"));
            }
        };
        for (size_t i = 0; i < start.coins.size(); ++i) {
            checkPickup(start.coins[i], field + ".coins[" + std::to_string(i) + "]");
        }
        checkPickup(start.adToken, field + ".adToken");
        for (size_t i = 0; i < start.softGround.size(); ++i) {
            const SoftGroundLayout& patch = start.softGround[i];
            const glm::vec3& p = patch.position;
            // Testing two opposite corners is enough, as patch and map are both rectangles along
            // the world axes. size.y is the extent along z. No edge margin is passed, so a patch
            // may lie nearer the edge than a checkpoint.
            if (!terrain.Inside(p.x - patch.size.x * 0.5f, p.z - patch.size.y * 0.5f) ||
                !terrain.Inside(p.x + patch.size.x * 0.5f, p.z + patch.size.y * 0.5f)) {
                problems.push_back(
                    Field(file, field + ".softGround[" + std::to_string(i) + "]", "reaches outside the map"));
            }
        }
        for (size_t i = 0; i < start.puddles.size(); ++i) {
            const glm::vec3& p = start.puddles[i];
            if (std::fabs(p.y - terrain.HeightAt(p.x, p.z)) > 1.0f) {
                problems.push_back(Field(file, field + ".puddles[" + std::to_string(i) + "]",
                                         "does not lie on the terrain"));
            }
        }
    }
    // Obstacles belong to the whole level and not to a start, so their footing is checked once,
    // outside the loop over starts. A metre of difference up or down is accepted.
    for (size_t o = 0; o < layout.obstacles.size(); ++o) {
        const glm::vec3& p = layout.obstacles[o].position;
        if (std::fabs(p.y - terrain.HeightAt(p.x, p.z)) > 1.0f) {
            problems.push_back(Field(file, "obstacles[" + std::to_string(o) + "].position",
                                     "does not stand on the terrain"));
        }
    }
    return problems;
}

std::filesystem::path HeightmapFile(const TerrainLayout& terrain, const std::filesystem::path& contentDir) {
    return contentDir / terrain.heightmap;
}

namespace {

/// The last level loaded whole, with the bytes it was made from: a load again of the same file (a
/// restart, the next start of it) finds the same bytes and takes the parsed layout and the decoded,
/// checked terrain from here; a file changed on disk is read afresh.
struct KeptLevel {
    std::string fileName;
    std::string layoutText;
    std::filesystem::path heightmapFile;
    std::string heightmapBytes;
    // Its terrain pointer is null until a level has been kept, which is how LoadLevel tells an
    // unused slot from a filled one.
    LoadedLevel level;
};

// One slot for the whole program: keeping another level replaces the one before. No lock guards
// it, so loads must not run at the same time.
KeptLevel& Kept() {
    static KeptLevel kept;
    return kept;
}

// Splits a multi-line error into one problem per line. Empty text adds nothing, and a final
// newline adds no blank entry.
void AddLines(const std::string& text, std::vector<std::string>& problems) {
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        problems.push_back(line);
    }
}

}  // namespace

std::optional<LoadedLevel> LoadLevel(const std::filesystem::path& file,
                                     const std::filesystem::path& contentDir,
                                     std::vector<std::string>& problems) {
    const std::string fileName = file.filename().string();
    std::string error;
    std::string text;
    if (!ReadWholeFile(file, LevelLayout::kMaxFileBytes, "level file '" + fileName + "'", text, error)) {
        AddLines(error, problems);
        return std::nullopt;
    }
    KeptLevel& kept = Kept();
    // The terrain test comes first so that an unused slot, whose name and text are empty, can
    // never count as a match.
    const bool sameText = kept.level.terrain && kept.fileName == fileName && kept.layoutText == text;
    // On a match the layout is copied out of the slot, so moving from it further down cannot empty
    // the kept one.
    std::optional<LevelLayout> layout =
        sameText ? std::optional<LevelLayout>(kept.level.layout) : ParseLevelText(text, fileName, error);
    if (!layout) {
        AddLines(error, problems);
        return std::nullopt;
    }
    // The layout names the heightmap, so the text has to be parsed, or matched, before this path
    // is known.
    const std::filesystem::path heightmapFile = HeightmapFile(layout->terrain, contentDir);
    std::string bytes;
    if (!ReadWholeFile(heightmapFile, kMaxHeightmapFileBytes,
                       "heightmap '" + heightmapFile.filename().string() + "'", bytes, error)) {
        problems.push_back(Field(fileName, "terrain.heightmap", error));
        return std::nullopt;
    }
    // The picture's bytes are compared too, so an edited heightmap is noticed even when the level
    // text is unchanged. The returned copy shares the kept terrain through its shared_ptr.
    if (sameText && kept.heightmapFile == heightmapFile && kept.heightmapBytes == bytes) {
        return kept.level;
    }
    std::optional<Heightmap> map = DecodeHeightmap(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
        heightmapFile.filename().string(), error);
    if (!map) {
        problems.push_back(Field(fileName, "terrain.heightmap", error));
        return std::nullopt;
    }
    // The terrain is const because the slot and every caller handed this level hold the same
    // object.
    auto terrain = std::make_shared<const Terrain>(std::move(*map), layout->terrain.size,
                                                   layout->terrain.minHeight, layout->terrain.maxHeight);
    // Collected in its own list because problems may already hold the caller's entries; only this
    // level's findings may decide the refusal.
    std::vector<std::string> found = CheckLevelOnTerrain(*layout, *terrain, fileName);
    if (!found.empty()) {
        problems.insert(problems.end(), found.begin(), found.end());
        return std::nullopt;
    }
    LoadedLevel level{std::move(*layout), std::move(terrain)};
    // Reached only after every check has passed, so a refused level leaves the previously kept one
    // in place. level is copied here because it is returned below.
    kept = {fileName, std::move(text), heightmapFile, std::move(bytes), level};
    return level;
}

}  // namespace content
