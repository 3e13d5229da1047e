#pragma once

// The plain form of vertex deformation: every request converts and tests every vertex, uploads
// the whole target and recomputes every normal; easing and repair walk every vertex. Tests and
// benchmarks hold the fast path against it. Only the vector rules are shared with it.

#include <cstddef>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/graphics/mesh.h"
#include "game/ground/track_request.h"
#include "game/ground/vertex_deform_settings.h"
#include "game/ground/vertex_rules.h"

namespace game {

class ReferenceVertexDeformer {
public:
    /// The oracle's own equality rule, written out apart from the code it checks: squared distance
    /// below the float just under 1e-10.
    static bool Equal(const glm::vec3& a, const glm::vec3& b) {
        const glm::vec3 d = a - b;
        return d.x * d.x + d.y * d.y + d.z * d.z < 9.9999994e-11f;
    }

    std::vector<glm::vec3> originalVertices;
    std::vector<glm::vec3> storedVertices;
    std::vector<glm::vec3> startingVertices;
    bool checkForUpdate_InterSpeed = false;
    bool checkForUpdate_Repair = false;

    void Initialise(const engine::Mesh& mesh) {
        originalVertices = mesh.Vertices();
        startingVertices = mesh.Vertices();
        storedVertices = mesh.Vertices();
        checkForUpdate_InterSpeed = false;
        checkForUpdate_Repair = false;
    }

    // A request with the worker off, through the surface's full local-to-world matrix.
    void CreateTrack(const game::VertexDeformSettings& s, const glm::vec3& atPoint, float radius,
                     const glm::vec3& verticeDirection, const glm::mat4& localToWorld, engine::Mesh& mesh) {
        const float r = s.frw_FitToInputRadius ? radius : s.frwRadius;
        for (std::size_t i = 0; i < storedVertices.size(); ++i) {
            const glm::vec3 w = glm::vec3(localToWorld * glm::vec4(storedVertices[i], 1.0f));
            if (game::HorizontalDistance(atPoint, w) < r) {
                storedVertices[i] = originalVertices[i] + verticeDirection;
            }
        }
        FinishRequest(s, mesh);
    }

    // The end of every request, worker on or off.
    void FinishRequest(const game::VertexDeformSettings& s, engine::Mesh& mesh) {
        if (!s.frw_CustomInteractionSpeed) {
            mesh.SetVertices(storedVertices);
        }
        mesh.RecalculateNormals();
        checkForUpdate_InterSpeed = true;
        checkForUpdate_Repair = true;
    }

    // One pass of the worker over its copy of the published request.
    void WorkerPass(const game::WorkerTrackRequest& q) {
        for (std::size_t i = 0; i < storedVertices.size(); ++i) {
            const glm::vec3 w = q.Thrd_RealPos + q.Thrd_RealRot * (q.Thrd_RealSca * storedVertices[i]);
            if (game::HorizontalDistance(q.Thrd_AtPoint, w) < q.Thrd_Radius) {
                storedVertices[i] = originalVertices[i] + q.Thrd_Dir;
            }
        }
    }

    void AfterFrame(const game::VertexDeformSettings& s, float deltaTime, engine::Mesh& mesh) {
        if (s.frw_CustomInteractionSpeed && !storedVertices.empty() && checkForUpdate_InterSpeed) {
            const float t = game::ClampUnit(s.frw_InteractionSpeed * deltaTime);
            bool allEqual = true;
            if (s.frw_ContinuousEffect) {
                for (std::size_t i = 0; i < storedVertices.size(); ++i) {
                    allEqual = Equal(originalVertices[i], storedVertices[i]) && allEqual;
                    originalVertices[i] = game::Interpolate(originalVertices[i], storedVertices[i], t);
                }
                mesh.SetVertices(originalVertices);
            } else {
                std::vector<glm::vec3> copy = mesh.Vertices();
                for (std::size_t i = 0; i < storedVertices.size(); ++i) {
                    allEqual = Equal(copy[i], storedVertices[i]) && allEqual;
                    copy[i] = game::Interpolate(copy[i], storedVertices[i], t);
                }
                mesh.SetVertices(copy);
            }
            if (allEqual) {
                checkForUpdate_InterSpeed = false;
            }
            mesh.RecalculateNormals();
        }
        if (s.frw_RepairSurface && !storedVertices.empty() && checkForUpdate_Repair) {
            const float t = game::ClampUnit(s.frw_RepairSpeed * deltaTime);
            bool allEqual = true;
            for (std::size_t i = 0; i < storedVertices.size(); ++i) {
                allEqual = Equal(originalVertices[i], storedVertices[i]) && allEqual;
                storedVertices[i] = game::Interpolate(storedVertices[i], startingVertices[i], t);
            }
            if (allEqual) {
                checkForUpdate_Repair = false;
            }
            if (!s.frw_CustomInteractionSpeed) {
                mesh.SetVertices(storedVertices);
                mesh.RecalculateNormals();
            }
        }
    }

    void ResetSurface() {
        for (std::size_t i = 0; i < storedVertices.size(); ++i) {
            storedVertices[i] = startingVertices[i];
        }
    }
};

}  // namespace game
