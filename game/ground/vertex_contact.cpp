#include "game/ground/vertex_contact.h"

namespace game {

float RadiusFromBodyScale(const glm::vec3& localScale) {
    return glm::length(localScale) * 0.25f;
}

bool AcceptContact(VertexDeformSettings& settings, const TouchingBody& body, std::size_t contactPointCount) {
    if (!settings.frw_RigidbodiesAllowed || contactPointCount == 0) {
        return false;
    }
    // Only the touching body's own speed counts, not the relative velocity or the impulse.
    if (settings.frw_MinimumForceDetection != 0.0f && body.hasRigidbody &&
        glm::length(body.velocity) < settings.frw_MinimumForceDetection) {
        return false;
    }
    if (settings.frw_FitToInputRadius) {
        settings.frwRadius = RadiusFromBodyScale(body.localScale);
    }
    return true;
}

}  // namespace game
