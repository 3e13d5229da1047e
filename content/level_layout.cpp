/*
 * Turns a level's JSON text into a LevelLayout, or into a list of the problems that stop it.
 * LoadLevelLayout reads the file, ParseLevelText parses it under a nesting limit and turns
 * exceptions into error text, and ParseLevelLayout fills the layout through the Read functions.
 * These share one Reader, which converts and range-checks values and gathers messages, so reading
 * carries on past a bad field and later ones are still reported. The terrain has to be read and
 * handed to the Reader before any position, because positions are checked against the map's size
 * and height range. A single recorded problem discards the whole layout.
 */
#include "content/level_layout.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "content/heightmap.h"

namespace content {
namespace {

// Limit on the size of any number read, applied before the narrowing to float. The message in
// Number spells it out as text, so the two have to change together.
constexpr double kMaxAbsolute = 1.0e6;
constexpr float kMinMapSide = 64.0f;
constexpr float kMaxMapSide = 8192.0f;
// The message in ReadTerrain repeats this limit as "2000 m"; keep them in step.
constexpr float kMaxHeightSpan = 2000.0f;
/// Points may float this far above the highest or sink this far below the lowest height.
constexpr float kHeightSlack = 50.0f;

/// Reading state: the file's name for messages, and every problem found.
class Reader {
public:
    explicit Reader(std::string fileName) : mFile(std::move(fileName)) {}

    // The error text doubles as the failure flag: Fail always adds some text, so one call is
    // enough to make the whole parse fail.
    bool Failed() const { return !mError.empty(); }
    const std::string& Error() const { return mError; }

    // Appends instead of replacing, with a newline between messages and none at the end. LoadLevel
    // splits the text at these newlines to get one entry per problem.
    void Fail(const std::string& field, const std::string& problem) {
        if (!mError.empty()) {
            mError += '\n';
        }
        mError += "level file '" + mFile + "': field '" + field + "' " + problem;
    }

    /// A required member; null (after Fail) when absent.
    const nlohmann::json* Member(const nlohmann::json& object, const std::string& key,
                                 const std::string& field) {
        // A parent of the wrong type is reported under the member's own field name, so callers can
        // ask for members without checking the parent first.
        if (!object.is_object()) {
            Fail(field, "is missing: its parent is not an object");
            return nullptr;
        }
        auto it = object.find(key);
        if (it == object.end()) {
            Fail(field, "is missing");
            return nullptr;
        }
        // Points into the document, so it is valid only while the document lives unchanged. A
        // member that is present with the value null is returned too, and is refused later by the
        // check of its type.
        return &*it;
    }

    /// An optional member; null when absent or when the parent is not an object.
    static const nlohmann::json* Optional(const nlohmann::json& object, const std::string& key) {
        // Says nothing about a wrong parent: the callers here also ask for required members of the
        // same object, or have checked it already, so the problem is reported without this.
        if (!object.is_object()) {
            return nullptr;
        }
        auto it = object.find(key);
        return it == object.end() ? nullptr : &*it;
    }

    // Writes out only on success, so a refused number leaves the previous or default value in
    // place.
    bool Number(const nlohmann::json& value, const std::string& field, float& out) {
        if (!value.is_number()) {
            Fail(field, "must be a number");
            return false;
        }
        const double number = value.get<double>();
        // JSON text cannot spell NaN or infinity, but ParseLevelLayout also takes a document built
        // elsewhere, which can hold them. They are refused here because comparisons with NaN are
        // false and would let it through the range checks.
        if (!std::isfinite(number) || std::fabs(number) > kMaxAbsolute) {
            Fail(field, "must be a finite number within ±1000000");
            return false;
        }
        out = static_cast<float>(number);
        return true;
    }

    // Both bounds are allowed values. When the range check fails, out already holds the refused
    // number; that does no harm because the recorded problem discards the layout.
    bool Ranged(const nlohmann::json& value, const std::string& field, float low, float high, float& out) {
        if (!Number(value, field, out)) {
            return false;
        }
        if (out < low || out > high) {
            Fail(field, "must lie within " + Text(low) + " to " + Text(high));
            return false;
        }
        return true;
    }

    // Reads exactly N numbers, where N is 2 or 3, the two sizes the message can name. It stops at
    // the first bad one and names it by index, such as "terrain.size[1]"; components before it
    // have been written by then.
    template <int N>
    bool Vec(const nlohmann::json& value, const std::string& field, glm::vec<N, float>& out) {
        if (!value.is_array() || value.size() != N) {
            Fail(field, std::string("must be an array of ") + (N == 2 ? "two" : "three") + " numbers");
            return false;
        }
        for (int i = 0; i < N; ++i) {
            if (!Number(value[static_cast<size_t>(i)], field + "[" + std::to_string(i) + "]", out[i])) {
                return false;
            }
        }
        return true;
    }

    // One range serves all N components. The first one outside it ends the check, so a vector
    // gives at most one message.
    template <int N>
    bool RangedVec(const nlohmann::json& value, const std::string& field, float low, float high,
                   glm::vec<N, float>& out) {
        if (!Vec<N>(value, field, out)) {
            return false;
        }
        for (int i = 0; i < N; ++i) {
            if (out[i] < low || out[i] > high) {
                Fail(field, "must hold numbers within " + Text(low) + " to " + Text(high));
                return false;
            }
        }
        return true;
    }

    /// A position that must lie inside the map and its height range.
    bool Point(const nlohmann::json& value, const std::string& field, glm::vec3& out) {
        if (!Vec<3>(value, field, out)) {
            return false;
        }
        // The map is centred on the origin and size.y is its extent along z: a size of 400 × 200
        // allows x within ±200 and z within ±100. mTerrain must have been set by SetTerrain before
        // this is called.
        const glm::vec2 half = mTerrain.size * 0.5f;
        if (std::fabs(out.x) > half.x || std::fabs(out.z) > half.y) {
            Fail(field,
                 "lies outside the map (x within ±" + Text(half.x) + ", z within ±" + Text(half.y) + ")");
            return false;
        }
        // With heights from 0 to 100 and a slack of 50, y may run from -50 to 150. This is only a
        // coarse bound; how a point sits on the actual ground is checked in CheckLevelOnTerrain,
        // once the heightmap is loaded.
        if (out.y < mTerrain.minHeight - kHeightSlack || out.y > mTerrain.maxHeight + kHeightSlack) {
            Fail(field, "lies outside the map's height range (" + Text(mTerrain.minHeight) + " to " +
                            Text(mTerrain.maxHeight) + ")");
            return false;
        }
        return true;
    }

    /// An array of points holding minimum to maximum of them.
    bool Points(const nlohmann::json& value, const std::string& field, size_t minimum, size_t maximum,
                std::vector<glm::vec3>& out) {
        if (!value.is_array()) {
            Fail(field, "must be an array of points");
            return false;
        }
        // The count is checked before out is resized, so an oversized array costs no memory here
        // and yields one message instead of one per point.
        if (value.size() < minimum || value.size() > maximum) {
            Fail(field,
                 "must hold " + std::to_string(minimum) + " to " + std::to_string(maximum) + " point(s)");
            return false;
        }
        out.resize(value.size());
        bool good = true;
        for (size_t i = 0; i < value.size(); ++i) {
            // Point stands before && on purpose: with good first, the short circuit would skip the
            // remaining points after one failure and their problems would go unreported.
            good = Point(value[i], field + "[" + std::to_string(i) + "]", out[i]) && good;
        }
        return good;
    }

    /// An array of at most `maximum` entries; null (after Fail) otherwise.
    const nlohmann::json* List(const nlohmann::json& value, const std::string& field, size_t maximum) {
        // Checks only the array and its length; the entries are left to the caller. The result is
        // the same value that was passed in.
        if (!value.is_array()) {
            Fail(field, "must be an array");
            return nullptr;
        }
        if (value.size() > maximum) {
            Fail(field, "must hold at most " + std::to_string(maximum) + " entries");
            return nullptr;
        }
        return &value;
    }

    // The match is exact, including case. A value that is not a string falls through to the same
    // message as an unknown word.
    bool Word(const nlohmann::json& value, const std::string& field,
              std::initializer_list<const char*> allowed, std::string& out) {
        if (value.is_string()) {
            for (const char* word : allowed) {
                if (value.get<std::string>() == word) {
                    out = word;
                    return true;
                }
            }
        }
        // Builds the choices for the message, quoted and separated by commas: "mud", "sand",
        // "snow".
        std::string list;
        for (const char* word : allowed) {
            list += (list.empty() ? "" : ", ") + std::string("\"") + word + "\"";
        }
        Fail(field, "must be one of " + list);
        return false;
    }

    // Keeps a copy, so changes made to the layout's terrain afterwards do not reach the checks in
    // Point.
    void SetTerrain(const TerrainLayout& terrain) { mTerrain = terrain; }

    // %g prints up to six significant digits without trailing zeros, so limits read naturally in
    // messages: 64 gives "64", and 0.1f gives "0.1" in spite of its rounding error.
    static std::string Text(float value) {
        char text[32];
        std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
        return text;
    }

private:
    std::string mFile;
    // Problems so far, one per line; empty means that none was found.
    std::string mError;
    // The map that Point measures positions against.
    TerrainLayout mTerrain;
};

// Accepts a path of 1 to 200 characters that neither starts with a slash nor contains a backslash
// or a ".." component. Components are compared whole, so "terrain/a..b.png" passes while
// "terrain/../x.png" is refused. Backslashes are ruled out because they separate folders on some
// platforms only, so the split into components would depend on where the game runs.
bool SafeRelativePath(const std::string& path) {
    if (path.empty() || path.size() > 200 || path.front() == '/' || path.find('\\') != std::string::npos) {
        return false;
    }
    for (const auto& part : std::filesystem::path(path)) {
        if (part == "..") {
            return false;
        }
    }
    return true;
}

// The members are read independently, so a bad heightmap path does not hide a bad size. Without a
// terrain object there is nothing more to read, and the one message from Member is enough.
void ReadTerrain(Reader& reader, const nlohmann::json& document, TerrainLayout& terrain) {
    const nlohmann::json* value = reader.Member(document, "terrain", "terrain");
    if (!value) {
        return;
    }
    if (const auto* map = reader.Member(*value, "heightmap", "terrain.heightmap")) {
        if (map->is_string() && SafeRelativePath(map->get<std::string>())) {
            terrain.heightmap = map->get<std::string>();
        } else {
            reader.Fail("terrain.heightmap",
                        "must be a path inside the content folder, such as \"terrain/x.png\"");
        }
    }
    if (const auto* size = reader.Member(*value, "size", "terrain.size")) {
        reader.RangedVec<2>(*size, "terrain.size", kMinMapSide, kMaxMapSide, terrain.size);
    }
    if (const auto* height = reader.Member(*value, "height", "terrain.height")) {
        // Read into a local first, so the layout's two heights change together and only once the
        // pair has been accepted.
        glm::vec2 range{0.0f};
        if (reader.Vec<2>(*height, "terrain.height", range)) {
            // The difference also catches a swapped pair: [120, 100] gives -20, which is below 1.
            // Limiting the lowest height to ±10000 keeps the highest at 12000 or less.
            if (range.y - range.x < 1.0f || range.y - range.x > kMaxHeightSpan ||
                std::fabs(range.x) > 10000.0f) {
                reader.Fail("terrain.height", "must be [lowest, highest] with 1 to 2000 m between them");
            } else {
                terrain.minHeight = range.x;
                terrain.maxHeight = range.y;
            }
        }
    }
    if (const auto* colour = Reader::Optional(*value, "colour")) {
        reader.RangedVec<3>(*colour, "terrain.colour", 0.0f, 1.0f, terrain.colour);
    }
}

void ReadSoftGround(Reader& reader, const nlohmann::json& value, const std::string& field,
                    StartLayout& start) {
    const nlohmann::json* list = reader.List(value, field, LevelLayout::kMaxSoftPatches);
    if (!list) {
        return;
    }
    // Each entry keeps its slot even when its fields are bad, so indexes in the layout match those
    // in the file. CheckLevelOnTerrain relies on this when it names softGround[i].
    start.softGround.resize(list->size());
    for (size_t i = 0; i < list->size(); ++i) {
        const std::string entry = field + "[" + std::to_string(i) + "]";
        SoftGroundLayout& patch = start.softGround[i];
        if (const auto* kind = reader.Member((*list)[i], "kind", entry + ".kind")) {
            reader.Word(*kind, entry + ".kind", {"mud", "sand", "snow"}, patch.kind);
        }
        if (const auto* position = reader.Member((*list)[i], "position", entry + ".position")) {
            reader.Point(*position, entry + ".position", patch.position);
        }
        if (const auto* size = reader.Member((*list)[i], "size", entry + ".size")) {
            // Side lengths along x and z in metres, centred on position.
            reader.RangedVec<2>(*size, entry + ".size", 2.0f, 64.0f, patch.size);
        }
    }
}

// position, route and adToken are required; the other members may be left out and then keep the
// defaults of StartLayout. Passing the field name down gives messages their full path, such as
// "starts[2].route[0]".
void ReadStart(Reader& reader, const nlohmann::json& value, const std::string& field, StartLayout& start) {
    if (!value.is_object()) {
        reader.Fail(field, "must be an object");
        return;
    }
    if (const auto* position = reader.Member(value, "position", field + ".position")) {
        reader.Point(*position, field + ".position", start.position);
    }
    if (const auto* rotation = Reader::Optional(value, "rotation")) {
        reader.RangedVec<3>(*rotation, field + ".rotation", -360.0f, 360.0f, start.rotation);
    }
    // A route needs at least one checkpoint, whereas the coin and puddle lists may be present but
    // empty.
    if (const auto* route = reader.Member(value, "route", field + ".route")) {
        reader.Points(*route, field + ".route", 1, LevelLayout::kMaxCheckpoints, start.route);
    }
    if (const auto* coins = Reader::Optional(value, "coins")) {
        reader.Points(*coins, field + ".coins", 0, LevelLayout::kMaxCoins, start.coins);
    }
    if (const auto* token = reader.Member(value, "adToken", field + ".adToken")) {
        reader.Point(*token, field + ".adToken", start.adToken);
    }
    if (const auto* soft = Reader::Optional(value, "softGround")) {
        ReadSoftGround(reader, *soft, field + ".softGround", start);
    }
    if (const auto* puddles = Reader::Optional(value, "puddles")) {
        reader.Points(*puddles, field + ".puddles", 0, LevelLayout::kMaxPuddles, start.puddles);
    }
}

// Works like ReadSoftGround, but fills a list that belongs to the level and not to one start. Only
// yaw may be left out; an entry that is not an object is reported by the required members.
void ReadObstacles(Reader& reader, const nlohmann::json& value, LevelLayout& layout) {
    const nlohmann::json* list = reader.List(value, "obstacles", LevelLayout::kMaxObstacles);
    if (!list) {
        return;
    }
    layout.obstacles.resize(list->size());
    for (size_t i = 0; i < list->size(); ++i) {
        const std::string entry = "obstacles[" + std::to_string(i) + "]";
        ObstacleLayout& obstacle = layout.obstacles[i];
        const nlohmann::json& item = (*list)[i];
        if (const auto* kind = reader.Member(item, "kind", entry + ".kind")) {
            reader.Word(*kind, entry + ".kind", {"rock", "log", "tree", "fence"}, obstacle.kind);
        }
        if (const auto* position = reader.Member(item, "position", entry + ".position")) {
            reader.Point(*position, entry + ".position", obstacle.position);
        }
        if (const auto* size = reader.Member(item, "size", entry + ".size")) {
            reader.RangedVec<3>(*size, entry + ".size", 0.1f, 30.0f, obstacle.size);
        }
        if (const auto* yaw = Reader::Optional(item, "yaw")) {
            reader.Ranged(*yaw, entry + ".yaw", -360.0f, 360.0f, obstacle.yaw);
        }
    }
}

}  // namespace

std::optional<LevelLayout> ParseLevelLayout(const nlohmann::json& document, const std::string& fileName,
                                            std::string& error) {
    Reader reader(fileName);
    LevelLayout layout;
    // Nothing can be looked up in a document of another type, so this returns at once with a
    // single message instead of one for each required member.
    if (!document.is_object()) {
        reader.Fail("(top level)", "must be an object");
        error = reader.Error();
        return std::nullopt;
    }
    if (const auto* name = reader.Member(document, "name", "name")) {
        if (name->is_string() && name->get<std::string>().size() <= 100) {
            layout.name = name->get<std::string>();
        } else {
            reader.Fail("name", "must be a text of at most 100 characters");
        }
    }
    ReadTerrain(reader, document, layout.terrain);
    // Must come after ReadTerrain and before the obstacles and starts, whose positions are checked
    // against this copy. If the terrain had problems, the copy holds defaults or refused values
    // and further messages may follow from that; the layout is refused in any case.
    reader.SetTerrain(layout.terrain);
    if (const auto* size = Reader::Optional(document, "checkpointSize")) {
        reader.RangedVec<3>(*size, "checkpointSize", 2.0f, 100.0f, layout.checkpointSize);
    }
    if (const auto* radius = Reader::Optional(document, "pickupRadius")) {
        reader.Ranged(*radius, "pickupRadius", 0.2f, 10.0f, layout.pickupRadius);
    }
    if (const auto* obstacles = Reader::Optional(document, "obstacles")) {
        ReadObstacles(reader, *obstacles, layout);
    }
    if (const auto* starts = reader.Member(document, "starts", "starts")) {
        // The count has to match exactly. With a wrong count the entries are not read at all.
        if (!starts->is_array() || starts->size() != LevelLayout::kStarts) {
            reader.Fail("starts",
                        "must be an array of " + std::to_string(LevelLayout::kStarts) + " start positions");
        } else {
            layout.starts.resize(LevelLayout::kStarts);
            for (size_t i = 0; i < layout.starts.size(); ++i) {
                ReadStart(reader, (*starts)[i], "starts[" + std::to_string(i) + "]", layout.starts[i]);
            }
        }
    }
    // Up to here the layout may be partly filled; it is handed out only if no reader recorded a
    // problem.
    if (reader.Failed()) {
        error = reader.Error();
        return std::nullopt;
    }
    // Clears text the caller may have left in error from an earlier call.
    error.clear();
    return layout;
}

std::optional<LevelLayout> ParseLevelText(std::string_view text, const std::string& fileName,
                                          std::string& error) {
    const std::string where = "level file '" + fileName + "': ";
    // The readers run inside this block as well, so an exception thrown while the layout is filled
    // also ends up as error text.
    try {
        bool tooDeep = false;
        // Values nested deeper than the format goes are dropped as they are read and the file is
        // refused, so no reader recurses without bound.
        const nlohmann::json::parser_callback_t limitDepth =
            [&tooDeep](int depth, nlohmann::json::parse_event_t, nlohmann::json&) {
                // Returning false makes the parser discard the value. The flag is needed because
                // parsing then carries on and gives no sign that something was dropped.
                if (depth > LevelLayout::kMaxNesting) {
                    tooDeep = true;
                    return false;
                }
                return true;
            };
        nlohmann::json document = nlohmann::json::parse(text.begin(), text.end(), limitDepth);
        // Tested before the layout is read: with values dropped, the readers would complain about
        // missing fields and hide the real cause.
        if (tooDeep) {
            error = where + "nests arrays and objects deeper than " +
                    std::to_string(LevelLayout::kMaxNesting) + " levels";
            return std::nullopt;
        }
        return ParseLevelLayout(document, fileName, error);
    } catch (const nlohmann::json::out_of_range& failure) {
        // out_of_range derives from the library's exception class, so its handler has to stand
        // before the general one to be reached.
        error = where + "not valid JSON: a number beyond range (" + failure.what() + ")";
    } catch (const nlohmann::json::exception& failure) {
        error = where + "not valid JSON (" + failure.what() + ")";
    } catch (const std::exception& failure) {
        error = where + "cannot be read (" + failure.what() + ")";
    } catch (...) {
        error = where + "cannot be read";
    }
    return std::nullopt;
}

std::optional<LevelLayout> LoadLevelLayout(const std::filesystem::path& file, std::string& error) {
    const std::string fileName = file.filename().string();
    std::string text;
    // ReadWholeFile puts its own reason into error, naming the level file through the text passed
    // here, so there is nothing to add on failure.
    if (!ReadWholeFile(file, LevelLayout::kMaxFileBytes, "level file '" + fileName + "'", text, error)) {
        return std::nullopt;
    }
    return ParseLevelText(text, fileName, error);
}

}  // namespace content
