#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {

/// Settings of a RowPool.
struct RowPoolSettings {
    /// Threads taking part in a job, the caller included; 0 = the cores this process may run on
    /// (its affinity mask, so a run pinned to one core uses one thread), at most kMaxThreads.
    int threads = 0;
    /// How long a worker keeps watching for the next job before it sleeps. Draws come in bursts
    /// (every layer of every emitter in one frame), and waking a sleeping thread costs tens of
    /// microseconds, about as much as a whole stamp.
    int spinMicroseconds = 50;
};

/// Persistent worker threads that share the rows of one canvas draw. Starting threads per draw
/// costs far more than a small stamp, so the threads live for the program and sleep between jobs.
/// One job runs at a time; the calling thread works on it too.
class RowPool {
public:
    /// The pool canvas drawing uses. Its threads start at the first job that is big enough.
    static RowPool& Shared();

    explicit RowPool(const RowPoolSettings& settings = {});
    ~RowPool();
    RowPool(const RowPool&) = delete;
    RowPool& operator=(const RowPool&) = delete;

    /// Threads taking part in a job, the caller included.
    int ThreadCount() const { return mThreadCount.load(); }
    /// 1 runs everything on the caller; values are limited to 1..kMaxThreads.
    void SetThreadCount(int count);

    /// Below this many pixels a job runs on the caller alone (waking threads would cost more).
    static constexpr int kMinParallelPixels = 64 * 64;
    static constexpr int kMaxThreads = 8;
    /// Cores the process may run on: its affinity mask where the system has one, else the
    /// hardware's count; at least 1.
    static int UsableCores();

    /// Calls body(rowBegin, rowEnd) over disjoint row ranges covering [begin, end) and returns
    /// when all are done. `pixelsPerRow` sizes the work so small jobs stay on the caller.
    template <class Body>
    void For(int begin, int end, int pixelsPerRow, const Body& body) {
        if (end <= begin) {
            return;
        }
        const std::int64_t pixels = static_cast<std::int64_t>(end - begin) * pixelsPerRow;
        if (ThreadCount() <= 1 || end - begin < 2 || pixels < kMinParallelPixels) {
            body(begin, end);
            return;
        }
        Run(
            begin, end, pixelsPerRow,
            [](const void* ctx, int b, int e) { (*static_cast<const Body*>(ctx))(b, e); }, &body);
    }

private:
    using Trampoline = void (*)(const void*, int, int);
    struct Job {
        Trampoline fn;
        const void* ctx;
        int begin;
        int end;
        int chunkRows;
        int chunkCount;
        int helpers;  // workers with a lower index join
        std::atomic<int> nextChunk{0};
    };

    void Run(int begin, int end, int pixelsPerRow, Trampoline fn, const void* ctx);
    void StartThreads(int helpers);
    void WorkerLoop(int index);
    static void RunChunks(Job& job);

    std::atomic<int> mThreadCount;
    const int mSpinMicroseconds;
    std::mutex mDispatch;  // one job at a time; guards mThreads
    std::vector<std::thread> mThreads;
    // Hand-over without a lock: a worker counts itself busy before it looks at mJob, the caller
    // clears mJob before it waits for the busy count to reach 0, so no worker can join a job
    // that the caller has already left.
    std::atomic<Job*> mJob{nullptr};
    std::atomic<std::uint64_t> mGeneration{0};
    std::atomic<int> mBusy{0};
    std::atomic<bool> mStop{false};
    // Sleeping: a worker counts itself a sleeper before it checks the generation a last time,
    // the caller bumps the generation before it looks for sleepers, so no wake-up is lost.
    std::mutex mSleepMutex;
    std::condition_variable mWake;
    std::atomic<int> mSleepers{0};
};

}  // namespace engine
