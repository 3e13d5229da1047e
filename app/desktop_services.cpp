#include "app/desktop_services.h"

#include <memory>

#include "engine/core/engine_loop.h"
#include "engine/input/input.h"
#include "platform/review/local_review_manager.h"
#include "platform/sdl/front_end.h"
#include "platform/sdl/open_al_audio.h"
#include "platform/sdl/sdl_input.h"

namespace app {

void AddDesktopServices(platform::sdl::FrontEnd& frontEnd, engine::Engine& engine) {
    // Each service is added here: frontEnd.AddService (stepped each frame, told about suspension),
    // frontEnd.AddEventSink (the window's events), frontEnd.AddOverlay (drawn over the scene) and
    // the engine's frame hooks.
    auto input = std::make_shared<platform::sdl::SdlInput>();
    platform::sdl::SdlWindow& window = frontEnd.Window();
    input->SetWindowSize({window.Width(), window.Height()},
                         {window.DrawableWidth(), window.DrawableHeight()});
    frontEnd.AddEventSink(input.get());
    frontEnd.KeepAlive(input);
    engine::Input::SetSource(input);
    // A person answers the review dialog in their own time; only headless runs close it by the clock.
    platform::LocalReview().launchSeconds = 24.0 * 3600.0;

    // The sound device pauses itself on the window's minimise and focus events.
    std::shared_ptr<platform::sdl::OpenAlAudio> audio = platform::sdl::OpenAlAudio::OpenDevice();
    if (audio) {
        frontEnd.AddEventSink(audio.get());
        frontEnd.KeepAlive(audio);
        engine.AddFrameEndHook([device = audio.get()] { device->Step(); });
    }
}

}  // namespace app
