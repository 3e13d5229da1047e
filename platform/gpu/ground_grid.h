#pragma once

#include <vector>

#include <glm/glm.hpp>

namespace platform::gpu {

/// Shape of the camera-centred grid the ground is drawn on: fine steps near its centre, where a
/// tyre track must show as a groove, growing steps further out.
struct GroundGridSettings {
    float innerStep = 0.25f;  ///< metres between vertices near the centre
    int innerSteps = 48;      ///< steps of innerStep each side of the centre
    float growth = 1.08f;     ///< each further step is this much longer than the one before
    float reach = 1500.0f;    ///< metres each side the grid reaches at least
};

/// Vertex offsets (x, 0, z) from the grid's centre and the triangle list of the grid.
struct GroundGrid {
    std::vector<glm::vec3> offsets;
    std::vector<unsigned> triangles;
};

/// The coordinates of the grid lines along one axis, ascending and symmetric about 0.
std::vector<float> GroundGridLines(const GroundGridSettings& settings);
/// The full grid: every pair of lines is a vertex, two triangles per cell.
GroundGrid MakeGroundGrid(const GroundGridSettings& settings);

}  // namespace platform::gpu
