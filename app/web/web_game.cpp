#include "app/web/web_game.h"

#include "app/desktop_services.h"
#include "content/build_list.h"
#include "content/content_paths.h"
#include "engine/app/application.h"
#include "engine/input/input.h"
#include "engine/log/log.h"
#include "engine/prefs/preference_store.h"
#include "game/state/saved_keys.h"
#include "platform/web/web_files.h"
#include "platform/web/web_page.h"
#include "platform/web/web_tilt.h"

namespace app {

bool WebGame::Open() {
    platform::sdl::FrontEndSettings settings;
    const glm::ivec2 page = platform::web::PageSize();
    settings.window.width = page.x;
    settings.window.height = page.y;
    // The browser paces the frames; a hidden page is the minimised window.
    settings.window.vsync = false;
    settings.suspendOnFocusLoss = false;
    settings.font = platform::interface::FontAtlasSettings::InFolder(content::FontDir());
    settings.screenshotFolder = platform::web::WebFiles::DataDir();
    mDrawingBuffer.Update();
    if (!mFrontEnd.Open(settings)) {
        platform::web::TellPage("no-gl");
        return false;
    }
    engine::PreferenceStoreSettings store = game::SavedGameStoreSettings();
    store.afterCommit = [] { platform::web::WebFiles::CarryCommit(); };
    engine::Prefs().SetSettings(std::move(store));
    engine::SetPrefsFile(engine::PrefsFileIn(platform::web::WebFiles::DataDir()));
    if (!platform::web::WebFiles::Persistent()) {
        engine::Log::Warning("the browser keeps no files for this page: progress lasts this session only");
        platform::web::TellPage("store-unavailable");
    }
    mEngine = std::make_unique<engine::Engine>(content::BuildList(), engine::EngineSettings{});
    // The services' steps after each frame come first at the frame's end, as on the desktop: the
    // sound mirrors the frame's state before the drawing.
    mEngine->AddFrameEndHook([this] { mFrontEnd.EndFrame(); });
    AddDesktopServices(mFrontEnd);
    // SDL opens no sensor in the browser: the tilt comes from the page's orientation events.
    engine::Input::SetSource(std::make_shared<platform::web::WebTilt>(engine::Input::Source()));
    engine::Application::SetUrlOpener(&platform::web::OpenInNewTab);
    if (!mEngine->Start(0)) {
        engine::Log::Error("the boot scene could not be opened");
        return false;
    }
    mEngine->AddFrameEndHook([this] {
        mFrontEnd.Draw(mEngine->Scenes().ActiveScene());
        mFrontEnd.Present();
    });
    mLast = std::chrono::steady_clock::now();
    return true;
}

void WebGame::Frame() {
    // A turned phone or another quality level: the canvas is resized before the next frame.
    mDrawingBuffer.Update();
    mFrontEnd.BeginFrame();
    const auto now = std::chrono::steady_clock::now();
    if (mFrontEnd.Suspended()) {
        mLast = now;
        return;
    }
    // The engine caps a long frame (a page that was hidden, a stall) as it caps every frame.
    const float seconds = std::chrono::duration<float>(now - mLast).count();
    mLast = now;
    mEngine->Tick(seconds);
    if (!mFirstFrameTold) {
        mFirstFrameTold = true;
        platform::web::TellPage("first-frame");
    }
}

}  // namespace app
