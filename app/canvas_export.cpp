#include "app/canvas_export.h"

#include <thread>

#include "engine/log/log.h"
#include "engine/scene/scene_manager.h"
#include "game/ground/furrow_object.h"

namespace app {

namespace {
game::Furrow_Object* FindMainGround(const engine::Scene& scene) {
    if (engine::GameObject* named = scene.Find("MainGround")) {
        if (auto* surface = named->GetComponent<game::Furrow_Object>();
            surface && surface->frw_UseShaderType) {
            return surface;
        }
    }
    for (game::Furrow_Object* surface : scene.FindComponents<game::Furrow_Object>()) {
        if (surface->frw_UseShaderType)
            return surface;
    }
    return nullptr;
}
}  // namespace

bool ExportGroundCanvas(const std::filesystem::path& file) {
    engine::SceneManager* scenes = engine::SceneManager::Current();
    engine::Scene* scene = scenes ? scenes->ActiveScene() : nullptr;
    game::Furrow_Object* ground = scene ? FindMainGround(*scene) : nullptr;
    if (!ground) {
        engine::Log::Error("--export-canvas: the active scene has no texture-mode ground");
        return false;
    }
    // The save reports a failed write only in the log, and the file may be left from an earlier
    // run, so an error logged by this thread during the save is what tells failure apart.
    int errors = 0;
    const std::thread::id self = std::this_thread::get_id();
    const int sink = engine::Log::AddSink([&errors, self](const engine::LogEntry& entry) {
        if (entry.level == engine::LogLevel::Error && std::this_thread::get_id() == self)
            ++errors;
    });
    ground->PUBLIC_SHADERtype_SaveSurfaceCanvas(file.string());
    engine::Log::RemoveSink(sink);
    const bool written = errors == 0 && std::filesystem::exists(file);
    if (written)
        engine::Log::Info("ground canvas written to " + file.string());
    return written;
}

}  // namespace app
