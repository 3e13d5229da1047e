#pragma once

#include <cstddef>

#include <glm/glm.hpp>

#include "game/ground/vertex_deform_settings.h"

namespace game {

/// What contact handling needs to know about the object touching a vertex-mode surface.
struct TouchingBody {
    bool hasRigidbody = false;
    glm::vec3 velocity{0.0f};    ///< the body's own velocity, world units per second
    glm::vec3 localScale{1.0f};  ///< the touching object's own local scale
};

/// The contact rules of a vertex-mode surface before its tracks: false when the contact makes no
/// track (contacts not allowed, no contact points, or a rigid body slower than the minimum force).
/// When fitting to input it writes |localScale| x 0.25 into settings.frwRadius, which keeps it.
/// The caller then requests one track per contact point with frwRadius and frw_Direction.
bool AcceptContact(VertexDeformSettings& settings, const TouchingBody& body, std::size_t contactPointCount);

/// |localScale| x 0.25: the track radius a touching body gives when fitting to input.
float RadiusFromBodyScale(const glm::vec3& localScale);

}  // namespace game
