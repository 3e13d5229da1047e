#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace engine {

/// Changes of a resource as versions: the resource notes each change with the region it touched
/// and the version the change gave it; a consumer keeps the version it last brought itself up to
/// and asks what changed since. Nobody clears the log, so any number of consumers (the renderer, a
/// second view, an exporter) see the same changes.
///
/// Changes noted while nobody asks are joined into one record, so the log holds one record per
/// read, not one per change: a consumer that reads every frame is told exactly what changed since
/// its last read however many changes a frame makes. At most kRecords records are kept; when one
/// more comes, the two oldest are joined, so a consumer that lags behind many reads of others gets
/// a region larger than what changed, never a smaller one.
///
/// Region needs Empty() and a free Join(a, b) giving a region that covers both.
template <class Region>
class ChangeLog {
public:
    static constexpr std::size_t kRecords = 8;

    /// Records a change that brought the resource to `version` (greater than any noted before).
    void Note(std::uint64_t version, const Region& region) {
        if (mCount > 0 && mRecords[mCount - 1].version > mAsked) {
            Record& last = mRecords[mCount - 1];
            last.region = Join(last.region, region);
            last.version = version;
            return;
        }
        if (mCount == kRecords) {
            mRecords[1].region = Join(mRecords[0].region, mRecords[1].region);
            for (std::size_t i = 1; i < mCount; ++i) {
                mRecords[i - 1] = mRecords[i];
            }
            --mCount;
        }
        mRecords[mCount++] = Record{version, region};
    }
    /// What the changes after version `seen` touched together (empty when none was noted), asked
    /// when the resource is at version `current`: the consumer has then seen everything up to it,
    /// and what comes next starts a new record.
    Region Since(std::uint64_t seen, std::uint64_t current) const {
        Region joined{};
        for (std::size_t i = mCount; i > 0 && mRecords[i - 1].version > seen; --i) {
            joined = Join(joined, mRecords[i - 1].region);
        }
        if (current > mAsked) {
            mAsked = current;
        }
        return joined;
    }

private:
    struct Record {
        std::uint64_t version = 0;
        Region region{};
    };
    std::array<Record, kRecords> mRecords{};
    std::size_t mCount = 0;
    // The newest version a consumer has asked past: records up to it are kept apart.
    mutable std::uint64_t mAsked = 0;
};

}  // namespace engine
