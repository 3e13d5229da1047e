#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {

/// What went wrong reading outside JSON data: where (a field path such as "advertising.testMode",
/// empty when the failure is not in one field) and why.
struct JsonError {
    std::string field;
    std::string message;

    /// "field 'a.b': why", or just why.
    std::string Text() const;
};

/// Parses JSON text from outside the program. Never throws: every failure of the parser (bad
/// syntax, a number beyond double range, nesting deeper than maxDepth) comes back as an error
/// naming the field it happened in. False on failure, with out left null.
bool ParseJson(std::string_view text, nlohmann::json& out, JsonError& error, int maxDepth = 64);

/// Reads and parses a JSON file like ParseJson. A path that is a folder, absent, unreadable or
/// larger than maxBytes is an error of its own, reported before any parsing.
bool ReadJsonFile(const std::filesystem::path& file, nlohmann::json& out, JsonError& error,
                  std::uintmax_t maxBytes = 16u << 20);

}  // namespace engine
