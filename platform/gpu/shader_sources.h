#pragma once

#include <string_view>

namespace platform::gpu::shader_sources {

// GLSL ES 3.00 sources without their version line (GlProgram adds the one the context speaks).
// Vertex attributes: 0 position, 1 normal, 2 uv, 3 colour, 4..7 the instance's model matrix.

/// "Standard": colour × vertex colour × main texture, lit by the sun and a sky/ground ambient,
/// shadowed, fogged.
extern const std::string_view kStandardVertex;
extern const std::string_view kStandardFragment;
/// "Furrow/Ground": the canvas lowers the ground (vertex texture fetch), darkens, wets and covers it.
extern const std::string_view kGroundVertex;
extern const std::string_view kGroundFragment;
/// "Furrow/Soft Ground": a patch shaded by how far each vertex was pressed (the vertex colour's
/// alpha is its height at rest), blending at its rim into the firm ground's colour.
extern const std::string_view kSoftGroundVertex;
extern const std::string_view kSoftGroundFragment;
/// Depth only, into the sun's shadow map.
extern const std::string_view kShadowVertex;
extern const std::string_view kShadowFragment;
/// Camera-facing particle sprites, one instance per particle.
extern const std::string_view kParticleVertex;
extern const std::string_view kParticleFragment;
/// The sky behind everything: a full-screen triangle.
extern const std::string_view kSkyVertex;
extern const std::string_view kSkyFragment;

}  // namespace platform::gpu::shader_sources
