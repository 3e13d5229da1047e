/*
 * Saves the main ground's surface canvas of the active scene to an image file and logs the
 * outcome. The ground is looked up first, then asked to save itself; only when that fails is the
 * path examined to explain why.
 */
#include "app/canvas_export.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "engine/log/log.h"
#include "engine/physics/raycast_query.h"
#include "engine/scene/scene_manager.h"
#include "game/ground/furrow_object.h"

namespace app {

namespace {
// The object's name alone is not enough: without a texture-mode surface on it, the search goes on
// to the first suitable surface elsewhere in the scene.
game::Furrow_Object* FindMainGround(const engine::Scene& scene) {
    if (engine::GameObject* named = scene.Find("MainGround")) {
        if (auto* surface = named->GetComponent<game::Furrow_Object>();
            surface && surface->frw_UseShaderType) {
            return surface;
        }
    }
    // The fine print tiles near the vehicle are canvases too, but not the main ground.
    for (game::Furrow_Object* surface : scene.FindComponents<game::Furrow_Object>()) {
        if (surface->frw_UseShaderType && surface->GetGameObject()->Layer() != engine::kQueryOnlyLayer)
            return surface;
    }
    return nullptr;
}
}  // namespace

std::string WhyNotWritable(const std::filesystem::path& file) {
    // With an error code passed in, the filesystem checks report false on trouble instead of
    // throwing.
    std::error_code ec;
    if (file.empty()) {
        return "no file name was given";
    }
    if (std::filesystem::is_directory(file, ec)) {
        return "it is a folder";
    }
    // A bare file name has no parent, so the current folder is checked.
    const std::filesystem::path parent = file.has_parent_path() ? file.parent_path() : ".";
    if (!std::filesystem::exists(parent, ec)) {
        return "the folder " + parent.string() + " does not exist";
    }
    if (!std::filesystem::is_directory(parent, ec)) {
        return parent.string() + " is not a folder";
    }
    const bool exists = std::filesystem::exists(file, ec);
    // An existing file needs its own write permission; a new one needs that of its folder.
    if (::access((exists ? file : parent).c_str(), W_OK) != 0) {
        return std::strerror(errno);
    }
    return "the image could not be encoded or written";
}

bool ExportGroundCanvas(const std::filesystem::path& file) {
    engine::SceneManager* scenes = engine::SceneManager::Current();
    engine::Scene* scene = scenes ? scenes->ActiveScene() : nullptr;
    game::Furrow_Object* ground = scene ? FindMainGround(*scene) : nullptr;
    if (!ground) {
        engine::Log::Error("--export-canvas " + file.string() +
                           ": not written, the active scene has no texture-mode ground");
        return false;
    }
    if (!ground->SaveSurfaceCanvas(file.string())) {
        engine::Log::Error("--export-canvas: could not write " + file.string() + ": " + WhyNotWritable(file));
        return false;
    }
    engine::Log::Info("ground canvas written to " + file.string());
    return true;
}

}  // namespace app
