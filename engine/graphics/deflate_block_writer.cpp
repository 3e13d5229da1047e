/*
 * Gathers literals and matches as packed symbols, counting their Huffman symbols on the way, and
 * turns them into deflate blocks with codes built from those counts. Literal and Match fill
 * mSymbols and the frequency tables; FlushBlock hands them to WriteBlock and then resets both.
 * WriteBlock derives code lengths, then codes, then sends a header describing the lengths and the
 * coded symbols, through Put, which packs bits from the low end of each byte. Writers filled
 * separately must be flushed before Append joins their bits, and FinishStream comes last, once.
 */
#include "engine/graphics/deflate_block_writer.h"

#include <algorithm>
#include <array>
#include <numeric>

namespace engine {
namespace {

constexpr std::size_t kBlockSymbols = 1 << 16;
constexpr int kEndOfBlock = 256;

constexpr std::array<int, 29> kLengthBase = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                             31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<int, 29> kLengthExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                              2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<int, 30> kDistanceBase = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                                               33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                                               1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<int, 30> kDistanceExtra = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                                6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// The order in which a block header gives the code lengths of the code-length alphabet.
constexpr std::array<int, 19> kCodeLengthOrder = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                  11, 4,  12, 3, 13, 2, 14, 1, 15};

// The last base not above `length` is its code. Length 12 lies between bases 11 and 13, so the
// result is 8, whose one extra bit holds 12 - 11 = 1. Length 258 has a code of its own, 28, so 257
// is the longest that code 27 takes.
int LengthCode(int length) {
    return static_cast<int>(std::upper_bound(kLengthBase.begin(), kLengthBase.end(), length) -
                            kLengthBase.begin()) -
           1;
}

int DistanceCode(int distance) {
    return static_cast<int>(std::upper_bound(kDistanceBase.begin(), kDistanceBase.end(), distance) -
                            kDistanceBase.begin()) -
           1;
}

/// Huffman code lengths of at most `limit` bits for the symbols' frequencies. Every code has at
/// least two symbols (unused ones are given a place), so decoders that refuse an incomplete code
/// take it.
void CodeLengths(std::uint32_t* frequency, int count, int limit, std::uint8_t* lengths) {
    // Unused symbols get a count of 1, from symbol 0 upward, until two symbols have one. This
    // changes the caller's table, so counts read after the call may not be what was gathered.
    for (int used =
                 static_cast<int>(std::count_if(frequency, frequency + count, [](auto f) { return f > 0; })),
             s = 0;
         used < 2 && s < count; ++s) {
        if (frequency[s] == 0) {
            frequency[s] = 1;
            ++used;
        }
    }
    std::vector<int> leaves;
    for (int s = 0; s < count; ++s) {
        lengths[s] = 0;
        if (frequency[s] > 0) {
            leaves.push_back(s);
        }
    }
    std::stable_sort(leaves.begin(), leaves.end(), [&](int a, int b) { return frequency[a] < frequency[b]; });
    const int n = static_cast<int>(leaves.size());
    // The tree by two queues over the sorted leaves: nodes 0..n-1 are the leaves, the rest the
    // joins in the order they are made (so in order of weight too).
    std::vector<std::uint64_t> weight(static_cast<std::size_t>(2 * n));
    std::vector<int> parent(static_cast<std::size_t>(2 * n), -1);
    for (int i = 0; i < n; ++i) {
        weight[static_cast<std::size_t>(i)] = frequency[leaves[static_cast<std::size_t>(i)]];
    }
    int nextLeaf = 0;
    int nextJoin = n;
    int made = n;
    // Gives the lighter of the next leaf and the next join, the leaf on a tie. Counts 1, 1, 2, 4
    // make joins of weight 2 (1 + 1), 4 (2 + 2) and 8 (4 + 4), and so depths 3, 3, 2, 1.
    auto take = [&] {
        if (nextLeaf < n && (nextJoin >= made || weight[static_cast<std::size_t>(nextLeaf)] <=
                                                     weight[static_cast<std::size_t>(nextJoin)])) {
            return nextLeaf++;
        }
        return nextJoin++;
    };
    while (made < 2 * n - 1) {
        const int a = take();
        const int b = take();
        weight[static_cast<std::size_t>(made)] =
            weight[static_cast<std::size_t>(a)] + weight[static_cast<std::size_t>(b)];
        parent[static_cast<std::size_t>(a)] = made;
        parent[static_cast<std::size_t>(b)] = made;
        ++made;
    }
    std::vector<int> depth(static_cast<std::size_t>(2 * n), 0);
    // The root is node 2n - 2, at depth 0. A parent has a higher number than its children, so
    // walking down finds each parent's depth already set.
    for (int i = 2 * n - 3; i >= 0; --i) {
        depth[static_cast<std::size_t>(i)] =
            depth[static_cast<std::size_t>(parent[static_cast<std::size_t>(i)])] + 1;
    }
    // Counts per length, with the codes beyond the limit brought up to it and the Kraft sum mended
    // by lengthening the longest code that is still short of it.
    std::array<int, 33> perLength{};
    for (int i = 0; i < n; ++i) {
        ++perLength[static_cast<std::size_t>(std::min(depth[static_cast<std::size_t>(i)], 32))];
    }
    for (int l = limit + 1; l <= 32; ++l) {
        perLength[static_cast<std::size_t>(limit)] += perLength[static_cast<std::size_t>(l)];
        perLength[static_cast<std::size_t>(l)] = 0;
    }
    // The Kraft sum in units of the longest code: a code of l bits takes 2^(limit - l) of the
    // 2^limit there are. Cutting long codes to the limit pushes the sum above that.
    std::uint64_t kraft = 0;
    for (int l = 1; l <= limit; ++l) {
        kraft += static_cast<std::uint64_t>(perLength[static_cast<std::size_t>(l)]) << (limit - l);
    }
    // Each round takes one code off the limit and splits a shorter one, of l bits, into two of l +
    // 1: the number of codes stays, the sum drops by 1. Depths 3, 3, 2, 1 with a limit of 2 start
    // as one code of 1 bit and three of 2, sum 5 where 4 is full; one round leaves four codes of 2
    // bits, sum 4.
    while (kraft > (std::uint64_t{1} << limit)) {
        --perLength[static_cast<std::size_t>(limit)];
        for (int l = limit - 1; l > 0; --l) {
            if (perLength[static_cast<std::size_t>(l)] > 0) {
                --perLength[static_cast<std::size_t>(l)];
                perLength[static_cast<std::size_t>(l + 1)] += 2;
                break;
            }
        }
        --kraft;
    }
    // The rarest symbols take the longest codes.
    int leaf = 0;
    for (int l = limit; l >= 1; --l) {
        for (int k = 0; k < perLength[static_cast<std::size_t>(l)]; ++k) {
            lengths[leaves[static_cast<std::size_t>(leaf++)]] = static_cast<std::uint8_t>(l);
        }
    }
}

/// Canonical codes of the lengths, bit-reversed: deflate sends Huffman codes first bit first.
void Codes(const std::uint8_t* lengths, int count, std::uint16_t* codes) {
    std::array<int, 16> perLength{};
    for (int s = 0; s < count; ++s) {
        ++perLength[lengths[s]];
    }
    // Unused symbols take no code; counting them would shift the first code of every length.
    perLength[0] = 0;
    std::array<int, 16> next{};
    int code = 0;
    for (int l = 1; l < 16; ++l) {
        // The first code of length l follows the last of length l - 1, with a zero bit added.
        // Lengths 3, 3, 2, 1 give the symbols the binary codes 110, 111, 10 and 0, stored reversed
        // as 011, 111, 01 and 0.
        code = (code + perLength[static_cast<std::size_t>(l - 1)]) << 1;
        next[static_cast<std::size_t>(l)] = code;
    }
    for (int s = 0; s < count; ++s) {
        const int l = lengths[s];
        if (l == 0) {
            codes[s] = 0;
            continue;
        }
        int c = next[static_cast<std::size_t>(l)]++;
        int reversed = 0;
        for (int b = 0; b < l; ++b, c >>= 1) {
            reversed = (reversed << 1) | (c & 1);
        }
        codes[s] = static_cast<std::uint16_t>(reversed);
    }
}

/// A code length run of the header: symbol 0..18 and the value of its extra bits.
struct LengthRun {
    std::uint8_t symbol;
    std::uint8_t extra;
};

/// The code lengths of both codes as one sequence, with runs as deflate's repeat symbols.
std::vector<LengthRun> RunLengths(const std::vector<std::uint8_t>& all) {
    std::vector<LengthRun> runs;
    for (std::size_t i = 0; i < all.size();) {
        const std::uint8_t value = all[i];
        std::size_t run = 1;
        while (i + run < all.size() && all[i + run] == value) {
            ++run;
        }
        std::size_t left = run;
        if (value == 0) {
            // Symbol 18 repeats zero 11 to 138 times: 150 zeros become runs of 138 and 12, with
            // extra values 127 and 1.
            while (left >= 11) {
                const std::size_t n = std::min<std::size_t>(left, 138);
                runs.push_back({18, static_cast<std::uint8_t>(n - 11)});
                left -= n;
            }
            if (left >= 3) {
                runs.push_back({17, static_cast<std::uint8_t>(left - 3)});
                left = 0;
            }
        } else {
            // Symbol 16 repeats the length before it, so the value is sent once first. A run of
            // eight 5s is 5, then 16 for six more (extra value 3), then a plain 5 from the loop
            // below.
            runs.push_back({value, 0});
            --left;
            while (left >= 3) {
                const std::size_t n = std::min<std::size_t>(left, 6);
                runs.push_back({16, static_cast<std::uint8_t>(n - 3)});
                left -= n;
            }
        }
        for (; left > 0; --left) {
            runs.push_back({value, 0});
        }
        i += run;
    }
    return runs;
}

}  // namespace

void DeflateBlockWriter::Literal(std::uint8_t value) {
    mSymbols.push_back(value);
    ++mLiteralFrequency[value];
    if (mSymbols.size() >= kBlockSymbols) {
        FlushBlock();
    }
}

void DeflateBlockWriter::Match(int length, int distance) {
    // The packing leaves 8 bits for length - 3 and 15 for distance - 1, so both arguments must be
    // within deflate's ranges or the fields would run into each other.
    mSymbols.push_back(0x80000000u | static_cast<std::uint32_t>(length - 3) << 15 |
                       static_cast<std::uint32_t>(distance - 1));
    ++mLiteralFrequency[257 + LengthCode(length)];
    ++mDistanceFrequency[DistanceCode(distance)];
    if (mSymbols.size() >= kBlockSymbols) {
        FlushBlock();
    }
}

void DeflateBlockWriter::FlushBlock() {
    if (!mSymbols.empty()) {
        WriteBlock();
    }
    mSymbols.clear();
    // WriteBlock may have raised counts itself (the end of block, symbols added to fill a code),
    // so the tables are cleared whole.
    std::fill(std::begin(mLiteralFrequency), std::end(mLiteralFrequency), 0u);
    std::fill(std::begin(mDistanceFrequency), std::end(mDistanceFrequency), 0u);
}

void DeflateBlockWriter::Put(std::uint32_t bits, int count) {
    // Low bits go first, into the lowest unused bits of the last byte. With 3 bits free, a 5-bit
    // value puts its low 3 in bits 5..7 and the other 2 in bits 0..1 of a new byte. A count of 0
    // writes nothing, which codes without extra bits depend on.
    while (count > 0) {
        if (mFree == 0) {
            mBytes.push_back(0);
            mFree = 8;
        }
        const int take = std::min(count, mFree);
        mBytes.back() |= static_cast<std::uint8_t>((bits & ((1u << take) - 1)) << (8 - mFree));
        bits >>= take;
        count -= take;
        mFree -= take;
    }
}

void DeflateBlockWriter::WriteBlock() {
    // The end of block needs a code like the other symbols, but gathering does not count it.
    mLiteralFrequency[kEndOfBlock] = 1;
    std::uint8_t literalLengths[286];
    std::uint8_t distanceLengths[30];
    CodeLengths(mLiteralFrequency, 286, 15, literalLengths);
    CodeLengths(mDistanceFrequency, 30, 15, distanceLengths);
    int literalCount = 286;
    // Trailing unused lengths are left off the header, which has to give at least 257 literal
    // lengths, one distance length and four of the code-length alphabet: the floors of the three
    // trimming loops.
    while (literalCount > 257 && literalLengths[literalCount - 1] == 0) {
        --literalCount;
    }
    int distanceCount = 30;
    while (distanceCount > 1 && distanceLengths[distanceCount - 1] == 0) {
        --distanceCount;
    }
    std::vector<std::uint8_t> all(literalLengths, literalLengths + literalCount);
    all.insert(all.end(), distanceLengths, distanceLengths + distanceCount);
    const std::vector<LengthRun> runs = RunLengths(all);
    std::uint32_t runFrequency[19] = {};
    for (const LengthRun& r : runs) {
        ++runFrequency[r.symbol];
    }
    std::uint8_t runLengths[19];
    // At most 7 bits, since the header gives each of these lengths in 3.
    CodeLengths(runFrequency, 19, 7, runLengths);
    int orderCount = 19;
    while (orderCount > 4 && runLengths[kCodeLengthOrder[static_cast<std::size_t>(orderCount - 1)]] == 0) {
        --orderCount;
    }
    std::uint16_t literalCodes[286];
    std::uint16_t distanceCodes[30];
    std::uint16_t runCodes[19];
    Codes(literalLengths, 286, literalCodes);
    Codes(distanceLengths, 30, distanceCodes);
    Codes(runLengths, 19, runCodes);

    Put(0, 1);  // not final: the stream's end is FinishStream's
    Put(2, 2);  // dynamic Huffman codes
    Put(static_cast<std::uint32_t>(literalCount - 257), 5);
    Put(static_cast<std::uint32_t>(distanceCount - 1), 5);
    Put(static_cast<std::uint32_t>(orderCount - 4), 4);
    for (int i = 0; i < orderCount; ++i) {
        Put(runLengths[kCodeLengthOrder[static_cast<std::size_t>(i)]], 3);
    }
    for (const LengthRun& r : runs) {
        Put(runCodes[r.symbol], runLengths[r.symbol]);
        if (r.symbol == 16) {
            Put(r.extra, 2);
        } else if (r.symbol == 17) {
            Put(r.extra, 3);
        } else if (r.symbol == 18) {
            Put(r.extra, 7);
        }
    }
    for (const std::uint32_t s : mSymbols) {
        if ((s & 0x80000000u) == 0) {
            Put(literalCodes[s], literalLengths[s]);
            continue;
        }
        const int length = static_cast<int>((s >> 15) & 0xff) + 3;
        const int distance = static_cast<int>(s & 0x7fff) + 1;
        const int lc = LengthCode(length);
        Put(literalCodes[257 + lc], literalLengths[257 + lc]);
        // Extra bits are a plain number, low bit first, and are not reversed as the codes are.
        Put(static_cast<std::uint32_t>(length - kLengthBase[static_cast<std::size_t>(lc)]),
            kLengthExtra[static_cast<std::size_t>(lc)]);
        const int dc = DistanceCode(distance);
        Put(distanceCodes[dc], distanceLengths[dc]);
        Put(static_cast<std::uint32_t>(distance - kDistanceBase[static_cast<std::size_t>(dc)]),
            kDistanceExtra[static_cast<std::size_t>(dc)]);
    }
    Put(literalCodes[kEndOfBlock], literalLengths[kEndOfBlock]);
}

void DeflateBlockWriter::Append(const DeflateBlockWriter& other) {
    const std::size_t bits = other.BitCount();
    const std::size_t whole = bits / 8;
    // On a byte boundary the whole bytes can be copied; otherwise Put splits each across two
    // bytes.
    if (mFree == 0) {
        mBytes.insert(mBytes.end(), other.mBytes.begin(),
                      other.mBytes.begin() + static_cast<std::ptrdiff_t>(whole));
    } else {
        for (std::size_t i = 0; i < whole; ++i) {
            Put(other.mBytes[i], 8);
        }
    }
    // The last byte's used bits are its low ones; its unused high bits must stay behind, or the
    // next block would start late.
    if (bits % 8 != 0) {
        Put(other.mBytes[whole], static_cast<int>(bits % 8));
    }
}

void DeflateBlockWriter::FinishStream() {
    Put(1, 1);  // final
    Put(1, 2);  // fixed codes, in which the end of the block is seven zero bits
    Put(0, 7);
    // Bytes start as 0, so giving up the free bits pads with zeros.
    mFree = 0;
}

}  // namespace engine
