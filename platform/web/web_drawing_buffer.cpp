#include "platform/web/web_drawing_buffer.h"

#include <cmath>
#include <string>

#include <emscripten.h>

#include "engine/log/log.h"
#include "engine/render/quality_settings.h"
#include "platform/gpu/drawing_buffer.h"
#include "platform/web/web_page.h"

namespace platform::web {

void WebDrawingBuffer::Update() {
    const double device =
        EM_ASM_DOUBLE({ return (typeof devicePixelRatio == "number" && devicePixelRatio) || 1; });
    const float ratio = gpu::DrawingBufferPixelRatio(
        PageSize(), static_cast<float>(device), engine::QualitySettings::GetQualityLevel(),
        static_cast<int>(engine::QualitySettings::Names().size()));
    if (std::abs(ratio - mRatio) < 1e-3f) {
        return;
    }
    const bool first = mRatio == 0.0f;
    mRatio = ratio;
    engine::Log::Info("drawing buffer: " + std::to_string(ratio) + " pixels per CSS pixel (device " +
                      std::to_string(device) + ")");
    // The module's ratio query answers this from now on (platform/web/pixel_ratio.js). The window
    // code reads it again on the page's next resize event, sent after this frame, not inside it.
    EM_ASM(
        {
            Module["offroadPixelRatio"] = $0;
            if ($1)
                setTimeout(
                    function() { window.dispatchEvent(new Event("resize")); }, 0);
        },
        ratio, first ? 0 : 1);
}

}  // namespace platform::web
