#pragma once

#include <memory>

#include "engine/scene/component.h"

namespace engine {

class Material;

/// Base of the components that show a mesh: holds the material. The shared material may be used by
/// many renderers; GetMaterial() gives this renderer its own instance (a copy of the shared one,
/// made on first access) so that changes to it reach no other object. The renderer draws with its
/// own instance once it has one, else with the shared material. Copying a renderer (a template
/// copy) gives the copy what the source draws with as its shared material, and no instance.
class Renderer : public Component {
public:
    Renderer() = default;
    Renderer(const Renderer& other);

    /// The shared material, or null.
    const std::shared_ptr<Material>& SharedMaterial() const { return mSharedMaterial; }
    /// Replaces the shared material and drops the renderer's own instance.
    void SetSharedMaterial(std::shared_ptr<Material> material);

    /// The renderer's own material instance, made from the shared material on first access; null
    /// when the renderer has no material at all.
    std::shared_ptr<Material> GetMaterial();
    /// Makes this material the renderer's own instance (it is not copied).
    void SetMaterial(std::shared_ptr<Material> material);
    /// Whether GetMaterial() or SetMaterial() gave the renderer an instance of its own.
    bool HasOwnMaterial() const { return mOwnMaterial != nullptr; }

    /// What the renderer draws with: its own instance, else the shared material (or null).
    const std::shared_ptr<Material>& RenderedMaterial() const {
        return mOwnMaterial ? mOwnMaterial : mSharedMaterial;
    }

    /// A hidden renderer is skipped by the front end.
    bool IsVisible() const { return mVisible; }
    void SetVisible(bool visible) { mVisible = visible; }

private:
    std::shared_ptr<Material> mSharedMaterial;
    std::shared_ptr<Material> mOwnMaterial;
    bool mVisible = true;
};

}  // namespace engine
