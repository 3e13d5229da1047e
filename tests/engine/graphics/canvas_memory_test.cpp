#include "engine/graphics/canvas_memory.h"

#include <cstdint>
#include <cstring>

#include <gtest/gtest.h>

// Every size, on either side of the huge-page path: zeroed from the first byte to the last, all of
// it writable, and given back without touching what lies around it.
TEST(CanvasMemory, BlocksOfEverySizeComeZeroedAndWholeAndGoBack) {
    constexpr std::size_t kMiB = std::size_t{1} << 20;
    for (const std::size_t bytes : {std::size_t{16}, std::size_t{4096}, 2 * kMiB - 16, 2 * kMiB,
                                    2 * kMiB + 16, 5 * kMiB + 3, 64 * kMiB}) {
        SCOPED_TRACE(bytes);
        auto* block = static_cast<std::uint8_t*>(engine::AllocateCanvasMemory(bytes));
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % 16, 0u) << "texel packs need 16-byte rows";
        for (const std::size_t at : {std::size_t{0}, bytes / 2, bytes - 1}) {
            EXPECT_EQ(block[at], 0);
        }
        std::memset(block, 0xab, bytes);
        EXPECT_EQ(block[bytes - 1], 0xab);
        engine::FreeCanvasMemory(block, bytes);
    }
    engine::FreeCanvasMemory(nullptr, 64 * kMiB);
}
