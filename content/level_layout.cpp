#include "content/level_layout.h"

#include <cmath>
#include <fstream>

#include <nlohmann/json.hpp>

namespace content {
namespace {

/// Reading state: the file's name for messages, and the first problem found.
class Reader {
public:
    explicit Reader(std::string fileName) : mFile(std::move(fileName)) {}

    bool Failed() const { return !mError.empty(); }
    const std::string& Error() const { return mError; }

    void Fail(const std::string& field, const std::string& problem) {
        if (mError.empty()) {
            mError = "level file '" + mFile + "': field '" + field + "' " + problem;
        }
    }

    /// A required member; null (after Fail) when absent.
    const nlohmann::json* Member(const nlohmann::json& object, const std::string& key,
                                 const std::string& field) {
        if (!object.is_object()) {
            Fail(field, "is missing: its parent is not an object");
            return nullptr;
        }
        auto it = object.find(key);
        if (it == object.end()) {
            Fail(field, "is missing");
            return nullptr;
        }
        return &*it;
    }

    bool Number(const nlohmann::json& value, const std::string& field, float& out) {
        if (!value.is_number()) {
            Fail(field, "must be a number");
            return false;
        }
        const double number = value.get<double>();
        if (!std::isfinite(number) || std::fabs(number) > 1.0e6) {
            Fail(field, "must be a finite number within ±1000000");
            return false;
        }
        out = static_cast<float>(number);
        return true;
    }

    bool Vec3(const nlohmann::json& value, const std::string& field, glm::vec3& out) {
        if (!value.is_array() || value.size() != 3) {
            Fail(field, "must be an array of three numbers");
            return false;
        }
        for (int i = 0; i < 3; ++i) {
            if (!Number(value[static_cast<size_t>(i)], field + "[" + std::to_string(i) + "]", out[i])) {
                return false;
            }
        }
        return true;
    }

    bool PositiveVec3(const nlohmann::json& value, const std::string& field, glm::vec3& out) {
        if (!Vec3(value, field, out)) {
            return false;
        }
        if (out.x <= 0.0f || out.y <= 0.0f || out.z <= 0.0f) {
            Fail(field, "must hold three positive numbers");
            return false;
        }
        return true;
    }

    /// An array of points; minimum says how many it must hold at least.
    bool Points(const nlohmann::json& value, const std::string& field, size_t minimum,
                std::vector<glm::vec3>& out) {
        if (!value.is_array()) {
            Fail(field, "must be an array of points");
            return false;
        }
        if (value.size() < minimum) {
            Fail(field, "must hold at least " + std::to_string(minimum) + " point(s)");
            return false;
        }
        out.resize(value.size());
        for (size_t i = 0; i < value.size(); ++i) {
            if (!Vec3(value[i], field + "[" + std::to_string(i) + "]", out[i])) {
                return false;
            }
        }
        return true;
    }

private:
    std::string mFile;
    std::string mError;
};

void ReadStart(Reader& reader, const nlohmann::json& value, const std::string& field, StartLayout& start) {
    if (!value.is_object()) {
        reader.Fail(field, "must be an object");
        return;
    }
    if (const auto* position = reader.Member(value, "position", field + ".position")) {
        reader.Vec3(*position, field + ".position", start.position);
    }
    if (auto it = value.find("rotation"); it != value.end()) {
        reader.Vec3(*it, field + ".rotation", start.rotation);
    }
    if (const auto* route = reader.Member(value, "route", field + ".route")) {
        reader.Points(*route, field + ".route", 1, start.route);
    }
    if (auto it = value.find("coins"); it != value.end()) {
        reader.Points(*it, field + ".coins", 0, start.coins);
    }
    if (const auto* token = reader.Member(value, "adToken", field + ".adToken")) {
        reader.Vec3(*token, field + ".adToken", start.adToken);
    }
}

}  // namespace

std::optional<LevelLayout> ParseLevelLayout(const nlohmann::json& document, const std::string& fileName,
                                            std::string& error) {
    Reader reader(fileName);
    LevelLayout layout;
    if (!document.is_object()) {
        reader.Fail("(top level)", "must be an object");
    }
    if (const auto* name = reader.Member(document, "name", "name")) {
        if (name->is_string()) {
            layout.name = name->get<std::string>();
        } else {
            reader.Fail("name", "must be a text");
        }
    }
    if (const auto* ground = reader.Member(document, "ground", "ground")) {
        if (const auto* size = reader.Member(*ground, "size", "ground.size")) {
            reader.PositiveVec3(*size, "ground.size", layout.groundSize);
        }
        if (auto it = ground->find("height"); it != ground->end()) {
            reader.Number(*it, "ground.height", layout.groundHeight);
        }
    }
    if (auto it = document.find("checkpointSize"); it != document.end()) {
        reader.PositiveVec3(*it, "checkpointSize", layout.checkpointSize);
    }
    if (auto it = document.find("pickupRadius"); it != document.end()) {
        if (reader.Number(*it, "pickupRadius", layout.pickupRadius) && layout.pickupRadius <= 0.0f) {
            reader.Fail("pickupRadius", "must be positive");
        }
    }
    if (const auto* starts = reader.Member(document, "starts", "starts")) {
        if (!starts->is_array() || starts->size() != LevelLayout::kStarts) {
            reader.Fail("starts",
                        "must be an array of " + std::to_string(LevelLayout::kStarts) + " start positions");
        } else {
            layout.starts.resize(LevelLayout::kStarts);
            for (size_t i = 0; i < layout.starts.size() && !reader.Failed(); ++i) {
                ReadStart(reader, (*starts)[i], "starts[" + std::to_string(i) + "]", layout.starts[i]);
            }
        }
    }
    if (reader.Failed()) {
        error = reader.Error();
        return std::nullopt;
    }
    error.clear();
    return layout;
}

std::optional<LevelLayout> LoadLevelLayout(const std::filesystem::path& file, std::string& error) {
    const std::string fileName = file.filename().string();
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "level file '" + fileName + "': cannot be read (" + file.string() + ")";
        return std::nullopt;
    }
    nlohmann::json document;
    try {
        document = nlohmann::json::parse(in);
    } catch (const nlohmann::json::parse_error& parseError) {
        error = "level file '" + fileName + "': not valid JSON (" + parseError.what() + ")";
        return std::nullopt;
    }
    return ParseLevelLayout(document, fileName, error);
}

}  // namespace content
