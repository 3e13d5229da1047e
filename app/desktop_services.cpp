#include "app/desktop_services.h"

#include <memory>

#include "engine/input/input.h"
#include "platform/desktop/desktop_front_end.h"
#include "platform/desktop/sdl_input.h"

namespace app {

void AddDesktopServices(platform::desktop::DesktopFrontEnd& frontEnd) {
    // Each service is added here: frontEnd.AddService (stepped each frame, told about suspension),
    // frontEnd.AddEventSink (the window's events) and frontEnd.AddOverlay (drawn over the scene).
    auto input = std::make_shared<platform::desktop::SdlInput>();
    platform::desktop::SdlWindow& window = frontEnd.Window();
    input->SetWindowSize({window.Width(), window.Height()},
                         {window.DrawableWidth(), window.DrawableHeight()});
    frontEnd.AddEventSink(input.get());
    frontEnd.KeepAlive(input);
    engine::Input::SetSource(input);
}

}  // namespace app
