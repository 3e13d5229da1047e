/*
 * Builds a flat grid of vertices centred on the origin, with one resolution for both axes and two
 * triangles per quad. Sizes and resolution are brought into range first, because the divisions and
 * index arithmetic that follow depend on it.
 */
#include "game/ground/procedural_plane_mesh.h"

#include <cmath>
#include <string>
#include <vector>

#include "engine/log/log.h"

namespace game {

namespace {

// Values below 1, negatives included, are raised silently; only NaN and infinity log a warning.
float AtLeastOne(float value, const char* name) {
    if (!std::isfinite(value)) {
        engine::Log::Warning(std::string("Procedural plane: ") + name +
                             " is not a finite number; 1 is used.");
        return 1.0f;
    }
    return value < 1.0f ? 1.0f : value;
}

}  // namespace

engine::Mesh GeneratePlaneMesh(const PlaneMeshSettings& settings) {
    const float length = AtLeastOne(settings.Plane_length, "Plane_length");
    const float width = AtLeastOne(settings.Plane_width, "Plane_width");
    // One row of vertices would divide by zero and make no triangle: the smallest plane is 2 x 2.
    int res = settings.Plane_resX < 2 ? 2 : settings.Plane_resX;
    if (res > kPlaneMaxResolution) {
        engine::Log::Warning("Procedural plane: Plane_resX " + std::to_string(res) + " is more than " +
                             std::to_string(kPlaneMaxResolution) + "; " +
                             std::to_string(kPlaneMaxResolution) + " is used.");
        res = kPlaneMaxResolution;
    }
    const int resX = res;
    const int resZ = res;

    std::vector<glm::vec3> vertices;
    std::vector<glm::vec3> normals;
    std::vector<glm::vec2> uvs;
    vertices.reserve(static_cast<std::size_t>(resX) * resZ);
    normals.reserve(vertices.capacity());
    uvs.reserve(vertices.capacity());
    for (int z = 0; z < resZ; ++z) {
        for (int x = 0; x < resX; ++x) {
            const float u = static_cast<float>(x) / static_cast<float>(resX - 1);
            const float v = static_cast<float>(z) / static_cast<float>(resZ - 1);
            // u and v reach both 0 and 1, so a width of 10 at resolution 3 gives x of -5, 0 and 5.
            vertices.emplace_back(width * (u - 0.5f), 0.0f, length * (v - 0.5f));
            normals.emplace_back(0.0f, 1.0f, 0.0f);
            uvs.emplace_back(u, v);
        }
    }

    const int quads = (resX - 1) * (resZ - 1);
    std::vector<int> triangles;
    triangles.reserve(static_cast<std::size_t>(quads) * 6);
    for (int q = 0; q < quads; ++q) {
        // A row has one quad fewer than vertices, so the index skips each row's last vertex: with
        // resX 4, quad 5 is row 1, column 2 and starts at vertex 6.
        const int b = (q / (resX - 1)) * resX + (q % (resX - 1));
        // Both triangles share one winding, whose edge cross product points along +y like the
        // normals above.
        triangles.insert(triangles.end(), {b + resX, b + 1, b, b + resX, b + resX + 1, b + 1});
    }

    engine::Mesh mesh = engine::Mesh::FromArrays(std::move(vertices), std::move(normals), std::move(uvs),
                                                 std::move(triangles));
    mesh.RecalculateNormals();
    mesh.RecalculateBounds();
    return mesh;
}

}  // namespace game
