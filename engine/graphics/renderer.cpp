/*
 * Settles which material a renderer draws with: its private one while that is set, else the shared
 * one.
 */
#include "engine/graphics/renderer.h"

#include "engine/graphics/material.h"

namespace engine {

Renderer::Renderer(const Renderer& other)
    : Component(other), mSharedMaterial(other.RenderedMaterial()), mVisible(other.mVisible) {}

void Renderer::SetSharedMaterial(std::shared_ptr<Material> material) {
    mSharedMaterial = std::move(material);
    // An instance left here would keep hiding the new shared material, because RenderedMaterial()
    // prefers it.
    mOwnMaterial.reset();
}

std::shared_ptr<Material> Renderer::GetMaterial() {
    if (!mOwnMaterial && mSharedMaterial) {
        mOwnMaterial = std::make_shared<Material>(*mSharedMaterial);
    }
    return mOwnMaterial;
}

void Renderer::SetMaterial(std::shared_ptr<Material> material) {
    mOwnMaterial = std::move(material);
}

}  // namespace engine
