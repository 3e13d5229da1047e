/*
 * Turns JSON text or a file into a document, or into an error that names the field where reading
 * stopped. The library's SAX parser reports each value to the handler below, which builds the tree
 * while a stack of open containers supplies both the insertion point and the error path. The file
 * reader loads the bytes under a size limit, then hands them to the text parser. Both entry points
 * reset the result and the error first, and the result is filled only after the whole text has
 * parsed.
 */
#include "engine/data/json_file.h"

#include "engine/data/file_bytes.h"

#include <fstream>
#include <sstream>
#include <vector>

namespace engine {
namespace {

// Builds the document like the library's own parser, and keeps the path of the value being read,
// so a failure can name its field.
class PathTrackingSax {
public:
    using json = nlohmann::json;

    PathTrackingSax(json& root, JsonError& error, int maxDepth)
        : mRoot(root), mError(error), mMaxDepth(maxDepth) {}

    bool null() { return Put(nullptr); }
    bool boolean(bool value) { return Put(value); }
    bool number_integer(json::number_integer_t value) { return Put(value); }
    bool number_unsigned(json::number_unsigned_t value) { return Put(value); }
    bool number_float(json::number_float_t value, const json::string_t&) { return Put(value); }
    bool string(json::string_t& value) { return Put(std::move(value)); }
    bool binary(json::binary_t& value) { return Put(json::binary(std::move(value))); }
    bool start_object(std::size_t) { return Open(json::object()); }
    bool start_array(std::size_t) { return Open(json::array()); }
    bool key(json::string_t& name) {
        mLevels.back().key = name;
        return true;
    }
    bool end_object() { return Close(); }
    bool end_array() { return Close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) {
        Fail(ex.what());
        return false;
    }

private:
    // An open container and the member name being read in it. The pointer stays valid because the
    // parent receives no further element until this one is closed, so its array cannot reallocate
    // meanwhile.
    struct Level {
        json* container;
        std::string key;
    };

    std::string Path() const {
        std::string path;
        for (const Level& level : mLevels) {
            if (level.container->is_object()) {
                // An empty key on the innermost object means no member is in progress, so the path
                // stops at the object itself.
                if (level.key.empty() && &level == &mLevels.back())
                    break;
                // Appended piece by piece: GCC 12's optimiser mistakes a joined temporary here for an
                // overlapping copy (-Wrestrict) and fails optimised builds with warnings as errors.
                if (!path.empty())
                    path += '.';
                path += level.key;
            } else {
                path += '[';
                path += std::to_string(level.container->size());
                path += ']';
            }
        }
        return path;
    }
    void Fail(const std::string& why) {
        mError.field = Path();
        mError.message = why;
    }
    json* Slot(json value) {
        if (mLevels.empty()) {
            mRoot = std::move(value);
            return &mRoot;
        }
        Level& top = mLevels.back();
        if (top.container->is_object()) {
            // A repeated key overwrites the earlier value, so the last one wins.
            json& slot = (*top.container)[top.key] = std::move(value);
            return &slot;
        }
        top.container->push_back(std::move(value));
        return &top.container->back();
    }
    bool Put(json value) {
        Slot(std::move(value));
        // The member is finished; a syntax error before the next key then names the enclosing
        // object, not this member.
        if (!mLevels.empty())
            mLevels.back().key.clear();
        return true;
    }
    bool Open(json value) {
        // Checked before the container is stored, so the path still ends at the place it would
        // have gone. With a limit of 64, the 64th nested container sees 63 open levels and passes;
        // the 65th sees 64 and is refused.
        if (static_cast<int>(mLevels.size()) >= mMaxDepth) {
            Fail("nested deeper than " + std::to_string(mMaxDepth) + " levels");
            return false;
        }
        json* made = Slot(std::move(value));
        mLevels.push_back({made, {}});
        return true;
    }
    bool Close() {
        mLevels.pop_back();
        if (!mLevels.empty())
            mLevels.back().key.clear();
        return true;
    }

    json& mRoot;
    JsonError& mError;
    int mMaxDepth;
    std::vector<Level> mLevels;
};

}  // namespace

std::string JsonError::Text() const {
    return field.empty() ? message : "field '" + field + "': " + message;
}

bool ParseJson(std::string_view text, nlohmann::json& out, JsonError& error, int maxDepth) {
    out = nullptr;
    error = {};
    nlohmann::json root;
    PathTrackingSax sax(root, error, maxDepth);
    bool ok = false;
    try {
        ok = nlohmann::json::sax_parse(text.begin(), text.end(), &sax);
    } catch (const std::exception& e) {
        // The library reports through the handler; anything it still throws is a failure too.
        error.message = e.what();
        ok = false;
    }
    if (!ok) {
        if (error.message.empty())
            error.message = "not valid JSON";
        return false;
    }
    out = std::move(root);
    return true;
}

bool ReadJsonFile(const std::filesystem::path& file, nlohmann::json& out, JsonError& error,
                  std::uintmax_t maxBytes) {
    out = nullptr;
    error = {};
    std::string text;
    std::string why;
    if (!ReadRegularFile(file, maxBytes, text, why)) {
        // Matched on the exact wording ReadRegularFile uses; if that text changes, the raw reason
        // is reported instead.
        error.message = why == "does not exist" ? "cannot be read (no such file)" : why;
        return false;
    }
    return ParseJson(text, out, error);
}

}  // namespace engine
