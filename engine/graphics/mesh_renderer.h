#pragma once

#include "engine/graphics/renderer.h"

namespace engine {

/// Shows the mesh of the object's MeshFilter with the renderer's material.
class MeshRenderer : public Renderer {};

}  // namespace engine
