#include "app/canvas_export.h"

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
    const bool written = ground->SaveSurfaceCanvas(file.string());
    if (written)
        engine::Log::Info("ground canvas written to " + file.string());
    return written;
}

}  // namespace app
