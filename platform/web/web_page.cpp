#include "platform/web/web_page.h"

#include <emscripten.h>
#include <emscripten/html5.h>

namespace platform::web {
namespace {

void CallFrame(void* frame) {
    (*static_cast<std::function<void()>*>(frame))();
}

}  // namespace

void RunFrames(std::function<void()> frame) {
    // Kept for the module's life: the browser calls it until the page goes away.
    auto* kept = new std::function<void()>(std::move(frame));
    // 0 frames a second: the browser's animation callback paces the frames.
    emscripten_set_main_loop_arg(&CallFrame, kept, 0, 0);
}

void StopFrames() {
    emscripten_cancel_main_loop();
}

glm::ivec2 PageSize() {
    double width = 0.0;
    double height = 0.0;
    emscripten_get_element_css_size("#canvas", &width, &height);
    if (width < 1.0 || height < 1.0) {
        width = EM_ASM_DOUBLE({ return window.innerWidth; });
        height = EM_ASM_DOUBLE({ return window.innerHeight; });
    }
    return {static_cast<int>(width), static_cast<int>(height)};
}

void TellPage(const std::string& name, const std::string& detail) {
    MAIN_THREAD_EM_ASM(
        {
            if (Module["onGameEvent"])
                Module["onGameEvent"](UTF8ToString($0), UTF8ToString($1));
        },
        name.c_str(), detail.c_str());
}

bool OpenInNewTab(const std::string& url) {
    // The "noopener" feature would make open() answer null even when the tab opened; the new page
    // is cut from the game's page by hand instead.
    return MAIN_THREAD_EM_ASM_INT(
               {
                   const tab = window.open(UTF8ToString($0), "_blank");
                   if (!tab)
                       return 0;
                   tab.opener = null;
                   return 1;
               },
               url.c_str()) != 0;
}

}  // namespace platform::web
