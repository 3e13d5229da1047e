#pragma once

#include <string>

namespace engine {

struct CanvasPassContext;

/// One pass of a shader. A brush pass draws into a canvas: `drawIntoCanvas` runs the pass's
/// per-pixel function over a rectangle (see canvas_kernel.h, MakeBrushPass). Passes of surface
/// shaders that only the renderer uses leave it null.
struct ShaderPass {
    using CanvasFunction = void (*)(const CanvasPassContext&);

    std::string name;
    CanvasFunction drawIntoCanvas = nullptr;
};

}  // namespace engine
