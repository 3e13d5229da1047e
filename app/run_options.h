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

    // The window (ignored headless).
    int windowWidth = 1280;
    int windowHeight = 720;
    bool windowAsked = false;  ///< a window option was given: open one even without a display
    bool fullscreen = false;
    bool vsync = true;
    std::vector<std::string> screenshots;  ///< "PATH@SECONDS"
    bool stats = false;
};

/// "WxH" (each 1 to 16384) into width and height; false for anything else.
bool ParseWindowSize(const std::string& text, int& width, int& height);

/// Whether a plain run (neither --headless nor a window option) has a display to open a window on:
/// DISPLAY or WAYLAND_DISPLAY is set, or a video driver was chosen through SDL_VIDEODRIVER. (SDL
/// would otherwise fall back to an invisible offscreen window.)
bool DisplayAvailable();

/// The user's data folder for the saved game: $XDG_DATA_HOME/offroad, else ~/.local/share/offroad,
/// else ./offroad-data.
std::filesystem::path DefaultDataDir();

}  // namespace app
