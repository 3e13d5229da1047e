/*
 * Turns the settings into GL calls, setting or disabling each state explicitly.
 */
#include "platform/gpu/pass_state.h"

#include "platform/gpu/gl.h"

namespace platform::gpu {

void PassState::Apply() const {
    glDisable(GL_CULL_FACE);
    if (depthTest) {
        glEnable(GL_DEPTH_TEST);
        // Equal depths must pass for the sky, which lies on the far plane where the cleared depth
        // is.
        glDepthFunc(GL_LEQUAL);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    // With the depth test disabled GL writes no depth, whatever this mask says.
    glDepthMask(depthWrite ? GL_TRUE : GL_FALSE);
    if (blend) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    } else {
        glDisable(GL_BLEND);
    }
    if (offsetFactor != 0.0f || offsetUnits != 0.0f) {
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(offsetFactor, offsetUnits);
    } else {
        glDisable(GL_POLYGON_OFFSET_FILL);
    }
}

}  // namespace platform::gpu
