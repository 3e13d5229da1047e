#pragma once

#include <memory>

#include "engine/scene/component.h"

namespace engine {

class Mesh;

/// Holds the object's render mesh. Meshes are shared resources: copying the holder (a template
/// copy) shares the mesh; whoever needs to edit a mesh of its own makes a copy and sets it here.
class MeshFilter : public Component {
public:
    /// The mesh shown, or null.
    const std::shared_ptr<Mesh>& SharedMesh() const { return mMesh; }
    void SetSharedMesh(std::shared_ptr<Mesh> mesh) { mMesh = std::move(mesh); }

private:
    std::shared_ptr<Mesh> mMesh;
};

}  // namespace engine
