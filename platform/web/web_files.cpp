#include "platform/web/web_files.h"

#include <emscripten.h>
#include <emscripten/threading.h>

namespace platform::web {
std::filesystem::path WebFiles::DataDir() {
    return "/data";
}

bool WebFiles::Persistent() {
    return MAIN_THREAD_EM_ASM_INT(
               { return Module["offroadStore"] && Module["offroadStore"].persistent ? 1 : 0; }) != 0;
}

void WebFiles::CarryCommit() {
    // Asked of the main thread without waiting for it: the main thread may itself be waiting for
    // the store (a flush before a scene change), and IndexedDB answers only on the main thread.
    MAIN_THREAD_ASYNC_EM_ASM({
        if (Module["offroadStore"])
            Module["offroadStore"].sync(null);
    });
}

}  // namespace platform::web
