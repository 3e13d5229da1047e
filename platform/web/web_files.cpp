#include "platform/web/web_files.h"

#include <emscripten.h>

namespace platform::web {

std::filesystem::path WebFiles::DataDir() {
    return "/data";
}

bool WebFiles::Persistent() {
    return MAIN_THREAD_EM_ASM_INT({ return Module["offroadStore"] && Module["offroadStore"].persistent ? 1 : 0; }) != 0;
}

void WebFiles::Step(std::uint64_t commitCount) {
    if (commitCount == mCarried) {
        return;
    }
    mCarried = commitCount;
    SyncNow();
}

void WebFiles::SyncNow() {
    // The page's script runs one copy at a time and queues one more when asked during a copy, so
    // the last commit always reaches IndexedDB.
    MAIN_THREAD_EM_ASM({
        if (Module["offroadStore"]) Module["offroadStore"].sync();
    });
}

}  // namespace platform::web
