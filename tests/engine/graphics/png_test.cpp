/*
 * Checks PNG writing and reading by round trips: a canvas or texture is encoded to bytes, in some
 * tests written to disk, decoded again and compared texel by texel with its source. The refusal
 * tests feed cut, foreign or oversized data to the decoders and expect an empty result together
 * with a message. Colour pictures report their failures through the captured log, while the 16-bit
 * grey functions are judged by the error string they fill.
 */
#include "engine/graphics/png.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "engine/graphics/canvas_drawing.h"
#include "engine/graphics/row_pool.h"
#include "engine/log/log.h"

using engine::Png;
using engine::PngSettings;

namespace {

// GoogleTest builds a new fixture for each test, so error counts do not carry over from one test
// to the next. The test name in the path keeps tests running side by side out of each other's
// files, and TearDown removes the folder even after a failed ASSERT.
class PngTest : public ::testing::Test {
protected:
    void SetUp() override {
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
    // About a quarter of the values fall below 0 and a quarter above 1, so both ends of the clamp
    // are exercised.
    std::uniform_real_distribution<float> value(-0.5f, 1.5f);
    for (float& v : canvas->Data()) {
        v = value(random);
    }
    canvas->SetPixel(3, 0, {std::numeric_limits<float>::quiet_NaN(), 1.0f, 0.0f, 1.0f});
    auto image = engine::CanvasDrawing::ReadBack(*canvas);
    ASSERT_TRUE(image);

    for (const PngSettings& settings :
         {PngSettings{}, PngSettings{.canvasEncoder = false}, PngSettings{false, 9, true}}) {
        SCOPED_TRACE(settings.compressionLevel);
        const auto bytes = Png::Encode(*image, settings);
        ASSERT_FALSE(bytes.empty());
        // Each pass writes to the same path, so the later ones must also replace the file left by
        // the pass before.
        const std::string path = (mDir / "canvas.png").string();
        ASSERT_TRUE(Png::WriteFile(path, bytes));
        auto decoded = Png::Load(path);
        ASSERT_TRUE(decoded);
        ASSERT_EQ(decoded->Width(), 67);
        ASSERT_EQ(decoded->Height(), 41);
        for (int y = 0; y < 41; ++y) {
            for (int x = 0; x < 67; ++x) {
                ASSERT_EQ(decoded->GetPixel32(x, y), engine::Color32::FromColor(canvas->GetPixel(x, y)))
                    << x << "," << y;
            }
        }
    }
    EXPECT_EQ(mLog.CountLevel(engine::LogLevel::Error), 0);
}

// The canvas encoder's own deflate stream must decode (through libpng and zlib) to the picture:
// runs longer than a match, repeats a pixel and a row back, literal-heavy noise, a row too long
// for a match to reach the row above, a picture of several runs of rows, codes skewed past
// deflate's 15-bit limit; and its bytes must not depend on the thread count.
TEST_F(PngTest, CanvasEncoderGivesThePixelsWhateverTheirPattern) {
    struct Picture {
        const char* name;
        int width, height;
        std::function<engine::Color32(int x, int y, std::mt19937& random)> pixel;
    };
    // Byte values of Fibonacci frequencies, shuffled: an optimal code of more than 15 bits.
    std::vector<std::uint8_t> skewed;
    // The counts a run 1, 1, 2, 3, 5 up to 17711, 46367 bytes in all. With such counts each merge
    // in a Huffman tree adds just one more symbol, so 22 symbols reach a depth of 21. The largest
    // byte value is 21 * 11 = 231, which still fits.
    for (int value = 0, a = 1, b = 1; value < 22; ++value, std::swap(a, b), b += a) {
        skewed.insert(skewed.end(), static_cast<std::size_t>(a), static_cast<std::uint8_t>(value * 11));
    }
    std::shuffle(skewed.begin(), skewed.end(), std::mt19937(3));
    // Four bytes make one texel: 46367 / 4 gives 11591 texels, and the three bytes left over are
    // dropped so that no texel reads past the end.
    const int skewedWidth = static_cast<int>(skewed.size() / 4);
    const std::vector<Picture> pictures = {
        {"flat", 300, 200,
         [](int, int, std::mt19937&) {
             return engine::Color32{0, 0, 0, 0};
         }},
        {"noise", 67, 41,
         [](int, int, std::mt19937& r) {
             return engine::Color32{static_cast<std::uint8_t>(r()), static_cast<std::uint8_t>(r()),
                                    static_cast<std::uint8_t>(r()), static_cast<std::uint8_t>(r())};
         }},
        {"stripes", 129, 300,
         [](int x, int y, std::mt19937&) {
             // A value covers 8 columns and 3 rows, so two rows out of three repeat the row above
             // them.
             const auto v = static_cast<std::uint8_t>((x / 8 + y / 3) & 0xff);
             return engine::Color32{v, static_cast<std::uint8_t>(v / 2), 7, 255};
         }},
        {"tracks on wear", 600, 600,
         [](int x, int y, std::mt19937& r) {
             const auto wear = static_cast<std::uint8_t>((x / 16 + y / 16) % 20);
             // The 1000 keeps the left side of % positive: x - y / 2 goes down to -299, and a
             // negative remainder would pass the < 9 test and turn the whole area into track. The
             // result is a band 9 texels wide every 97 columns that shifts by one column every two
             // rows.
             const bool track = (x - y / 2 + 1000) % 97 < 9;
             return engine::Color32{static_cast<std::uint8_t>(track ? 90 + r() % 3 : 0), wear,
                                    static_cast<std::uint8_t>(track && y % 5 == 0 ? 40 : 0),
                                    static_cast<std::uint8_t>(track ? 255 : wear)};
         }},
        {"one row past a match's reach", 8300, 2,
         [](int x, int y, std::mt19937&) {
             // A row takes 8300 * 4 = 33200 bytes, more than the 32768 bytes a deflate match can
             // look back. Matches within the row stay possible, as the pattern repeats after 251 *
             // 4 = 1004 bytes.
             return engine::Color32{static_cast<std::uint8_t>(x % 251), static_cast<std::uint8_t>(y), 0, 0};
         }},
        {"skewed codes", skewedWidth, 1,
         [&](int x, int, std::mt19937&) {
             const std::uint8_t* p = skewed.data() + 4 * x;
             return engine::Color32{p[0], p[1], p[2], p[3]};
         }},
        {"one texel", 1, 1,
         [](int, int, std::mt19937&) {
             return engine::Color32{1, 2, 3, 4};
         }},
    };
    for (const Picture& p : pictures) {
        SCOPED_TRACE(p.name);
        auto image = engine::Texture2D::Create(p.width, p.height);
        ASSERT_TRUE(image);
        // Seeded anew for each picture, so its content does not depend on the pictures before it
        // in the list.
        std::mt19937 random(9);
        for (int y = 0; y < p.height; ++y) {
            for (int x = 0; x < p.width; ++x) {
                image->SetPixel32(x, y, p.pixel(x, y, random));
            }
        }
        // The pool is shared by the whole process, so its thread count is put back after the two
        // encodings. Only EXPECT or ASSERT lines placed after that point can end the test early;
        // an ASSERT in between would leave the count at 4.
        const int threads = engine::RowPool::Shared().ThreadCount();
        engine::RowPool::Shared().SetThreadCount(1);
        const auto alone = Png::Encode(*image);
        engine::RowPool::Shared().SetThreadCount(4);
        const auto shared = Png::Encode(*image);
        engine::RowPool::Shared().SetThreadCount(threads);
        EXPECT_EQ(alone, shared);
        const auto decoded = Png::Decode(alone);
        ASSERT_TRUE(decoded);
        ASSERT_EQ(decoded->Width(), p.width);
        ASSERT_EQ(decoded->Height(), p.height);
        // std::equal with three iterators trusts the second range to be as long as the first; the
        // size checks above guarantee that.
        EXPECT_TRUE(std::equal(decoded->Pixels().begin(), decoded->Pixels().end(), image->Pixels().begin()));
    }
    EXPECT_EQ(mLog.CountLevel(engine::LogLevel::Error), 0);
}

TEST_F(PngTest, WriteReplacesTheContentOfAnExistingFile) {
    const std::string path = (mDir / "out.png").string();
    // The long content goes first: a write that did not truncate would leave 1000 bytes instead of
    // 10.
    const std::vector<std::uint8_t> longer(1000, 1);
    const std::vector<std::uint8_t> shorter(10, 2);
    ASSERT_TRUE(Png::WriteFile(path, longer));
    ASSERT_TRUE(Png::WriteFile(path, shorter));
    EXPECT_EQ(std::filesystem::file_size(path), 10u);
}

TEST_F(PngTest, UnwritablePathsReturnFalse) {
    const std::vector<std::uint8_t> bytes(16, 0);
    // An empty path, a file whose parent folders do not exist, and a path that is itself a folder.
    // The second one also pins down that WriteFile does not create folders.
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
    ASSERT_GT(good.size(), 40u);
    // No bytes at all, five bytes without the PNG signature, and a cut at 40. Signature and header
    // chunk take 8 + 25 = 33 bytes, so the last one has a whole header and breaks off 7 bytes into
    // the next chunk.
    const std::vector<std::vector<std::uint8_t>> bad = {
        {},
        {1, 2, 3, 4, 5},
        std::vector<std::uint8_t>(good.begin(), good.begin() + 40),  // cut after the header
    };
    for (const auto& bytes : bad) {
        EXPECT_EQ(Png::Decode(bytes), nullptr);
    }
    // One error for each refused input. The count is taken before the Load below, which logs a
    // message of its own.
    EXPECT_EQ(mLog.CountLevel(engine::LogLevel::Error), 3);
    EXPECT_EQ(Png::Load((mDir / "absent.png").string()), nullptr);
    EXPECT_TRUE(mLog.Contains("cannot open"));
}

TEST_F(PngTest, PicturesBeyondTheSizeLimitAreRefusedBeforeDecoding) {
    // A valid header announcing 20000 x 20000 pixels.
    auto image = engine::Texture2D::Create(1, 1);
    auto bytes = Png::Encode(*image);
    ASSERT_GT(bytes.size(), 33u);
    // PNG stores numbers with the high byte first: 20000 is 0x4e20 and becomes 00 00 4e 20.
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            bytes[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
        }
    };
    // Width and height follow the 8-byte signature, the 4-byte chunk length and the 4-byte type,
    // hence offsets 16 and 20.
    put32(16, 20000);
    put32(20, 20000);
    // The header's CRC covers "IHDR" and its 13 data bytes.
    std::uint32_t crc = 0xffffffffu;
    // Bitwise CRC-32 over bytes 12 to 28, which is 4 + 13 = 17 bytes. The subtraction from zero
    // yields a mask of all ones when the low bit is set, so the polynomial is applied only then.
    for (std::size_t i = 12; i < 29; ++i) {
        crc ^= bytes[i];
        for (int k = 0; k < 8; ++k) {
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
        }
    }
    // With a matching checksum the header counts as intact, so the refusal has to come from the
    // size and not from damage.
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
    // Each case is meant to fail for one reason only: the 4 x 4 picture is within 64 but has 8-bit
    // colour, the good bytes are 33 wide against a limit of 32, and the cut of 30 bytes goes past
    // the 12-byte end chunk into what precedes it.
    const Refused cases[] = {
        {Png::Encode(*engine::Texture2D::Create(4, 4)), 64, "not a 16-bit greyscale picture"},
        {bytes, 32, "too big"},
        {std::vector<std::uint8_t>(bytes.begin(), bytes.end() - 30), 64, "ends early"},
        {{1, 2, 3}, 64, "not a PNG"},
    };
    for (const Refused& c : cases) {
        SCOPED_TRACE(c.reason);
        // Cleared so that the message of the previous case cannot satisfy this one.
        error.clear();
        EXPECT_FALSE(Png::DecodeGrey16(c.bytes, error, c.maxSide));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    // 33 * 16 = 528 samples are needed and 561 are given: too many are refused, not cut off.
    EXPECT_TRUE(Png::EncodeGrey16(33, 16, samples).empty()) << "samples that do not fill the size";
}
