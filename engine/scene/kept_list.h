#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

class GameObject;

/// Engine side: a list a scene keeps of what its objects hold (live behaviours, the components of
/// one type), in object creation order, that a structure change mends for the objects it touched
/// instead of gathering the whole scene again. Every entry carries the creation number of its
/// object, so an object's entries are found by a binary search and replaced without reading the
/// entries themselves (an entry's component may already be freed when its object is mended).
template <class Item>
class KeptList {
public:
    /// Gathers the entries one object gives the list now, in its component order.
    using Gather = void (*)(const GameObject& object, std::vector<Item*>& out);

    explicit KeptList(Gather gather = nullptr) : mGather(gather) {}

    const std::vector<Item*>& Items() const { return mItems; }
    /// Grows whenever an object that had or has entries here was mended or the list was regathered:
    /// a cache built from the list (in any order of its own) is current while this has not moved.
    std::uint64_t Version() const { return mVersion; }
    bool Built() const { return mBuilt; }

    /// Empties the list for a full gathering: call Append for every object in creation order.
    void StartRebuild() {
        mOrders.clear();
        mItems.clear();
        mBuilt = true;
        ++mVersion;
    }
    /// Adds an object's entries at the end (its number must be above every number in the list).
    void Append(std::uint64_t order, const GameObject& object) {
        mScratch.clear();
        mGather(object, mScratch);
        for (Item* item : mScratch) {
            mOrders.push_back(order);
            mItems.push_back(item);
        }
    }
    /// Replaces an object's entries with what it gives now; `gives` false: it gives nothing (gone,
    /// inactive, a template).
    void Mend(std::uint64_t order, const GameObject& object, bool gives) {
        const auto low = std::lower_bound(mOrders.begin(), mOrders.end(), order);
        const auto high = std::upper_bound(low, mOrders.end(), order);
        const auto at = static_cast<std::size_t>(low - mOrders.begin());
        const auto had = static_cast<std::size_t>(high - low);
        mScratch.clear();
        if (gives)
            mGather(object, mScratch);
        if (had == 0 && mScratch.empty())
            return;
        ++mVersion;
        if (had != mScratch.size()) {
            mOrders.erase(low, high);
            mItems.erase(mItems.begin() + static_cast<std::ptrdiff_t>(at),
                         mItems.begin() + static_cast<std::ptrdiff_t>(at + had));
            mOrders.insert(mOrders.begin() + static_cast<std::ptrdiff_t>(at), mScratch.size(), order);
            mItems.insert(mItems.begin() + static_cast<std::ptrdiff_t>(at), mScratch.begin(), mScratch.end());
        } else {
            std::copy(mScratch.begin(), mScratch.end(), mItems.begin() + static_cast<std::ptrdiff_t>(at));
        }
    }
    /// Forgets every entry (the scene unloads); the next use gathers again.
    void Clear() {
        mOrders.clear();
        mItems.clear();
        mBuilt = false;
        ++mVersion;
    }

private:
    Gather mGather;
    std::vector<std::uint64_t> mOrders;
    std::vector<Item*> mItems;
    std::vector<Item*> mScratch;
    std::uint64_t mVersion = 0;
    bool mBuilt = false;
};

}  // namespace engine
