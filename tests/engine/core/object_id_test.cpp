#include <gtest/gtest.h>

#include <set>

#include "engine/core/object.h"

using engine::ObjectId;
using engine::ObjectIdHash;

// Ids that differ in one half only must not hash alike, on 64-bit and 32-bit size_t alike (a
// hash that shifts a narrow size_t out of range drops the index).
TEST(ObjectIdHash, IndexAndGenerationBothReachTheHash) {
    const ObjectId ids[] = {{0, 1}, {1, 1}, {2, 1}, {1, 2}, {1, 3}, {0xffffffffu, 1}, {7, 0xffffffffu}};
    std::set<size_t> hashes;
    for (ObjectId id : ids)
        hashes.insert(ObjectIdHash{}(id));
    EXPECT_EQ(hashes.size(), std::size(ids));
}
