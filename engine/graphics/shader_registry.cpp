/*
 * Keeps one process-wide table of shaders, filled with the engine's own when it is first touched
 * and extended by registration afterwards. Each public call fetches the table, takes its mutex and
 * then works on the list. Nothing is removed or replaced, so a pointer handed out stays good after
 * the lock is released, until the table is destroyed at program exit.
 */
#include "engine/graphics/shader_registry.h"

#include <memory>
#include <mutex>

#include "engine/graphics/canvas_kernel.h"
#include "engine/graphics/furrow_brush.h"
#include "engine/graphics/repair_brush.h"
#include "engine/log/log.h"

namespace engine {
namespace {

ShaderProperty FloatProperty(std::string name, float value) {
    return {std::move(name), ShaderPropertyType::Float, value, Color::White()};
}
ShaderProperty ColorProperty(std::string name, Color value) {
    return {std::move(name), ShaderPropertyType::Color, 0.0f, value};
}
// A texture property has no default of its own, so both value fields hold fillers.
ShaderProperty TextureProperty(std::string name) {
    return {std::move(name), ShaderPropertyType::Texture, 0.0f, Color::White()};
}

struct Registry {
    std::mutex mutex;
    // Held by pointer so that growth of the vector moves only the pointers and leaves each Shader
    // at its address.
    std::vector<std::unique_ptr<Shader>> shaders;

    // The caller must hold `mutex`; taking it here would deadlock, as std::mutex is not recursive.
    const Shader* FindLocked(std::string_view name) const {
        for (const auto& s : shaders) {
            if (s->Name() == name) {
                return s.get();
            }
        }
        return nullptr;
    }

    // Runs inside the static's initialisation, so it needs no lock. Add does not check names, so
    // those listed here must differ.
    Registry() {
        const ShaderProperty rotation = FloatProperty("_Rotation", 0.0f);
        Add(Shader(std::string(ShaderRegistry::kStandard),
                   {ColorProperty("_Color", Color::White()), TextureProperty("_MainTex")},
                   {ShaderPass{"Forward", nullptr}}));
        Add(Shader(std::string(ShaderRegistry::kGround),
                   {ColorProperty("_Color", Color::White()), TextureProperty("_MainTex"),
                    TextureProperty("_DispTex"), FloatProperty("_TrackDepth", 0.1f),
                    FloatProperty("_TrackDarkening", 0.6f), TextureProperty("_DetailFlat"),
                    TextureProperty("_DetailSlope"), TextureProperty("_DetailHigh"),
                    ColorProperty("_SlopeColor", Color::White()), ColorProperty("_HighColor", Color::White()),
                    FloatProperty("_HighFrom", 0.0f), FloatProperty("_HighBand", 0.0f)},
                   {ShaderPass{"Forward", nullptr}}));
        Add(Shader(std::string(ShaderRegistry::kGroundDecal),
                   {ColorProperty("_Color", Color::White()), TextureProperty("_DispTex"),
                    FloatProperty("_TrackDepth", 0.1f), FloatProperty("_TrackDarkening", 0.6f)},
                   {ShaderPass{"Forward", nullptr}}));
        Add(Shader(std::string(ShaderRegistry::kSoftGround),
                   {ColorProperty("_Color", Color::White()), FloatProperty("_TrackDepth", 0.15f),
                    FloatProperty("_Wetness", 1.0f)},
                   {ShaderPass{"Forward", nullptr}}));
        Add(Shader(std::string(ShaderRegistry::kFurrowBrush),
                   {FloatProperty("_Opacity", 1.0f), FloatProperty("_Height", 0.5f),
                    FloatProperty("_Wetness", 0.0f), rotation},
                   {MakeBrushPass<FurrowBrush>("Stamp")}));
        // At step 0.05 a texel keeps 0.95 of its distance to the picture per draw: from 1.0 away,
        // RepairBrush::Apply snaps it after about 136 draws, when 0.95^n falls below 1/1024.
        Add(Shader(std::string(ShaderRegistry::kRepairBrush), {FloatProperty("_Opacity", 0.05f), rotation},
                   {MakeBrushPass<RepairBrush>("Repair")}));
    }

    void Add(Shader shader) { shaders.push_back(std::make_unique<Shader>(std::move(shader))); }
};

// Built on the first call, which C++ makes safe when several threads arrive together.
Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

}  // namespace

const Shader* ShaderRegistry::Find(std::string_view name) {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    return r.FindLocked(name);
}

const Shader* ShaderRegistry::Register(Shader shader) {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    // Check and insertion share one lock, so two threads cannot both add the same name. On a clash
    // the earlier shader stays and the new one is dropped.
    if (r.FindLocked(shader.Name()) != nullptr) {
        Log::Error("ShaderRegistry: a shader named \"" + shader.Name() + "\" is already registered");
        return nullptr;
    }
    r.Add(std::move(shader));
    return r.shaders.back().get();
}

// Returns copies, so the caller can read the list without the lock while others register.
std::vector<std::string> ShaderRegistry::Names() {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    std::vector<std::string> names;
    for (const auto& s : r.shaders) {
        names.push_back(s->Name());
    }
    return names;
}

}  // namespace engine
