// A cross build against the build for this machine: the same level from a fresh save must play out
// the same on both processors. The ground's canvas is not compared byte for byte: the arm64 physics
// library fuses multiply-adds and libm's last bits differ, which shift a few marks by a fraction of
// a pixel without changing the race; the test reports how many bytes differ.
#ifdef OFFROAD_HOST_BINARY

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "engine/graphics/png.h"
#include "tests/support/game_command.h"
#include "tests/support/run_command.h"
#include "tests/support/temp_prefs.h"

namespace {

struct Outcome {
    std::string autopilot;  // every checkpoint, coin and finish line with its race time
    std::string saved;      // the saved game after the run: progress, coins, choices
    std::shared_ptr<engine::Texture2D> canvas;
};

Outcome PlayFirstLevel(const std::string& game, const std::filesystem::path& folder) {
    Outcome outcome;
    std::filesystem::create_directories(folder);
    std::string output;
    const std::string data = " --data-dir '" + folder.string() + "'";
    EXPECT_EQ(testing_support::RunCommand(game + " --headless --autopilot --levels 1" + data +
                                              " --export-canvas '" + (folder / "ground.png").string() + "'",
                                          output),
              0)
        << output;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
        if (line.find("autopilot:") != std::string::npos)
            outcome.autopilot += line.substr(line.find("autopilot:")) + "\n";
    EXPECT_EQ(testing_support::RunCommand(game + " prefs list" + data, outcome.saved), 0) << outcome.saved;
    outcome.canvas = engine::Png::Load((folder / "ground.png").string());
    return outcome;
}

}  // namespace

TEST(CrossProcessor, TheFirstLevelPlaysOutAsOnThisMachine) {
    if (!std::filesystem::exists(OFFROAD_HOST_BINARY))
        GTEST_SKIP() << "no build for this machine at " << OFFROAD_HOST_BINARY << " to compare with";
    engine::TempFolder folder;
    const Outcome host = PlayFirstLevel(std::string("'") + OFFROAD_HOST_BINARY + "'", folder.Path() / "host");
    const Outcome here = PlayFirstLevel(testing_support::GameCommand(), folder.Path() / "emulated");
    ASSERT_NE(host.autopilot.find("finished in scene"), std::string::npos) << host.autopilot;
    EXPECT_EQ(here.autopilot, host.autopilot);
    EXPECT_EQ(here.saved, host.saved);

    ASSERT_TRUE(host.canvas && here.canvas);
    ASSERT_EQ(here.canvas->Width(), host.canvas->Width());
    ASSERT_EQ(here.canvas->Height(), host.canvas->Height());
    long differing = 0;
    for (int y = 0; y < host.canvas->Height(); ++y)
        for (int x = 0; x < host.canvas->Width(); ++x)
            differing += here.canvas->GetPixel32(x, y) != host.canvas->GetPixel32(x, y);
    std::cout << "canvas: " << differing << " of " << host.canvas->Width() * host.canvas->Height()
              << " pixels differ between the processors\n";
    RecordProperty("canvas_pixels_differing", std::to_string(differing));
}

#endif
