/*
 * Reads the brush's parameters by name; an undeclared, unset one becomes 0, not its Params
 * default.
 */
#include "engine/graphics/furrow_brush.h"

#include "engine/graphics/material.h"

namespace engine {

FurrowBrush::Params FurrowBrush::Prepare(const Material& material) {
    return {material.GetFloat("_Opacity"), material.GetFloat("_Height"), material.GetFloat("_Wetness")};
}

}  // namespace engine
