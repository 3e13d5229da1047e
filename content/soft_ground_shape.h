#pragma once

#include <functional>

#include <glm/glm.hpp>

#include "engine/scene/component.h"

namespace content {

/// Builds a soft-ground patch's plane when the patch first wakes: a level holds the patches of
/// every start position, and only the played start's ever wake, so the others cost no mesh. The
/// plane is generated flat, laid on the ground below it and its heights recorded as the heights
/// at rest, before the deformable surface (a later component of the object) copies it. Needs the
/// object's plane component and its mesh holder.
class SoftGroundShape : public engine::Behaviour {
public:
    /// Where the patch's centre was placed; the plane's vertices are offsets from it.
    glm::vec3 centre{0.0f};
    /// World height of the ground under (x, z); unset leaves the plane flat.
    std::function<float(float x, float z)> groundHeight;
    /// How far the plane lies above that ground.
    float lift = 0.0f;

    void Awake() override;
    bool RunsEachFrame() const override { return false; }
};

}  // namespace content
