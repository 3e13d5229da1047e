#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace game {

/// A set of vertex indices in [0, size) with O(1) insert and membership, kept as one bit per
/// index. Walks visit the members in ascending order, so the per-vertex arrays they index are read
/// front to back whatever order the members came in; a walk reads only the words between the
/// lowest and highest member ever inserted since the set last emptied that part. Storage for the
/// whole universe is taken once at Reset, so inserting never allocates.
class IndexSet {
public:
    /// Empties the set and sets the universe size.
    void Reset(int size) {
        mWords.assign((static_cast<std::size_t>(size) + 63) / 64, 0);
        mCount = 0;
        mLow = mWords.size();
        mHigh = 0;
    }
    void Insert(int index) {
        const std::size_t word = static_cast<std::size_t>(index) >> 6;
        const std::uint64_t bit = std::uint64_t{1} << (index & 63);
        if (!(mWords[word] & bit)) {
            mWords[word] |= bit;
            ++mCount;
            mLow = std::min(mLow, word);
            mHigh = std::max(mHigh, word + 1);
        }
    }
    bool Contains(int index) const {
        return (mWords[static_cast<std::size_t>(index) >> 6] >> (index & 63)) & 1u;
    }
    std::size_t Size() const { return mCount; }
    bool Empty() const { return mCount == 0; }
    void Clear() {
        for (std::size_t w = mLow; w < mHigh; ++w) {
            mWords[w] = 0;
        }
        mCount = 0;
        mLow = mWords.size();
        mHigh = 0;
    }
    /// Calls keep(index) for every member, in ascending order; members for which it returns false
    /// leave the set. keep must not insert into this set.
    template <typename Keep>
    void Filter(Keep keep) {
        std::size_t low = mWords.size();
        std::size_t high = 0;
        for (std::size_t w = mLow; w < mHigh; ++w) {
            std::uint64_t bits = mWords[w];
            if (bits == 0) {
                continue;
            }
            std::uint64_t kept = bits;
            const int base = static_cast<int>(w * 64);
            while (bits != 0) {
                const int b = std::countr_zero(bits);
                bits &= bits - 1;
                if (!keep(base + b)) {
                    kept &= ~(std::uint64_t{1} << b);
                    --mCount;  // counted here: a population count is a library call on plain x86-64
                }
            }
            mWords[w] = kept;
            if (kept != 0) {
                low = std::min(low, w);
                high = w + 1;
            }
        }
        mLow = low;
        mHigh = high;
    }

    /// Walks the members of any of `sets` (same universe size) together, in ascending order:
    /// visit(index, in) is told which sets hold the index (bit k for sets[k]) and returns which
    /// shall hold it afterwards, so that several steps over the same vertices read each vertex
    /// once. visit must not change any of the sets otherwise.
    template <std::size_t N, typename Visit>
    static void WalkTogether(const std::array<IndexSet*, N>& sets, Visit visit) {
        std::size_t from = sets[0]->mWords.size();
        std::size_t to = 0;
        for (IndexSet* set : sets) {
            from = std::min(from, set->mLow);
            to = std::max(to, set->mHigh);
            set->mLow = set->mWords.size();
            set->mHigh = 0;
        }
        for (std::size_t w = from; w < to; ++w) {
            std::array<std::uint64_t, N> words;
            std::uint64_t any = 0;
            for (std::size_t k = 0; k < N; ++k) {
                words[k] = sets[k]->mWords[w];
                any |= words[k];
            }
            if (any == 0) {
                continue;
            }
            std::array<std::uint64_t, N> changed{};
            const int base = static_cast<int>(w * 64);
            for (std::uint64_t bits = any; bits != 0; bits &= bits - 1) {
                const int b = std::countr_zero(bits);
                unsigned in = 0;
                for (std::size_t k = 0; k < N; ++k) {
                    in |= static_cast<unsigned>((words[k] >> b) & 1u) << k;
                }
                const unsigned out = visit(base + b, in);
                if (out != in) {
                    for (std::size_t k = 0; k < N; ++k) {
                        if (((in ^ out) >> k) & 1u) {
                            changed[k] |= std::uint64_t{1} << b;
                            if ((out >> k) & 1u) {
                                ++sets[k]->mCount;
                            } else {
                                --sets[k]->mCount;
                            }
                        }
                    }
                }
            }
            for (std::size_t k = 0; k < N; ++k) {
                IndexSet& set = *sets[k];
                const std::uint64_t now = words[k] ^ changed[k];
                set.mWords[w] = now;
                if (now != 0) {
                    set.mLow = std::min(set.mLow, w);
                    set.mHigh = w + 1;
                }
            }
        }
    }

private:
    std::vector<std::uint64_t> mWords;
    std::size_t mCount = 0;
    std::size_t mLow = 0;   // no member below word mLow
    std::size_t mHigh = 0;  // nor at or above word mHigh
};

}  // namespace game
