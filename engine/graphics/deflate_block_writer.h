#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

/// Writes deflate blocks (RFC 1951) of literals and matches with their own Huffman codes, into a
/// bit stream that can be joined to others: every block it writes is not final, so streams made
/// apart (say, on different threads) follow each other and one FinishStream ends them all.
class DeflateBlockWriter {
public:
    /// Longest match and farthest distance deflate has.
    static constexpr int kMaxMatch = 258;
    static constexpr int kMaxDistance = 32768;

    /// Adds a literal byte to the block being gathered.
    void Literal(std::uint8_t value);
    /// Adds a match of `length` (3..kMaxMatch) bytes `distance` (1..kMaxDistance) back.
    void Match(int length, int distance);
    /// Writes what was gathered as one block (nothing when nothing was); the next symbols start a
    /// new one. Called by Literal and Match too when a block grows long.
    void FlushBlock();

    /// Bits written so far; the last byte of Bytes() holds the bits beyond a whole byte.
    std::size_t BitCount() const { return mBytes.size() * 8 - static_cast<std::size_t>(mFree); }
    const std::vector<std::uint8_t>& Bytes() const { return mBytes; }

    /// Appends the bits of another writer's blocks (FlushBlock'ed) after these.
    void Append(const DeflateBlockWriter& other);
    /// Ends the stream with an empty final block, padded to a whole byte.
    void FinishStream();

private:
    void Put(std::uint32_t bits, int count);
    void WriteBlock();

    // A symbol: a literal byte, or (bit 31 set) a match with length - 3 in bits 15..22 and
    // distance - 1 in bits 0..14.
    std::vector<std::uint32_t> mSymbols;
    std::uint32_t mLiteralFrequency[286] = {};
    std::uint32_t mDistanceFrequency[30] = {};
    std::vector<std::uint8_t> mBytes;
    int mFree = 0;  // unused high bits of the last byte
};

}  // namespace engine
