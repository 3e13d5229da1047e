/*
 * Checks that a row pool hands out each row once, can be destroyed right after use, and keeps its
 * thread count within limits. For splits the range [begin, end) into half-open blocks and passes
 * them to the given function, possibly on several threads, which is why the functions here add to
 * atomics. The totals are read straight after For, so the tests rely on For returning when the
 * rows are done.
 */
#include "engine/graphics/row_pool.h"

#include <atomic>
#include <vector>

#include <gtest/gtest.h>

#if defined(__linux__)
#include <sched.h>
#endif

namespace {

TEST(RowPool, EveryRowRunsExactlyOnce) {
    engine::RowPool pool;
    struct Case {
        int threads, begin, end, pixelsPerRow;
    };
    const std::vector<Case> cases = {{1, 0, 100, 1000},  {4, 0, 1000, 64}, {8, 5, 9, 100000},
                                     {3, 0, 1, 1 << 20}, {2, 10, 10, 500}, {8, 0, 4096, 4096}};
    for (const Case& c : cases) {
        pool.SetThreadCount(c.threads);
        // One counter more than the rows need, so a block that runs past the end shows up as a hit
        // at index end. For {2, 10, 10} there are 11 counters and all must stay 0.
        std::vector<std::atomic<int>> hits(static_cast<std::size_t>(c.end) + 1);
        pool.For(c.begin, c.end, c.pixelsPerRow, [&](int b, int e) {
            EXPECT_LE(c.begin, b);
            EXPECT_LE(e, c.end);
            for (int y = b; y < e; ++y) {
                ++hits[y];
            }
        });
        for (int y = 0; y <= c.end; ++y) {
            EXPECT_EQ(hits[y].load(), (y >= c.begin && y < c.end) ? 1 : 0) << "row " << y;
        }
    }
}

TEST(RowPool, ClosesWhileItsThreadsAreStillStarting) {
    // Threads that start only after the pool began to close must still see it close (a hang
    // here is the failure).
    for (int round = 0; round < 50; ++round) {
        engine::RowPool pool(engine::RowPoolSettings{engine::RowPool::kMaxThreads, round % 2 == 0 ? 0 : 50});
        std::atomic<int> rows{0};
        pool.For(0, 64, 1000, [&](int b, int e) { rows += e - b; });
        EXPECT_EQ(rows.load(), 64);
    }
}

TEST(RowPool, ThreadCountIsLimited) {
    engine::RowPool pool;
    pool.SetThreadCount(0);
    EXPECT_EQ(pool.ThreadCount(), 1);
    pool.SetThreadCount(1000);
    EXPECT_EQ(pool.ThreadCount(), engine::RowPool::kMaxThreads);
}

#if defined(__linux__)
TEST(RowPool, DefaultSizeFollowsTheAffinityMask) {
    // A run pinned to one core must not spread its rows over threads that take turns on it.
    cpu_set_t saved;
    ASSERT_EQ(sched_getaffinity(0, sizeof saved, &saved), 0);
    int first = 0;
    while (!CPU_ISSET(first, &saved)) {
        ++first;
    }
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    const int pinnedCores = engine::RowPool::UsableCores();
    const int pinnedThreads = engine::RowPool().ThreadCount();
    // The full mask goes back before the results are checked, so a failed check can't leave later
    // tests pinned to one core.
    ASSERT_EQ(sched_setaffinity(0, sizeof saved, &saved), 0);
    EXPECT_EQ(pinnedCores, 1);
    EXPECT_EQ(pinnedThreads, 1);
    EXPECT_EQ(engine::RowPool::UsableCores(), CPU_COUNT(&saved));
}
#endif

}  // namespace
