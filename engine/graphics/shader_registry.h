#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/graphics/shader.h"

namespace engine {

/// Every shader by name. The engine's own shaders are there from the first look-up:
///   - "Standard": the lit surface shader ("_Color", "_MainTex"); no canvas pass.
///   - "Furrow/Ground": the ground that shows a canvas ("_Color", "_MainTex", "_DispTex",
///     "_TrackDepth", "_TrackDarkening") over detail textures chosen by slope and height
///     ("_DetailFlat" tinted by "_Color", "_DetailSlope" by "_SlopeColor", "_DetailHigh" by
///     "_HighColor" from "_HighFrom" metres up, blended over "_HighBand"; none set: plain
///     colour); no canvas pass.
///   - "Furrow/Ground Decal": a canvas drawn over the ground beneath it, showing only where the
///     canvas is marked ("_Color", "_DispTex", "_TrackDepth", "_TrackDarkening"); no canvas pass.
///   - "Furrow/Soft Ground": a vertex-mode patch of soft ground lying in the ground around it
///     ("_Color", "_TrackDepth": how deep its ruts go, "_Wetness": 0 dry to 1 wet); the vertex
///     colour's alpha holds each vertex's height at rest, so a pressed rut reads darker and wetter.
///     The firm ground is not drawn under it. No canvas pass.
///   - "Tolvane/Furrow/Furrow Brush": the drawing brush (FurrowBrush: "_Opacity", "_Height",
///     "_Wetness", "_Rotation").
///   - "Furrow/Repair Brush": blends the clean picture over the canvas by a step (RepairBrush:
///     "_Opacity", "_Rotation").
/// Shaders live until the program ends, so pointers to them stay valid.
class ShaderRegistry {
public:
    static constexpr std::string_view kStandard = "Standard";
    static constexpr std::string_view kGround = "Furrow/Ground";
    static constexpr std::string_view kGroundDecal = "Furrow/Ground Decal";
    static constexpr std::string_view kSoftGround = "Furrow/Soft Ground";
    static constexpr std::string_view kFurrowBrush = "Tolvane/Furrow/Furrow Brush";
    static constexpr std::string_view kRepairBrush = "Furrow/Repair Brush";

    /// The shader of that name, or null.
    static const Shader* Find(std::string_view name);
    /// Adds a shader; null, with an error in the log, when the name is taken.
    static const Shader* Register(Shader shader);
    /// Names of every registered shader, in registration order.
    static std::vector<std::string> Names();
};

}  // namespace engine
