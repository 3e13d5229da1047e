#pragma once

#include <memory>

#include "engine/graphics/mesh.h"

namespace testing_support {

/// A square of that side lying flat on the origin (y up), uv 0..1 from its (-x, -z) corner, normals
/// and bounds computed.
inline std::shared_ptr<engine::Mesh> FlatQuad(float side) {
    const float h = side * 0.5f;
    auto mesh = std::make_shared<engine::Mesh>(
        engine::Mesh::FromArrays({{-h, 0, -h}, {h, 0, -h}, {-h, 0, h}, {h, 0, h}}, {},
                                 {{0, 0}, {1, 0}, {0, 1}, {1, 1}}, {0, 2, 1, 1, 2, 3}));
    mesh->RecalculateNormals();
    mesh->RecalculateBounds();
    return mesh;
}

}  // namespace testing_support
