/*
 * Limits "_Opacity" to 0..1 so that Apply's blend cannot overshoot the picture.
 */
#include "engine/graphics/repair_brush.h"

#include "engine/graphics/material.h"

namespace engine {

RepairBrush::Params RepairBrush::Prepare(const Material& material) {
    return {Color::Clamp01(material.GetFloat("_Opacity"))};
}

}  // namespace engine
