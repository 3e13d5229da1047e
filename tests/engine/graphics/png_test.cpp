/*
 * Tests the PNG encoder and decoder by sending pictures through both and comparing the pixels, for
 * 8-bit colour images and for 16-bit grey samples. Other tests feed in what must be refused:
 * damaged data, pictures that are too large and paths that cannot be written. Failure shows as an
 * empty, null or false result, with the reason in the log or in a string the caller passes. The
 * fixture gives each test a directory and captures the log, so a test can also check that no error
 * was reported.
 */
#include "engine/graphics/png.h"

#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "engine/graphics/canvas_drawing.h"
#include "engine/log/log.h"

using engine::Png;
using engine::PngSettings;

namespace {

class PngTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The test's name is part of the path, so tests running side by side in separate processes
        // do not delete each other's files.
        mDir = std::filesystem::temp_directory_path() /
               ("offroad_png_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(mDir);
    }
    void TearDown() override { std::filesystem::remove_all(mDir); }

    std::filesystem::path mDir;
    engine::LogCapture mLog;
};

TEST_F(PngTest, ExportedCanvasDecodesToTheCanvasClampedTo8Bits) {
    // Values inside and outside 0..1, NaN included, and a different content in every row so the
    // row order shows.
    auto canvas = engine::RenderTexture::Create(67, 41);
    ASSERT_TRUE(canvas);
    std::mt19937 random(7);
    std::uniform_real_distribution<float> value(-0.5f, 1.5f);
    for (float& v : canvas->Data()) {
        v = value(random);
    }
    // This has to follow the random fill, which would overwrite it.
    canvas->SetPixel(3, 0, {std::numeric_limits<float>::quiet_NaN(), 1.0f, 0.0f, 1.0f});
    auto image = engine::CanvasDrawing::ReadBack(*canvas);
    ASSERT_TRUE(image);

    for (const PngSettings& settings : {PngSettings{}, PngSettings{-1, false}, PngSettings{9, true}}) {
        SCOPED_TRACE(settings.compressionLevel);
        const auto bytes = Png::Encode(*image, settings);
        ASSERT_FALSE(bytes.empty());
        const std::string path = (mDir / "canvas.png").string();
        ASSERT_TRUE(Png::WriteFile(path, bytes));
        auto decoded = Png::Load(path);
        ASSERT_TRUE(decoded);
        ASSERT_EQ(decoded->Width(), 67);
        ASSERT_EQ(decoded->Height(), 41);
        for (int y = 0; y < 41; ++y) {
            for (int x = 0; x < 67; ++x) {
                // The expected value is converted straight from the float canvas, so a mistake in
                // ReadBack shows as well as one in the encoder.
                ASSERT_EQ(decoded->GetPixel32(x, y), engine::Color32::FromColor(canvas->GetPixel(x, y)))
                    << x << "," << y;
            }
        }
    }
    EXPECT_EQ(mLog.CountLevel(engine::LogLevel::Error), 0);
}

// Rows compressed in parallel runs are joined into one stream: one run must give libpng's own
// bytes (where zlib compresses), any number of runs the same pixels, across IDAT chunk borders
// and the narrow windows of small pictures.
TEST_F(PngTest, SlicedRowsGiveLibpngsBytesOrItsPixels) {
    std::mt19937 random(9);
    struct Picture {
        int width, height;
        bool noisy;
    };
    for (const Picture& p : {Picture{67, 41, true}, Picture{300, 700, true}, Picture{128, 96, false}}) {
        auto image = engine::Texture2D::Create(p.width, p.height);
        ASSERT_TRUE(image);
        for (int y = 0; y < p.height; ++y) {
            for (int x = 0; x < p.width; ++x) {
                // Noise hardly compresses and makes a long stream. The smooth picture repeats each
                // value over 8 columns: in row 10, x = 16 to 23 all give 2 + 10 = 12.
                const auto v = static_cast<std::uint8_t>(p.noisy ? random() : (x / 8 + y) & 0xff);
                image->SetPixel32(x, y, {v, static_cast<std::uint8_t>(v / 2), 7, 255});
            }
        }
        for (int level : {0, 1, 6, 9}) {
            SCOPED_TRACE(std::to_string(p.width) + " level " + std::to_string(level));
            // The count of -1 selects the output taken as libpng's own, the reference for the
            // single run below.
            const auto libpng = Png::Encode(*image, PngSettings{level, true, -1});
            ASSERT_FALSE(libpng.empty());
            if (level > 0) {  // stored blocks follow how the input is handed to zlib
                EXPECT_EQ(Png::Encode(*image, PngSettings{level, true, 1}), libpng);
            }
            // The last count exceeds the number of rows, for instance 705 slices for 700 rows, and
            // must still give the whole picture.
            for (int slices : {2, 7, p.height + 5}) {
                const auto decoded = Png::Decode(Png::Encode(*image, PngSettings{level, true, slices}));
                ASSERT_TRUE(decoded) << slices;
                EXPECT_TRUE(
                    std::equal(decoded->Pixels().begin(), decoded->Pixels().end(), image->Pixels().begin()))
                    << slices;
            }
        }
    }
    EXPECT_EQ(mLog.CountLevel(engine::LogLevel::Error), 0);
}

TEST_F(PngTest, WriteReplacesTheContentOfAnExistingFile) {
    const std::string path = (mDir / "out.png").string();
    const std::vector<std::uint8_t> longer(1000, 1);
    const std::vector<std::uint8_t> shorter(10, 2);
    ASSERT_TRUE(Png::WriteFile(path, longer));
    // The second content is the shorter one on purpose: without truncation the file would keep its
    // 1000 bytes.
    ASSERT_TRUE(Png::WriteFile(path, shorter));
    EXPECT_EQ(std::filesystem::file_size(path), 10u);
}

TEST_F(PngTest, UnwritablePathsReturnFalse) {
    const std::vector<std::uint8_t> bytes(16, 0);
    // An empty path, one whose parent directories do not exist and one that names a directory.
    // WriteFile does not create missing directories, and it gives a reason in each case.
    for (const std::string& path :
         {std::string(), (mDir / "missing" / "dir" / "x.png").string(), mDir.string()}) {
        std::string reason;
        EXPECT_FALSE(Png::WriteFile(path, bytes, &reason)) << path;
        EXPECT_FALSE(reason.empty()) << path;
    }
}

TEST_F(PngTest, DamagedDataIsRefusedWithAMessage) {
    auto image = engine::Texture2D::Create(16, 16);
    const auto good = Png::Encode(*image);
    // Keeps begin() + 40 below inside the data. Those 40 bytes hold the 8-byte signature, the
    // 25-byte header chunk and 7 bytes of what follows.
    ASSERT_GT(good.size(), 40u);
    const std::vector<std::vector<std::uint8_t>> bad = {
        {},
        {1, 2, 3, 4, 5},
        std::vector<std::uint8_t>(good.begin(), good.begin() + 40),  // cut after the header
    };
    for (const auto& bytes : bad) {
        EXPECT_EQ(Png::Decode(bytes), nullptr);
    }
    // One error for each refused input, counted before Load adds a message of its own.
    EXPECT_EQ(mLog.CountLevel(engine::LogLevel::Error), 3);
    EXPECT_EQ(Png::Load((mDir / "absent.png").string()), nullptr);
    EXPECT_TRUE(mLog.Contains("cannot open"));
}

TEST_F(PngTest, PicturesBeyondTheSizeLimitAreRefusedBeforeDecoding) {
    // A valid header announcing 20000 x 20000 pixels.
    auto image = engine::Texture2D::Create(1, 1);
    auto bytes = Png::Encode(*image);
    // The signature and the header chunk take 33 bytes: the chunk's type stands at 12, the width
    // at 16, the height at 20 and the checksum at 29.
    ASSERT_GT(bytes.size(), 33u);
    // PNG stores numbers with the highest byte first: 20000 is 0x4e20 and becomes 00 00 4e 20.
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            bytes[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
        }
    };
    put32(16, 20000);
    put32(20, 20000);
    // The header's CRC covers "IHDR" and its 13 data bytes.
    std::uint32_t crc = 0xffffffffu;
    for (std::size_t i = 12; i < 29; ++i) {
        crc ^= bytes[i];
        for (int k = 0; k < 8; ++k) {
            // The bracket with 0u is all ones when the low bit is set and zero otherwise, so the
            // polynomial is applied without a branch.
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
        }
    }
    // With a checksum that does not match, the header could be refused as damaged before its size
    // is looked at.
    put32(29, crc ^ 0xffffffffu);
    EXPECT_EQ(Png::Decode(bytes), nullptr);
    EXPECT_TRUE(mLog.Contains(engine::LogLevel::Error, "too big"));
}

}  // namespace

TEST_F(PngTest, GreyPicturesOf16BitsComeBackSampleForSampleAndAnythingElseIsRefused) {
    // Every sample differs in both bytes, so a swapped byte order or a shifted row shows.
    std::vector<std::uint16_t> samples(33 * 17);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        samples[i] = static_cast<std::uint16_t>(i * 2654435761u >> 7);
    }
    const auto bytes = Png::EncodeGrey16(33, 17, samples);
    std::string error;
    const auto back = Png::DecodeGrey16(bytes, error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->width, 33);
    EXPECT_EQ(back->height, 17);
    EXPECT_EQ(back->samples, samples);
    EXPECT_EQ(Png::EncodeGrey16(33, 17, samples), bytes) << "the same samples give the same bytes";

    struct Refused {
        std::vector<std::uint8_t> bytes;
        int maxSide;
        const char* reason;
    };
    // The limits lie on either side of the width of 33: 64 lets the size pass so that another
    // reason must show, 32 makes the size itself the reason. Cutting 30 bytes removes the 12-byte
    // end chunk and reaches into the chunk before it.
    const Refused cases[] = {
        {Png::Encode(*engine::Texture2D::Create(4, 4)), 64, "not a 16-bit greyscale picture"},
        {bytes, 32, "too big"},
        {std::vector<std::uint8_t>(bytes.begin(), bytes.end() - 30), 64, "ends early"},
        {{1, 2, 3}, 64, "not a PNG"},
    };
    for (const Refused& c : cases) {
        SCOPED_TRACE(c.reason);
        error.clear();
        EXPECT_FALSE(Png::DecodeGrey16(c.bytes, error, c.maxSide));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    // 33 x 16 needs 528 samples and 561 are passed; the count has to match, so a surplus is
    // refused too.
    EXPECT_TRUE(Png::EncodeGrey16(33, 16, samples).empty()) << "samples that do not fill the size";
}
