/*
 * Checks how canvases store texels in both formats and how their creation fails. Float canvases
 * must keep exact values and byte canvases the nearest step, while the memory counter must follow
 * creation and release. Three kinds of refusal are covered: sizes outside the limits, the canvas
 * memory budget, and an allocation the system itself denies. Counter and budget are shared by all
 * canvases, so the tests compare against the amount in use beforehand.
 */
#include "engine/graphics/render_texture.h"

#include <sys/resource.h>

#include <cmath>
#include <cstdlib>

#include <gtest/gtest.h>

#include "engine/log/log.h"
#include "tests/support/game_command.h"

using engine::Color;
using engine::RenderTexture;

namespace {

TEST(RenderTexture, NewCanvasIsZeroAndHoldsExactFloats) {
    auto canvas = RenderTexture::Create(5, 3);
    ASSERT_TRUE(canvas);
    EXPECT_EQ(canvas->Kind(), engine::TextureKind::Canvas);
    for (float v : canvas->Data()) {
        ASSERT_EQ(v, 0.0f);
    }
    canvas->SetPixel(4, 2, {-1.5f, 2.25f, 1e-30f, 7.0f});
    EXPECT_EQ(canvas->GetPixel(4, 2), Color(-1.5f, 2.25f, 1e-30f, 7.0f));
    EXPECT_EQ(canvas->GetPixel(99, 99), Color(-1.5f, 2.25f, 1e-30f, 7.0f));  // clamped to the edge
    // Four floats per texel: column 4 starts at index 16, and 1 more is its green channel.
    EXPECT_EQ(canvas->Row(2)[4 * 4 + 1], 2.25f);
    canvas->Fill(Color::White());
    EXPECT_EQ(canvas->GetPixel(0, 0), Color::White());
}

TEST(RenderTexture, ByteCanvasKeepsChannelsToTheNearestStepInAQuarterOfTheMemory) {
    const std::size_t before = RenderTexture::MemoryInUse();
    auto canvas = RenderTexture::Create(6, 4, engine::CanvasFormat::Unorm8);
    ASSERT_TRUE(canvas);
    // One byte for each of four channels, 96 bytes here; the float format needs 384.
    EXPECT_EQ(RenderTexture::MemoryInUse() - before, 6u * 4u * 4u);
    EXPECT_EQ(RenderTexture::BytesFor(6, 4, engine::CanvasFormat::Unorm8) * 4, RenderTexture::BytesFor(6, 4));
    EXPECT_TRUE(canvas->Data().empty()) << "no float view of bytes";
    EXPECT_EQ(canvas->GetPixel(5, 3), Color(0.0f, 0.0f, 0.0f, 0.0f));
    canvas->SetPixel(5, 3, {-1.5f, 2.0f, 0.5f, std::nanf("")});
    // Rounding shows in the third channel: 0.5 * 255 = 127.5 becomes 128.
    EXPECT_EQ(canvas->ByteRow(3)[5], (engine::Color32{0, 255, 128, 0})) << "clamped, rounded, NaN as 0";
    EXPECT_EQ(canvas->GetPixel(5, 3), (engine::Color32{0, 255, 128, 0}).ToColor());
    canvas->Fill({0.2f, 0.4f, 0.6f, 0.8f});
    // The rectangle starts at column 4, row 2 and reaches far past the 6 x 4 canvas, so it has to
    // be clipped. Row 1 lies above it and keeps the fill, where 0.2 * 255 = 51.
    canvas->ClearRect({4, 2, 99, 99});
    EXPECT_EQ(canvas->ByteRow(3)[5], (engine::Color32{}));
    EXPECT_EQ(canvas->ByteRow(1)[5], (engine::Color32{51, 102, 153, 204}));
    canvas.reset();
    EXPECT_EQ(RenderTexture::MemoryInUse(), before);
}

TEST(RenderTexture, SizesOutsideTheLimitsAreRefused) {
    engine::LogCapture log;
    for (auto [w, h] : {std::pair{0, 1}, {1, 0}, {-4, 4}, {RenderTexture::kMaxSide + 1, 16}}) {
        EXPECT_FALSE(RenderTexture::Create(w, h)) << w << "x" << h;
    }
    EXPECT_EQ(log.CountLevel(engine::LogLevel::Error), 4);
    EXPECT_TRUE(log.Contains("is outside 1..16384"));
}

TEST(RenderTexture, CanvasBeyondTheMemoryBudgetFailsCleanly) {
    engine::LogCapture log;
    const std::size_t inUse = RenderTexture::MemoryInUse();
    // Leaves room for 512 MiB on top of what is in use: the 1 GiB canvas must fail, while 1024 x
    // 1024 x 16 bytes = 16 MiB fits.
    RenderTexture::SetMemoryBudget(inUse + (512u << 20));
    auto huge = RenderTexture::Create(8192, 8192);  // 1 GiB
    EXPECT_FALSE(huge);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "exceeds the canvas memory budget"));
    // A refused canvas must not stay counted, or later ones would run out of budget too early.
    EXPECT_EQ(RenderTexture::MemoryInUse(), inUse);
    {
        auto fits = RenderTexture::Create(1024, 1024);
        EXPECT_TRUE(fits);
        EXPECT_EQ(RenderTexture::MemoryInUse(), inUse + RenderTexture::BytesFor(1024, 1024));
    }
    EXPECT_EQ(RenderTexture::MemoryInUse(), inUse);
    // The budget outlives this test, so the tight limit must not stay in place for the tests that
    // follow.
    RenderTexture::SetMemoryBudget(0);
}

// GCC names the sanitizers with macros, clang with __has_feature.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define OFFROAD_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define OFFROAD_SANITIZED 1
#endif
#endif
#if !defined(OFFROAD_SANITIZED) && GTEST_HAS_DEATH_TEST
/// In a child process with an address-space limit of 256 MiB, a 1 GiB canvas cannot be had.
[[noreturn]] void CreateUnderAddressLimit() {
    // Sets the soft and the hard limit for the whole process, which is why this runs only in a
    // child.
    rlimit limit{256u << 20, 256u << 20};
    setrlimit(RLIMIT_AS, &limit);
    engine::LogCapture log;
    auto canvas = RenderTexture::Create(8192, 8192);
    // The exit code is the only result the parent sees: 0 needs both a null canvas and the
    // message. _Exit leaves without running static destructors or exit handlers under the tight
    // limit.
    const bool clean = !canvas && log.Contains(engine::LogLevel::Error, "not enough memory for 8192x8192");
    std::_Exit(clean ? 0 : 1);
}
#endif

TEST(RenderTextureDeathTest, CanvasTheSystemRefusesFailsCleanly) {
#ifdef OFFROAD_SANITIZED
    GTEST_SKIP() << "sanitizers reserve address space beyond any limit";
#else
    if (testing_support::kEmulated)
        GTEST_SKIP()
            << "under the emulator the address-space limit binds the emulator itself, and the death "
               "test re-executes an arm64 binary, which this machine starts only through the emulator";
#if GTEST_HAS_DEATH_TEST
    // The threadsafe style starts the test binary again for the child instead of only forking, so
    // threads already running in the parent cannot leave it with locked mutexes.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(CreateUnderAddressLimit(), ::testing::ExitedWithCode(0), "");
#else
    GTEST_SKIP() << "this platform cannot start a child process";
#endif
#endif
}

}  // namespace
