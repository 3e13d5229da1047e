#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace content {

/// A terrain's heights as a grid of 16-bit samples, 0 the lowest and 65535 the highest height of
/// the level's range. Stored as a 16-bit greyscale PNG: the picture's first row is the terrain's
/// -z edge, its columns run along +x.
struct Heightmap {
    /// Samples per row and per column: each side is 2^n + 1 samples, from kMinSide to kMaxSide, so
    /// the grid splits evenly into tiles.
    int width = 0;
    int depth = 0;
    /// Row-major, width × depth.
    std::vector<std::uint16_t> samples;

    static constexpr int kMinSide = 33;
    static constexpr int kMaxSide = 1025;

    /// Whether a side of that many samples is allowed.
    static bool SideAllowed(int side) {
        return side >= kMinSide && side <= kMaxSide && ((side - 1) & (side - 2)) == 0;
    }

    std::uint16_t At(int x, int z) const { return samples[static_cast<size_t>(z) * width + x]; }
};

/// Reads a heightmap from PNG bytes. Anything but a 16-bit greyscale picture of an allowed size is
/// refused: the result is empty and error names the file ("heightmap 'quarry.png': ..."). Never throws.
std::optional<Heightmap> DecodeHeightmap(std::span<const std::uint8_t> bytes, const std::string& fileName,
                                         std::string& error);
/// Largest heightmap file read.
inline constexpr std::size_t kMaxHeightmapFileBytes = 64u << 20;
/// Reads a heightmap file (a regular file of at most kMaxHeightmapFileBytes); refused the same way.
std::optional<Heightmap> LoadHeightmap(const std::filesystem::path& file, std::string& error);

/// Encodes a heightmap as a 16-bit greyscale PNG of any size (decoding checks the size); empty when
/// it cannot.
std::vector<std::uint8_t> EncodeHeightmap(const Heightmap& heightmap);

/// Reads a whole regular file of at most maxBytes into bytes; false with a reason in error (naming
/// `what`) when it is missing, not a regular file, too big or unreadable. Never throws.
bool ReadWholeFile(const std::filesystem::path& file, std::size_t maxBytes, const std::string& what,
                   std::string& bytes, std::string& error);

}  // namespace content
