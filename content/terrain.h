#pragma once

#include <memory>

#include <glm/glm.hpp>

#include "content/heightmap.h"

namespace engine {
class Mesh;
}

namespace content {

/// A heightmap placed in the world: centred on the origin, `size` metres along x and z, samples
/// spread evenly from minHeight to maxHeight. Heights between samples follow the same two
/// triangles per cell as the terrain's mesh and collider, so a point said to lie on the terrain
/// lies on the surface the wheels touch.
class Terrain {
public:
    Terrain(Heightmap heightmap, glm::vec2 size, float minHeight, float maxHeight);

    const Heightmap& Map() const { return mMap; }
    glm::vec2 Size() const { return mSize; }
    float MinHeight() const { return mMin; }
    float MaxHeight() const { return mMax; }
    /// Metres between two neighbouring samples along x and z.
    glm::vec2 Spacing() const { return mSpacing; }

    /// Whether (x, z) lies at least `margin` metres inside the map's edge.
    bool Inside(float x, float z, float margin = 0.0f) const;
    /// The surface height at (x, z); points outside are clamped to the edge.
    float HeightAt(float x, float z) const;
    /// The surface's upward unit normal at (x, z).
    glm::vec3 NormalAt(float x, float z) const;
    /// Height of one sample, metres.
    float SampleHeight(int x, int z) const;
    /// World position of one sample.
    glm::vec3 SamplePosition(int x, int z) const;

    /// The mesh of the samples from (x0, z0) to (x1, z1) inclusive, in world space: one vertex per
    /// sample, texture coordinates running 0..1 over the whole terrain (u along +x, v along +z),
    /// two triangles per cell facing up, normals and bounds computed.
    std::shared_ptr<engine::Mesh> MakeMesh(int x0, int z0, int x1, int z1) const;

private:
    Heightmap mMap;
    glm::vec2 mSize;
    float mMin;
    float mMax;
    glm::vec2 mSpacing;
};

}  // namespace content
