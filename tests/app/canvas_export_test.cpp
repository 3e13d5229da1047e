#include "app/canvas_export.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "content/level_layout.h"
#include "content/level_scene.h"
#include "engine/graphics/png.h"
#include "tests/game/ground/ground_fixture.h"
#include "tests/support/file_bytes.h"
#include "tests/support/game_command.h"
#include "tests/support/run_command.h"
#include "tests/support/temp_prefs.h"

namespace {

/// Distance from p to the segment ab, in the ground plane.
float SegmentDistance(glm::vec2 p, glm::vec2 a, glm::vec2 b) {
    glm::vec2 ab = b - a;
    float t = glm::dot(ab, ab) > 0 ? glm::clamp(glm::dot(p - a, ab) / glm::dot(ab, ab), 0.0f, 1.0f) : 0.0f;
    return glm::length(p - (a + t * ab));
}

class CanvasExport : public ground_testing::GroundFixture {
protected:
    engine::TempFolder mFolder;
};

}  // namespace

TEST_F(CanvasExport, ReportsSuccessOnlyForAWrittenFile) {
    StartGround(ground_testing::CanvasGround(
        [](game::Furrow_Object& f) { f.frw_CanvasQuality = game::_frw_CanvasQuality::x128; }));
    const std::filesystem::path file = mFolder.Path() / "ground.png";
    EXPECT_TRUE(app::ExportGroundCanvas(file));
    auto image = engine::Png::Load(file.string());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->Width(), 128);

    // Something already at the path that cannot be written over (here a folder): a failure, even
    // though the path exists.
    const std::filesystem::path folder = mFolder.Path() / "taken";
    std::filesystem::create_directory(folder);
    EXPECT_FALSE(app::ExportGroundCanvas(folder));
    EXPECT_EQ(mLog.Count("Furrow_Object error while writing canvas data"), 1);
}

TEST_F(CanvasExport, ASceneWithoutTextureModeGroundIsAFailure) {
    StartGround(ground_testing::VertexGround(3, 2.0f));
    const std::filesystem::path file = mFolder.Path() / "ground.png";
    EXPECT_FALSE(app::ExportGroundCanvas(file));
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_TRUE(mLog.Contains(engine::LogLevel::Error, "no texture-mode ground"));
}

// From a fresh save the autopilot drives the first level's route; the exported canvas of the main
// ground must show that route pressed into it and nothing anywhere else.
namespace {

/// The autopilot's lines of a run's output: checkpoints and finishes with their race times.
std::string AutopilotLines(const std::string& output) {
    std::istringstream in(output);
    std::string lines;
    for (std::string line; std::getline(in, line);)
        if (line.find("autopilot:") != std::string::npos)
            lines += line + "\n";
    return lines;
}

}  // namespace

TEST(OffroadBinary, ExportedCanvasShowsTheDrivenRouteAndNothingElse) {
    engine::TempFolder folder;
    std::string outputs[2];
    for (int run = 0; run < 2; ++run) {
        const std::filesystem::path data = folder.Path() / ("run" + std::to_string(run));
        std::filesystem::create_directories(data);
        ASSERT_EQ(testing_support::RunCommand(
                      testing_support::GameCommand() + " --headless --autopilot --levels 1 --data-dir '" +
                          data.string() + "' --export-canvas '" + (data / "ground.png").string() + "'",
                      outputs[run]),
                  0)
            << outputs[run];
    }
    // A level plays out the same on every run: same race, same marks on the ground.
    EXPECT_EQ(AutopilotLines(outputs[0]), AutopilotLines(outputs[1]));
    EXPECT_TRUE(testing_support::FileBytes(folder.Path() / "run0" / "ground.png") ==
                testing_support::FileBytes(folder.Path() / "run1" / "ground.png"))
        << "two runs of the same level exported different canvases";

    const std::string png = (folder.Path() / "run0" / "ground.png").string();
    const std::string& output = outputs[0];
    std::shared_ptr<engine::Texture2D> canvas = engine::Png::Load(png);
    ASSERT_NE(canvas, nullptr) << output;

    std::string error;
    auto layout = content::LoadLevelLayout(content::LevelLayoutFile(2), error);
    ASSERT_TRUE(layout) << error;
    const content::StartLayout& start = layout->starts.front();
    std::vector<glm::vec2> route{{start.position.x, start.position.z}};
    for (const glm::vec3& checkpoint : start.route)
        route.push_back({checkpoint.x, checkpoint.z});

    // The main ground is a square of the ground's side centred on the origin; row 0 is its far edge.
    const float side = std::max(layout->terrain.size.x, layout->terrain.size.y);
    const int w = canvas->Width();
    const int h = canvas->Height();
    auto worldAt = [&](int x, int y) {
        return glm::vec2((x + 0.5f) / w * side - side / 2, (1.0f - (y + 0.5f) / h) * side - side / 2);
    };
    auto pressed = [&](int x, int y) { return canvas->GetPixel32(x, y).r > 0; };

    // Near every checkpoint the vehicle passed, some pixel is pressed.
    const float metresPerPixel = side / w;
    const int reach = static_cast<int>(std::ceil(layout->checkpointSize.x / metresPerPixel));
    for (size_t i = 1; i < route.size(); ++i) {
        int cx = static_cast<int>((route[i].x + side / 2) / metresPerPixel);
        int cy = static_cast<int>((1.0f - (route[i].y + side / 2) / side) * h);
        bool found = false;
        for (int y = cy - reach; y <= cy + reach && !found; ++y)
            for (int x = cx - reach; x <= cx + reach && !found; ++x)
                found = x >= 0 && y >= 0 && x < w && y < h && pressed(x, y);
        EXPECT_TRUE(found) << "no track near checkpoint " << i;
    }
    // Far from the route nothing is pressed.
    int pressedFar = 0;
    int pressedNear = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (!pressed(x, y))
                continue;
            glm::vec2 p = worldAt(x, y);
            float distance = 1e9f;
            for (size_t i = 1; i < route.size(); ++i)
                distance = std::min(distance, SegmentDistance(p, route[i - 1], route[i]));
            (distance > 30.0f ? pressedFar : pressedNear)++;
        }
    }
    EXPECT_GT(pressedNear, 100);
    EXPECT_EQ(pressedFar, 0);
}
