/*
 * Binds the command line to a RunOptions and a few local variables, parses it, and hands over to
 * one command or runner. Names given empty are refused first, then the subcommands are served, and
 * only after that is a game run prepared. The last part fills in the data folder, window size and
 * vsync from the locals, then chooses between a window and none. A value refused here ends with
 * code 2; otherwise the exit code comes from the parser, the command or the runner.
 */
#include "app/cli.h"

#include <iostream>
#include <limits>
#include <utility>

#include <CLI/CLI.hpp>

#include "app/desktop_runner.h"
#include "app/headless_runner.h"
#include "app/levels_command.h"
#include "app/prefs_command.h"
#include "content/content_paths.h"
#include "engine/log/log.h"

namespace app {

int RunCommandLine(int argc, char** argv) {
    CLI::App cli{"offroad: an off-road driving game"};
    // The options hold references to these variables and parse() writes through them, so they must
    // live at least until it returns. An option that is not given leaves its variable at the
    // default.
    RunOptions options;
    std::string dataDir;
    cli.add_flag("--headless", options.headless, "run without a window");
    // A range of int, not of double: the message then names a bound a person can read.
    const CLI::Range countRange(0, std::numeric_limits<int>::max());
    cli.add_option("--frames", options.frames, "frames to run (headless: of 1/60 s each)")->check(countRange);
    CLI::Option* dataDirOption = cli.add_option("--data-dir", dataDir, "folder of the saved game");
    // The lower bound also keeps 0 out: the runners take 0 to mean that no frame time was given.
    cli.add_option("--frame-seconds", options.frameSeconds,
                   "game time of a frame (headless default 1/60 s, 1/30 s with --autopilot; "
                   "in a window, a fixed frame time instead of the real one)")
        ->check(CLI::Range(0.001f, 0.1f));
    // The entries are only collected here. RunScript parses them, and either runner returns 2 for
    // a malformed one before it starts the engine.
    cli.add_option("--click", options.clicks,
                   "press a button: NAME@SECONDS after the menu appears (repeatable)");
    cli.add_flag("--autopilot", options.autopilot, "play by itself: start a level, drive it, go on");
    cli.add_option("--levels", options.levels, "with --autopilot: end after this many finished levels")
        ->check(countRange);
    CLI::Option* exportOption = cli.add_option("--export-canvas", options.exportCanvas,
                                               "write the level ground's canvas as a PNG at the end");
    CLI::Option* recordOption = cli.add_option("--record-audio", options.recordAudio,
                                               "headless: write the run's sound to this WAV file");
    std::string windowSize;
    CLI::Option* windowOption =
        cli.add_option("--window", windowSize, "open a window of this size: WxH (default 1280x720)");
    cli.add_flag("--fullscreen", options.fullscreen, "open the window fullscreen (F11 toggles)");
    bool noVsync = false;
    cli.add_flag("--no-vsync", noVsync, "do not wait for the display between frames");
    cli.add_option("--screenshot", options.screenshots,
                   "write the drawn frame as a PNG: PATH@SECONDS, counted as --click counts (repeatable); "
                   "without --frames the run ends after the last");
    cli.add_flag("--stats", options.stats, "log the renderer's counts once a second");

    CLI::App* prefs = cli.add_subcommand("prefs", "read the saved game");
    std::string prefsDataDir;
    // The folder may follow prefs, list or get. All three options write the same string, but each
    // keeps its own count, so the check for an empty name has to look at every one of them.
    std::vector<CLI::Option*> prefsDirOptions = {
        prefs->add_option("--data-dir", prefsDataDir, "folder of the saved game")};
    CLI::App* list = prefs->add_subcommand("list", "every saved key with its type and value");
    CLI::App* get = prefs->add_subcommand("get", "one saved value");
    std::string key;
    get->add_option("KEY", key, "the key")->required();
    prefsDirOptions.push_back(list->add_option("--data-dir", prefsDataDir, "folder of the saved game"));
    prefsDirOptions.push_back(get->add_option("--data-dir", prefsDataDir, "folder of the saved game"));
    // Exactly one of list and get must be named, which lets the dispatch below take "not list" to
    // mean get.
    prefs->require_subcommand(1);

    CLI::App* levels = cli.add_subcommand("levels", "look at the build's level files");
    CLI::App* check = levels->add_subcommand("check", "validate every level file and heightmap");
    std::string contentDir;
    CLI::Option* contentDirOption =
        check->add_option("--content-dir", contentDir, "content folder to check (default: the game's own)");
    levels->require_subcommand(1);

    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // A request for help arrives here as well; exit() prints the text or the error and gives
        // the matching code.
        return cli.exit(error);
    }

    // An empty name given on purpose is a mistake, not a wish for the default: the real saved game
    // must not be touched, nor a run reported done, because a script's variable came out empty.
    auto emptyGiven = [](const CLI::Option* option, const std::string& value) {
        // The count tells an option given as empty from one left out, since the string is empty in
        // both cases.
        return option->count() > 0 && value.empty();
    };
    bool prefsDirEmpty = false;
    for (const CLI::Option* option : prefsDirOptions)
        prefsDirEmpty = prefsDirEmpty || emptyGiven(option, prefsDataDir);
    if (emptyGiven(dataDirOption, dataDir) || prefsDirEmpty) {
        std::cerr << "offroad: --data-dir needs a folder name; it was given an empty one\n";
        return 2;
    }
    // The flags are computed as the table is built, so it must stay after parse().
    const std::pair<const CLI::Option*, bool> named[] = {{contentDirOption, contentDir.empty()},
                                                         {exportOption, options.exportCanvas.empty()},
                                                         {recordOption, options.recordAudio.empty()},
                                                         {windowOption, windowSize.empty()}};
    for (const auto& [option, empty] : named) {
        if (option->count() > 0 && empty) {
            std::cerr << "offroad: " << option->get_name() << " needs a value; it was given an empty one\n";
            return 2;
        }
    }

    if (check->parsed()) {
        // Switched off before ContentDir() is asked, so that log lines do not mix with the report.
        engine::Log::SetConsoleEnabled(false);
        return LevelsCheck(contentDir.empty() ? content::ContentDir() : std::filesystem::path(contentDir),
                           std::cout);
    }

    if (prefs->parsed()) {
        std::filesystem::path dir =
            prefsDataDir.empty() ? DefaultDataDir() : std::filesystem::path(prefsDataDir);
        engine::Log::SetConsoleEnabled(false);
        return list->parsed() ? PrefsList(dir, std::cout, std::cerr)
                              : PrefsGet(dir, key, std::cout, std::cerr);
    }

    // Found (or said missing, once) before the run, not when its first file is wanted.
    content::ContentDir();
    options.dataDir = dataDir.empty() ? DefaultDataDir() : std::filesystem::path(dataDir);
    // Checked ahead of the headless branch, so a malformed size ends even a --headless run with 2.
    // Without --window the 1280x720 of RunOptions stands.
    if (!windowSize.empty() && !ParseWindowSize(windowSize, options.windowWidth, options.windowHeight)) {
        std::cerr << "--window: '" << windowSize << "' is not WxH (for example 1280x720)\n";
        return 2;
    }
    options.vsync = !noVsync;
    // A screenshot needs a drawn frame, so it asks for a window too. --stats and --no-vsync do
    // not: without a display, a run with only those goes headless.
    options.windowAsked = !windowSize.empty() || options.fullscreen || !options.screenshots.empty();
    if (options.headless) {
        if (options.windowAsked || options.stats || noVsync) {
            engine::Log::Warning("--headless: the window options are ignored");
        }
        return RunHeadless(options);
    }
    // A run that asked for a window skips this fallback and fails in RunWindowed if none can be
    // opened. A plain run falls back to 600 frames of 1/60 s, 10 s of game time.
    if (!options.windowAsked && !DisplayAvailable()) {
        engine::Log::Info("no display found; running headless");
        return RunHeadless(options);
    }
    return RunWindowed(options);
}

}  // namespace app
