#pragma once

#include <cstdint>
#include <vector>

namespace game {

/// A set of vertex indices in [0, size) with O(1) insert and membership, kept as a list so that
/// walking it costs its own size, not the universe's.
class IndexSet {
public:
    /// Empties the set and sets the universe size.
    void Reset(int size) {
        mItems.clear();
        mMember.assign(size, 0);
    }
    void Insert(int index) {
        if (!mMember[index]) {
            mMember[index] = 1;
            mItems.push_back(index);
        }
    }
    bool Contains(int index) const { return mMember[index] != 0; }
    const std::vector<int>& Items() const { return mItems; }
    bool Empty() const { return mItems.empty(); }
    void Clear() {
        for (int index : mItems) {
            mMember[index] = 0;
        }
        mItems.clear();
    }
    /// Calls keep(index) for every member; members for which it returns false leave the set.
    /// keep must not insert into this set.
    template <typename Keep>
    void Filter(Keep keep) {
        std::size_t kept = 0;
        for (std::size_t k = 0; k < mItems.size(); ++k) {
            const int index = mItems[k];
            if (keep(index)) {
                mItems[kept++] = index;
            } else {
                mMember[index] = 0;
            }
        }
        mItems.resize(kept);
    }

private:
    std::vector<int> mItems;
    std::vector<std::uint8_t> mMember;
};

}  // namespace game
