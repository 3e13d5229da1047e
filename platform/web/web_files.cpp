#include "platform/web/web_files.h"

#include <atomic>
#include <chrono>
#include <thread>

#include <emscripten.h>
#include <emscripten/threading.h>

namespace platform::web {
namespace {

// A copy that takes longer is given up on (logged by the store as a failed commit's sync),
// rather than holding the writer thread for ever.
constexpr auto kCopyTimeout = std::chrono::seconds(20);

}  // namespace

std::filesystem::path WebFiles::DataDir() {
    return "/data";
}

bool WebFiles::Persistent() {
    return MAIN_THREAD_EM_ASM_INT({ return Module["offroadStore"] && Module["offroadStore"].persistent ? 1 : 0; }) !=
           0;
}

bool WebFiles::CarryCommit() {
    if (emscripten_is_main_runtime_thread()) {
        EM_ASM({
            if (Module["offroadStore"]) Module["offroadStore"].sync(null);
        });
        return true;
    }
    // 0 while the copy runs, 1 once IndexedDB has it, 2 when it refused it. The page's script runs
    // one copy at a time; one asked for during a copy runs after it, so it carries this commit.
    auto* state = new std::atomic<int>(0);
    MAIN_THREAD_ASYNC_EM_ASM(
        {
            const done = (ok) => { Atomics.store(HEAP32, $0 >> 2, ok ? 1 : 2); };
            if (Module["offroadStore"]) {
                Module["offroadStore"].sync(done);
            } else {
                done(false);
            }
        },
        state);
    const auto until = std::chrono::steady_clock::now() + kCopyTimeout;
    while (state->load() == 0 && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const int result = state->load();
    // A copy that timed out may still answer later: its flag is left to it.
    if (result != 0) {
        delete state;
    }
    return result == 1;
}

}  // namespace platform::web
