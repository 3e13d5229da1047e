#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace game {

/// A set of vertex indices in [0, size) with O(1) insert and membership, kept as a list so that
/// walking it costs its own size, not the universe's. Storage for the whole universe is taken
/// once at Reset, so inserting never allocates.
class IndexSet {
public:
    /// Empties the set and sets the universe size.
    void Reset(int size) {
        mItems.assign(size, 0);
        mMember.assign(size, 0);
        mCount = 0;
    }
    void Insert(int index) {
        if (!mMember[index]) {
            mMember[index] = 1;
            mItems[mCount++] = index;
        }
    }
    bool Contains(int index) const { return mMember[index] != 0; }
    std::span<const int> Items() const { return {mItems.data(), mCount}; }
    bool Empty() const { return mCount == 0; }
    void Clear() {
        for (std::size_t k = 0; k < mCount; ++k) {
            mMember[mItems[k]] = 0;
        }
        mCount = 0;
    }
    /// Calls keep(index) for every member; members for which it returns false leave the set.
    /// keep must not insert into this set.
    template <typename Keep>
    void Filter(Keep keep) {
        std::size_t kept = 0;
        for (std::size_t k = 0; k < mCount; ++k) {
            const int index = mItems[k];
            if (keep(index)) {
                mItems[kept++] = index;
            } else {
                mMember[index] = 0;
            }
        }
        mCount = kept;
    }

private:
    std::vector<int> mItems;
    std::vector<std::uint8_t> mMember;
    std::size_t mCount = 0;
};

}  // namespace game
