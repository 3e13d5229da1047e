#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace app {

/// What a run of the game was asked to do on the command line.
struct RunOptions {
    bool headless = false;
    /// Frames to run headless; 0 runs until something ends the run (quit, finished levels).
    int frames = 0;
    /// Frame time of a headless run; 0 picks 1/60 s, or kAutopilotFrameSeconds with the autopilot.
    float frameSeconds = 0.0f;
    std::filesystem::path dataDir;
    std::vector<std::string> clicks;  ///< "NAME@SECONDS"
    bool autopilot = false;
    int levels = 0;  ///< with the autopilot: end after this many finished levels (0: no limit)
    std::filesystem::path exportCanvas;
    /// Headless: the run's sound, written here as a WAV file (empty: not recorded).
    std::filesystem::path recordAudio;
};

/// The user's data folder for the saved game: $XDG_DATA_HOME/offroad, else ~/.local/share/offroad,
/// else ./offroad-data.
std::filesystem::path DefaultDataDir();

}  // namespace app
