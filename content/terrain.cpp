/*
 * Turns a grid of 16-bit height samples into a world-space surface that can be asked for heights
 * and normals or built into meshes. The constructor derives the sample spacing that the rest
 * depends on: queries divide by it to find a cell, and sample positions multiply by it. HeightAt
 * and MakeMesh have to split a cell along the same diagonal, or objects placed by height would
 * float above the mesh or sink into it.
 */
#include "content/terrain.h"

#include <algorithm>
#include <cmath>

#include "engine/graphics/mesh.h"

namespace content {

Terrain::Terrain(Heightmap heightmap, glm::vec2 size, float minHeight, float maxHeight)
    : mMap(std::move(heightmap)), mSize(size), mMin(minHeight), mMax(maxHeight) {
    // A row of n samples has n - 1 gaps: 101 samples over 1000 m lie 10 m apart. The lower bound
    // of 1 avoids a division by zero for a single sample.
    mSpacing = {mSize.x / static_cast<float>(std::max(mMap.width - 1, 1)),
                mSize.y / static_cast<float>(std::max(mMap.depth - 1, 1))};
}

bool Terrain::Inside(float x, float z, float margin) const {
    return std::fabs(x) <= mSize.x * 0.5f - margin && std::fabs(z) <= mSize.y * 0.5f - margin;
}

float Terrain::SampleHeight(int x, int z) const {
    x = std::clamp(x, 0, mMap.width - 1);
    z = std::clamp(z, 0, mMap.depth - 1);
    // A raw value of 0 maps to mMin and 65535 to mMax.
    return mMin + (mMax - mMin) * static_cast<float>(mMap.At(x, z)) / 65535.0f;
}

glm::vec3 Terrain::SamplePosition(int x, int z) const {
    return {-mSize.x * 0.5f + static_cast<float>(x) * mSpacing.x, SampleHeight(x, z),
            -mSize.y * 0.5f + static_cast<float>(z) * mSpacing.y};
}

float Terrain::HeightAt(float x, float z) const {
    if (mMap.samples.empty()) {
        return mMin;
    }
    const float fx = std::clamp((x + mSize.x * 0.5f) / mSpacing.x, 0.0f, static_cast<float>(mMap.width - 1));
    const float fz = std::clamp((z + mSize.y * 0.5f) / mSpacing.y, 0.0f, static_cast<float>(mMap.depth - 1));
    // The far edge counts as the end of the last cell. With 5 samples, fx = 4 gives cx = 3 and tx
    // = 1, so cx + 1 is still a real sample.
    const int cx = std::min(static_cast<int>(fx), mMap.width - 2);
    const int cz = std::min(static_cast<int>(fz), mMap.depth - 2);
    const float tx = fx - static_cast<float>(cx);
    const float tz = fz - static_cast<float>(cz);
    const float h00 = SampleHeight(cx, cz);
    const float h10 = SampleHeight(cx + 1, cz);
    const float h01 = SampleHeight(cx, cz + 1);
    const float h11 = SampleHeight(cx + 1, cz + 1);
    // The cell's diagonal runs from (0, 0) to (1, 1), as in MakeMesh.
    if (tx >= tz) {
        // Goes along x first, then along z. With h00 = 0, h10 = 2, h11 = 3, tx = 0.5 and tz = 0.25
        // the height is 1 + 0.25 = 1.25.
        return h00 + (h10 - h00) * tx + (h11 - h10) * tz;
    }
    return h00 + (h01 - h00) * tz + (h11 - h01) * tx;
}

glm::vec3 Terrain::NormalAt(float x, float z) const {
    // Heights are compared half the smaller spacing to either side. On a slope of 1 along x with d
    // = 0.5, dx is 1 and 2d is 1, which gives (-1, 1, 0) before normalising.
    const float d = 0.5f * std::min(mSpacing.x, mSpacing.y);
    const float dx = HeightAt(x + d, z) - HeightAt(x - d, z);
    const float dz = HeightAt(x, z + d) - HeightAt(x, z - d);
    return glm::normalize(glm::vec3(-dx, 2.0f * d, -dz));
}

std::shared_ptr<engine::Mesh> Terrain::MakeMesh(int x0, int z0, int x1, int z1) const {
    x0 = std::clamp(x0, 0, mMap.width - 1);
    x1 = std::clamp(x1, x0, mMap.width - 1);
    z0 = std::clamp(z0, 0, mMap.depth - 1);
    z1 = std::clamp(z1, z0, mMap.depth - 1);
    const int columns = x1 - x0 + 1;
    const int rows = z1 - z0 + 1;
    std::vector<glm::vec3> positions;
    std::vector<glm::vec2> uvs;
    positions.reserve(static_cast<size_t>(columns) * rows);
    uvs.reserve(positions.capacity());
    for (int z = z0; z <= z1; ++z) {
        for (int x = x0; x <= x1; ++x) {
            positions.push_back(SamplePosition(x, z));
            // Divided by the size of the whole map, not of this patch, so the texture continues
            // unbroken across neighbouring patches.
            uvs.emplace_back(static_cast<float>(x) / static_cast<float>(mMap.width - 1),
                             static_cast<float>(z) / static_cast<float>(mMap.depth - 1));
        }
    }
    std::vector<int> triangles;
    triangles.reserve(static_cast<size_t>(columns - 1) * (rows - 1) * 6);
    for (int z = 0; z + 1 < rows; ++z) {
        for (int x = 0; x + 1 < columns; ++x) {
            // Indices count within the patch, not the map. With 3 columns the first cell has
            // corners 0, 1, 3 and 4, giving triangles 0-4-1 and 0-3-4.
            const int i00 = z * columns + x;
            const int i10 = i00 + 1;
            const int i01 = i00 + columns;
            const int i11 = i01 + 1;
            // Wound so the faces point up (+y) with x right and z forward.
            triangles.insert(triangles.end(), {i00, i11, i10, i00, i01, i11});
        }
    }
    auto mesh = std::make_shared<engine::Mesh>();
    mesh->SetVertices(std::move(positions));
    mesh->SetUvs(std::move(uvs));
    mesh->SetTriangles(std::move(triangles));
    mesh->RecalculateNormals();
    mesh->RecalculateBounds();
    return mesh;
}

}  // namespace content
