#pragma once

#include "engine/scene/component.h"

namespace game {

/// Turns the guide arrow into a dial the camera sees face on. The route aims the arrow straight at
/// its target in 3D, which seen from behind and above foreshortens: 30° and 80° off look alike, and
/// a target straight ahead shows the arrow's edge. After the route has aimed it, this keeps only the
/// aim's bearing in the view's horizontal plane and lays the arrow in a plane tipped `tiltDegrees`
/// up towards the viewer, pointing the arrow's tip along that bearing: up on the screen is ahead,
/// right is right. The arrow must be a child of the camera (the view it reads from).
class GuideArrowFacing : public engine::Behaviour {
public:
    /// How far the arrow's plane is tipped up from the view's horizontal plane (90: facing it).
    float tiltDegrees = 60.0f;

    /// The bearing (degrees, positive to the right) of the arrow's aim in its parent's frame.
    float Bearing() const { return mBearing; }

    void LateUpdate() override;

private:
    float mBearing = 0.0f;
};

}  // namespace game
