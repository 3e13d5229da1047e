/*
 * Drives three index sets and three plain std::set references through the same 300 rounds of
 * operations and compares all of them after each round. The round number picks the operation and
 * the set, while a generator with a fixed seed picks the indices, so a failure repeats exactly.
 * The joint walk changes all three sets at once, so its expected masks and next members come from
 * the references.
 */
#include "game/ground/index_set.h"

#include <array>
#include <random>
#include <set>
#include <vector>

#include <gtest/gtest.h>

namespace {

using game::IndexSet;

// Reads the set through Filter with a test that keeps every member, so nothing is removed and the
// result has the order in which Filter visits.
std::vector<int> Members(IndexSet& set) {
    std::vector<int> members;
    set.Filter([&](int v) {
        members.push_back(v);
        return true;
    });
    return members;
}

void ExpectSame(IndexSet& set, const std::set<int>& reference, int universe) {
    // A std::set iterates in ascending order, so this also demands that Filter visits in ascending
    // order, each member once.
    EXPECT_EQ(Members(set), std::vector<int>(reference.begin(), reference.end()));
    EXPECT_EQ(set.Size(), reference.size());
    EXPECT_EQ(set.Empty(), reference.empty());
    for (int v = 0; v < universe; ++v) {
        ASSERT_EQ(set.Contains(v), reference.count(v) == 1) << v;
    }
}

// Random inserts, filters, joint walks and clears against std::set, on universes that end inside
// a word and on a word's edge: members leave and come back far below and above the walked range.
TEST(IndexSet, InsertsFiltersAndJointWalksMatchAPlainSet) {
    for (const int universe : {1, 64, 200}) {
        SCOPED_TRACE(universe);
        std::mt19937 rng(static_cast<unsigned>(universe));
        std::uniform_int_distribution<int> pick(0, universe - 1);
        std::array<IndexSet, 3> sets;
        std::array<std::set<int>, 3> reference;
        for (IndexSet& set : sets) {
            set.Reset(universe);
        }
        for (int round = 0; round < 300; ++round) {
            // 5 and 3 share no factor, so 15 rounds in a row bring each operation to each set:
            // round 7 filters set 1.
            const int op = round % 5;
            IndexSet& set = sets[round % 3];
            std::set<int>& plain = reference[round % 3];
            if (op <= 1) {
                for (int k = 0; k < 1 + round % 7; ++k) {
                    const int v = pick(rng);
                    set.Insert(v);
                    plain.insert(v);
                }
            } else if (op == 2) {
                const int keepOdd = round % 2;
                set.Filter([&](int v) { return v % 2 == keepOdd; });
                std::erase_if(plain, [&](int v) { return v % 2 != keepOdd; });
            } else if (op == 3) {
                // Each index moves to the sets its bits name next: leaves, stays and joins at once.
                const unsigned salt = static_cast<unsigned>(rng());
                std::vector<int> visited;
                std::array<std::set<int>, 3> next;
                IndexSet::WalkTogether(std::array<IndexSet*, 3>{&sets[0], &sets[1], &sets[2]},
                                       [&](int v, unsigned in) {
                                           visited.push_back(v);
                                           // The references change only after the walk, so the
                                           // mask must show the memberships from before it.
                                           unsigned expected = 0;
                                           for (int k = 0; k < 3; ++k) {
                                               expected |= static_cast<unsigned>(reference[k].count(v)) << k;
                                           }
                                           EXPECT_EQ(in, expected) << v;
                                           // Each set bit of the shifted salt flips one
                                           // membership: in 001 with low salt bits 011 gives 010,
                                           // so v leaves set 0 and joins set 1. A result of 0
                                           // drops v from all three.
                                           const unsigned out = (in ^ (salt >> (v % 8))) & 7u;
                                           for (int k = 0; k < 3; ++k) {
                                               if ((out >> k) & 1u) {
                                                   next[k].insert(v);
                                               }
                                           }
                                           return out;
                                       });
                std::set<int> any;
                for (const std::set<int>& plainSet : reference) {
                    any.insert(plainSet.begin(), plainSet.end());
                }
                EXPECT_EQ(visited, std::vector<int>(any.begin(), any.end())) << "each member once, ascending";
                reference = next;
            } else if (round % 20 == 4) {
                // Reached in rounds 4, 24, 44 and so on; the other rounds with operation 4 change
                // nothing and only compare.
                set.Clear();
                plain.clear();
            }
            for (int k = 0; k < 3; ++k) {
                ExpectSame(sets[k], reference[k], universe);
            }
        }
    }
}

}  // namespace
