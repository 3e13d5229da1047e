#include "app/desktop_services.h"

#include "platform/desktop/desktop_front_end.h"

namespace app {

void AddDesktopServices(platform::desktop::DesktopFrontEnd& frontEnd) {
    // Each service is added here: frontEnd.AddService (stepped each frame, told about suspension),
    // frontEnd.AddEventSink (the window's events) and frontEnd.AddOverlay (drawn over the scene).
    static_cast<void>(frontEnd);
}

}  // namespace app
