// The game's own work in a race frame, natively: the same timed races the web build's race module
// runs in the browser (app/web/race_frames_main.cpp), for bench/web/bench_web.mjs to set side by
// side. Usage: offroad_race_frames LEVEL [RACES]; prints one summary line.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/race_frame_timer.h"
#include "engine/log/log.h"

int main(int argc, char** argv) {
    engine::Log::SetConsoleEnabled(false);
    app::RaceFrameTimerSettings settings;
    settings.level = argc > 1 ? std::atoi(argv[1]) : 1;
    settings.races = argc > 2 ? std::atoi(argv[2]) : settings.races;
    settings.dataDir =
        std::filesystem::temp_directory_path() / ("offroad-race-frames-" + std::to_string(::getpid()));
    app::RaceFrameTimer timer(settings);
    while (timer.Step()) {
    }
    for (const std::string& line : timer.FrameLines()) {
        std::printf("%s\n", line.c_str());
    }
    std::printf("%s\n", timer.Summary().c_str());
    return timer.Finished() ? 0 : 1;
}
