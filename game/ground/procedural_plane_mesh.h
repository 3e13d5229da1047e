#pragma once

#include "engine/graphics/mesh.h"

namespace game {

/// The shape of a generated plane, as set on the plane component in the scene.
struct PlaneMeshSettings {
    float Plane_length = 1.0f;  ///< extent along local z; below 1 (or not finite) counts as 1
    float Plane_width = 1.0f;   ///< extent along local x; below 1 (or not finite) counts as 1
    int Plane_resX = 2;         ///< vertices per side of the square grid; below 2 counts as 2
};

/// Largest accepted vertices per side; larger values are clamped (and logged) so that the index
/// list stays within int and memory stays sane.
inline constexpr int kPlaneMaxResolution = 4096;

/// Builds the flat, regularly subdivided plane centred on its object at local height 0: vertex
/// (x, z) at index z * res + x, UVs from (0, 0) to (1, 1), two triangles per quad, normals and
/// bounds recomputed. Pure: the caller makes it the holder's mesh.
engine::Mesh GeneratePlaneMesh(const PlaneMeshSettings& settings);

}  // namespace game
