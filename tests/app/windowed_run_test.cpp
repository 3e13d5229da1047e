#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "content/build_list.h"
#include "content/vehicle_paints.h"
#include "content/vehicles.h"
#include "engine/core/engine_loop.h"
#include "engine/graphics/color.h"
#include "engine/graphics/material.h"
#include "engine/graphics/mesh.h"
#include "engine/graphics/mesh_filter.h"
#include "engine/graphics/png.h"
#include "engine/graphics/texture2d.h"
#include "engine/render/screen.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "tests/support/game_command.h"
#include "tests/support/run_command.h"
#include "tests/support/temp_prefs.h"

// The real binary in a window on SDL's offscreen driver (EGL on Mesa's software renderer, no display
// needed), judged by its screenshots as a player would see them. No golden pictures: each check looks
// for what must be there.
namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 360;

float Luminance(engine::Color32 c) {
    return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b;
}

/// Runs the binary windowed and returns its output; the run must succeed.
std::string RunWindowed(const engine::TempFolder& folder, const std::string& arguments) {
    std::string output;
    // The GL driver's own allocations are still held at exit: the leak checker of a sanitizer build
    // would fail the run for them.
    const std::string command = "ASAN_OPTIONS=detect_leaks=0 SDL_VIDEODRIVER=offscreen " +
                                testing_support::GameCommand() + " --window " + std::to_string(kWidth) + "x" +
                                std::to_string(kHeight) + " --data-dir '" + folder.Path().string() + "' " +
                                arguments;
    EXPECT_EQ(testing_support::RunCommand(command, output), 0) << output;
    return output;
}

std::shared_ptr<engine::Texture2D> Picture(const engine::TempFolder& folder, const char* name) {
    std::shared_ptr<engine::Texture2D> picture = engine::Png::Load((folder.Path() / name).string());
    if (picture) {
        EXPECT_EQ(picture->Width(), kWidth) << name << " has the window's size";
        EXPECT_EQ(picture->Height(), kHeight) << name << " has the window's size";
    }
    return picture;
}

/// Whether the content gives the vehicles a body to see (meshes come with the vehicles' looks).
bool VehiclesHaveMeshes() {
    engine::Scene scene("probe", 99);
    content::VehicleTemplate made = content::MakeVehicleTemplate(scene, 0, content::VehicleSpecs()[0]);
    for (engine::MeshFilter* filter : made.root->GetComponentsInChildren<engine::MeshFilter>(true)) {
        if (filter->SharedMesh() && filter->SharedMesh()->VertexCount() > 0) {
            return true;
        }
    }
    return false;
}

/// Share of the pixels of a region whose hue is the paint's (lit or shaded: chromaticity compared).
/// A region of a picture in shares of its width and height.
struct Region {
    float x0, y0, x1, y1;
};

float PaintShare(const engine::Texture2D& picture, const engine::Color& paint, const Region& region) {
    const auto [x0, y0, x1, y1] = region;
    const float sum = paint.r + paint.g + paint.b;
    const glm::vec3 want = glm::vec3(paint.r, paint.g, paint.b) / std::max(sum, 1e-3f);
    int hits = 0;
    int total = 0;
    for (int y = static_cast<int>(y0 * kHeight); y < static_cast<int>(y1 * kHeight); ++y) {
        for (int x = static_cast<int>(x0 * kWidth); x < static_cast<int>(x1 * kWidth); ++x) {
            const engine::Color32 c = picture.GetPixel32(x, y);
            const float s = static_cast<float>(c.r + c.g + c.b);
            ++total;
            if (s < 60.0f) {
                continue;
            }
            const glm::vec3 got = glm::vec3(c.r, c.g, c.b) / s;
            hits += glm::distance(got, want) < 0.05f ? 1 : 0;
        }
    }
    return total > 0 ? static_cast<float>(hits) / total : 0.0f;
}

/// The first vehicle's paint (the one a fresh save has chosen) covers at least `share` of `where`,
/// and three times the share it has in `elsewhere`.
void ExpectPaintIn(const engine::Texture2D& picture, const Region& where, const Region& elsewhere,
                   float share, const char* what) {
    const engine::Color paint = content::VehiclePaintMaterials().front()->GetColor("_Color");
    const float inside = PaintShare(picture, paint, where);
    const float outside = PaintShare(picture, paint, elsewhere);
    EXPECT_GT(inside, share) << what;
    EXPECT_GT(inside, 3.0f * outside) << what << ": " << inside << " against " << outside << " elsewhere";
}

/// A main-menu button as a 640×360 screen shows it: its rectangle (screen pixels, bottom-left
/// origin) and its label's colour.
struct MenuButton {
    std::string name;
    engine::ScreenRect rect;
    glm::vec4 labelColour{1.0f};
};

/// The main menu's buttons, from the menu scene itself laid out on a screen of the window's size.
std::vector<MenuButton> MainMenuButtons() {
    engine::TempPrefs prefs;
    engine::Screen::SetSize(kWidth, kHeight);
    std::vector<MenuButton> buttons;
    {
        engine::Engine engine(content::BuildList());
        EXPECT_TRUE(engine.Start(1));
        engine.RunFrames(3);
        for (const char* name :
             {"Start", "Garage", "LevelSelect", "Settings", "RewardedVideo", "Review", "Exit"}) {
            engine::GameObject* object = engine.Scenes().ActiveScene()->Find(name);
            auto* rect = object ? object->GetComponent<engine::RectTransform>() : nullptr;
            auto* label = object ? object->GetComponentInChildren<engine::Text>() : nullptr;
            EXPECT_TRUE(rect && label) << name;
            if (rect && label) {
                buttons.push_back({name, rect->ScreenRectangle(), label->Color()});
            }
        }
    }
    engine::Screen::Reset();
    return buttons;
}

TEST(WindowedRun, MenuAndGarageScreenshotsShowTheScreens) {
    engine::TempFolder folder;
    // Without a frame count the run ends after its last screenshot.
    const std::string output = RunWindowed(folder, "--screenshot '" + (folder.Path() / "menu.png").string() +
                                                       "@1' --click Garage@1.5 " + "--screenshot '" +
                                                       (folder.Path() / "garage.png").string() + "@3.5'");
    std::shared_ptr<engine::Texture2D> menu = Picture(folder, "menu.png");
    std::shared_ptr<engine::Texture2D> garage = Picture(folder, "garage.png");
    ASSERT_TRUE(menu && garage) << output;

    // Every main-menu button's label puts text-coloured pixels inside that button's rectangle.
    const std::vector<MenuButton> buttons = MainMenuButtons();
    EXPECT_EQ(buttons.size(), 7u);
    for (const MenuButton& button : buttons) {
        const glm::vec3 want = glm::vec3(button.labelColour) * 255.0f;
        int hits = 0;
        const glm::ivec2 low = glm::ivec2(button.rect.Min());
        const glm::ivec2 high = glm::ivec2(button.rect.Max());
        for (int y = std::max(low.y, 0); y < std::min(high.y, kHeight); ++y) {
            for (int x = std::max(low.x, 0); x < std::min(high.x, kWidth); ++x) {
                const engine::Color32 c = menu->GetPixel32(x, kHeight - 1 - y);
                hits += glm::distance(glm::vec3(c.r, c.g, c.b), want) < 40.0f ? 1 : 0;
            }
        }
        EXPECT_GE(hits, 12) << "the label of '" << button.name << "' shows inside its button";
    }

    if (!VehiclesHaveMeshes()) {
        GTEST_SKIP() << "the vehicles have no body yet: the garage's paint cannot show";
    }
    ExpectPaintIn(*garage, {0.38f, 0.38f, 0.62f, 0.72f}, {0.0f, 0.0f, 1.0f, 0.12f}, 0.04f,
                  "the chosen vehicle's paint in the middle of the garage");
}

TEST(WindowedRun, RaceShowsTheVehicleAndItsTyreTracks) {
    engine::TempFolder folder;
    const std::string output =
        // Fixed frames: the autopilot drives the same line however slowly the machine draws.
        RunWindowed(folder, "--autopilot --frame-seconds 0.0166667 --screenshot '" +
                                (folder.Path() / "race.png").string() + "@22'");
    std::shared_ptr<engine::Texture2D> race = Picture(folder, "race.png");
    ASSERT_TRUE(race) << output;

    // Below the vehicle the ground it has driven over runs toward the camera: along each row the
    // darkest ground lies on a wheel's track and is clearly darker than the ground a metre to either
    // side (about a twelfth of the picture's width there).
    const int side = kWidth / 12;
    int rows = 0;
    int tracked = 0;
    for (int y = static_cast<int>(0.85f * kHeight); y < static_cast<int>(0.97f * kHeight); ++y) {
        std::vector<float> row;
        for (int x = 0; x < kWidth; ++x) {
            float sum = 0.0f;
            for (int k = -2; k <= 2; ++k) {
                sum += Luminance(race->GetPixel32(std::clamp(x + k, 0, kWidth - 1), y));
            }
            row.push_back(sum / 5.0f);
        }
        const auto from = row.begin() + kWidth / 4;
        const auto to = row.begin() + 3 * kWidth / 4;
        const int darkest = static_cast<int>(std::min_element(from, to) - row.begin());
        const float beside =
            std::min(row[static_cast<size_t>(darkest - side)], row[static_cast<size_t>(darkest + side)]);
        ++rows;
        tracked += row[static_cast<size_t>(darkest)] < 0.8f * beside ? 1 : 0;
    }
    EXPECT_GT(tracked, rows * 6 / 10) << tracked << " of " << rows << " rows cross a dark tyre track";

    // Close to the camera the print shows its tread: followed toward the camera, one track turns
    // from dark lug to lighter groove and back every few rows. Over any seven rows the darkest and
    // lightest points of the track differ by well over a tenth of their brightness (a smooth smear
    // of a track varies by a few hundredths).
    const auto smoothed = [&](int x, int y) {
        float sum = 0.0f;
        for (int k = -2; k <= 2; ++k) {
            sum += Luminance(race->GetPixel32(std::clamp(x + k, 0, kWidth - 1), y));
        }
        return sum / 5.0f;
    };
    const int firstRow = static_cast<int>(0.85f * kHeight);
    int trackX = kWidth / 4;
    for (int x = kWidth / 4; x < 3 * kWidth / 4; ++x) {
        trackX = smoothed(x, firstRow) < smoothed(trackX, firstRow) ? x : trackX;
    }
    std::vector<float> along;
    for (int y = firstRow; y < static_cast<int>(0.97f * kHeight); ++y) {
        const int from = trackX;
        for (int x = from - 4; x <= from + 4; ++x) {
            trackX = smoothed(x, y) < smoothed(trackX, y) ? x : trackX;
        }
        along.push_back((Luminance(race->GetPixel32(trackX - 1, y)) + Luminance(race->GetPixel32(trackX, y)) +
                         Luminance(race->GetPixel32(trackX + 1, y))) /
                        3.0f);
    }
    std::vector<float> contrasts;
    for (std::size_t i = 0; i + 7 <= along.size(); ++i) {
        const auto [low, high] = std::minmax_element(along.begin() + i, along.begin() + i + 7);
        contrasts.push_back((*high - *low) / std::max(0.5f * (*high + *low), 1.0f));
    }
    std::sort(contrasts.begin(), contrasts.end());
    EXPECT_GT(contrasts[contrasts.size() / 2], 0.15f) << "median contrast along a track over seven rows";

    if (!VehiclesHaveMeshes()) {
        GTEST_SKIP() << "the vehicles have no body yet: the race's vehicle cannot show";
    }
    ExpectPaintIn(*race, {0.4f, 0.35f, 0.6f, 0.65f}, {0.0f, 0.35f, 0.25f, 0.6f}, 0.03f,
                  "the vehicle in the lower middle of the screen");
}

}  // namespace
