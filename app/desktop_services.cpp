#include "app/desktop_services.h"

#include <memory>

#include "engine/input/input.h"
#include "platform/review/local_review_manager.h"
#include "platform/sdl/front_end.h"
#include "platform/sdl/open_al_audio.h"
#include "platform/sdl/sdl_input.h"

namespace app {

void AddDesktopServices(platform::sdl::FrontEnd& frontEnd) {
    // Each service goes to the front end with one call (its events, its steps around the engine's
    // frame, its suspension, its lifetime); overlays drawn over the scene with AddOverlay.
    auto input = std::make_shared<platform::sdl::SdlInput>();
    platform::sdl::SdlWindow& window = frontEnd.Window();
    input->SetWindowSize({window.Width(), window.Height()},
                         {window.DrawableWidth(), window.DrawableHeight()});
    frontEnd.AddService(input);
    engine::Input::SetSource(input);
    // A person answers the review dialog in their own time; only headless runs close it by the clock.
    platform::LocalReview().launchSeconds = 24.0 * 3600.0;

    // The sound holds while the front end is suspended, by the front end's rule.
    frontEnd.AddService(platform::sdl::OpenAlAudio::OpenDevice());
}

}  // namespace app
