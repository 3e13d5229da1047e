// The timed races of bench/web/race_frames.cpp in the browser: the page passes the level and the
// number of races as the module's arguments and reads the summary line from the console.
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "app/race_frame_timer.h"
#include "engine/log/log.h"
#include "platform/web/web_page.h"

int main(int argc, char** argv) {
    engine::Log::SetConsoleEnabled(false);
    app::RaceFrameTimerSettings settings;
    settings.level = argc > 1 ? std::atoi(argv[1]) : 1;
    settings.races = argc > 2 ? std::atoi(argv[2]) : settings.races;
    settings.dataDir = "/tmp/offroad-race-frames";
    // Owned by the page from here on, as the game is.
    auto* timer = new app::RaceFrameTimer(settings);
    platform::web::RunFrames([timer] {
        // Frames in slices between the browser's callbacks: the page stays alive, and what the
        // worker threads ask of the main thread is answered between two slices. A slice also ends
        // with each race: the race's threads go back to the page's pool of workers only between
        // two callbacks, and the next race starts its own.
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
        while (std::chrono::steady_clock::now() < until) {
            if (timer->Step()) {
                if (timer->BetweenRaces()) {
                    return;
                }
            } else {
                for (const std::string& line : timer->FrameLines()) {
                    std::printf("%s\n", line.c_str());
                }
                std::printf("%s\n", timer->Summary().c_str());
                std::fflush(stdout);
                platform::web::StopFrames();
                return;
            }
        }
    });
    return 0;
}
