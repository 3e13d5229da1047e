/*
 * Turns materials into plain Surface records and caches them by material address. Begin drops
 * entries whose material is gone; Resolve then returns the cached record and calls Fill only for a
 * new material or a moved version. Resolve's pointers go into the map itself, whose elements stay
 * put when others are added, so they hold until Begin erases the entry.
 */
#include "platform/gpu/surface.h"

#include <algorithm>

#include "engine/graphics/material.h"
#include "engine/graphics/shader_registry.h"
#include "engine/log/log.h"

namespace platform::gpu {

void SurfaceCache::Begin() {
    std::erase_if(mEntries, [](const auto& entry) { return entry.second.owner.expired(); });
}

const Surface* SurfaceCache::Resolve(const std::shared_ptr<engine::Material>& material) {
    if (!material || material->GetShader() == nullptr) {
        return nullptr;
    }
    auto [it, added] = mEntries.try_emplace(material.get());
    Entry& entry = it->second;
    // A new material may sit at the address of one that is gone.
    const bool same = !added && !entry.owner.owner_before(material) && !material.owner_before(entry.owner) &&
                      !entry.owner.expired();
    if (!same || entry.version != material->Version()) {
        entry.owner = material;
        entry.version = material->Version();
        Fill(*material, entry.surface);
    }
    return &entry.surface;
}

// Writes each Surface field, so an entry reused for another material or version keeps nothing old.
void SurfaceCache::Fill(const engine::Material& material, Surface& surface) {
    const std::string& shader = material.GetShader()->Name();
    if (shader == engine::ShaderRegistry::kGround) {
        surface.kind = SurfaceKind::Ground;
    } else if (shader == engine::ShaderRegistry::kGroundDecal) {
        surface.kind = SurfaceKind::GroundDecal;
    } else if (shader == engine::ShaderRegistry::kSoftGround) {
        surface.kind = SurfaceKind::SoftGround;
    } else {
        surface.kind = SurfaceKind::Standard;
        // insert reports true only the first time a name goes in, which keeps the message to one
        // per shader.
        if (shader != engine::ShaderRegistry::kStandard && mLoggedShaders.insert(shader).second) {
            engine::Log::Info("renderer: shader \"" + shader + "\" is drawn as \"Standard\"");
        }
    }
    const engine::Color c = material.GetColor("_Color");
    surface.colour = {c.r, c.g, c.b, c.a};
    // Alpha a hair under 1 still counts as opaque: 0.9995 does, 0.99 does not.
    surface.transparent = c.a < 0.999f;
    surface.mainTex = material.HasProperty("_MainTex") ? material.GetTexture("_MainTex") : nullptr;
    const std::shared_ptr<engine::Texture> disp = material.GetTexture("_DispTex");
    surface.dispTex = material.HasProperty("_DispTex") ? disp : nullptr;
    // The size follows the texture set on the material even where the shader lacks the property
    // and dispTex stays null.
    surface.dispSize = disp ? glm::ivec2(disp->Width(), disp->Height()) : glm::ivec2(0);
    surface.trackDepth = material.GetFloat("_TrackDepth");
    surface.trackDarkening = std::clamp(material.GetFloat("_TrackDarkening"), 0.0f, 1.0f);
    surface.wetness = std::clamp(material.GetFloat("_Wetness"), 0.0f, 1.0f);
    const char* detailNames[3] = {"_DetailFlat", "_DetailSlope", "_DetailHigh"};
    bool allDetail = true;
    for (int i = 0; i < 3; ++i) {
        surface.detail[i] =
            material.HasProperty(detailNames[i]) ? material.GetTexture(detailNames[i]) : nullptr;
        allDetail = allDetail && surface.detail[i] != nullptr;
    }
    // One missing texture drops the other two, so testing one slot tells about all three.
    if (!allDetail) {
        for (auto& detail : surface.detail) {
            detail.reset();
        }
    }
    const engine::Color slope = material.GetColor("_SlopeColor");
    const engine::Color high = material.GetColor("_HighColor");
    surface.slopeColour = {slope.r, slope.g, slope.b};
    surface.highColour = {high.r, high.g, high.b};
    surface.highFrom = material.GetFloat("_HighFrom");
    // A negative band becomes 0, which means no high ground.
    surface.highBand = std::max(0.0f, material.GetFloat("_HighBand"));
}

}  // namespace platform::gpu
