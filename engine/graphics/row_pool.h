#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {

/// Persistent worker threads that share the rows of one canvas draw. Starting threads per draw
/// costs far more than a small stamp, so the threads live for the program and sleep between jobs.
/// One job runs at a time; the calling thread works on it too.
class RowPool {
public:
    /// The pool canvas drawing uses. Its threads start at the first job that is big enough.
    static RowPool& Shared();

    RowPool();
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
        std::atomic<int> nextChunk{0};
        int chunkCount;
    };

    void Run(int begin, int end, int pixelsPerRow, Trampoline fn, const void* ctx);
    void StartThreads(int helpers);
    void WorkerLoop(int index);
    static void RunChunks(Job& job);

    std::atomic<int> mThreadCount;
    std::mutex mDispatch;  // one job at a time
    std::mutex mMutex;
    std::condition_variable mWake;
    std::condition_variable mIdle;
    std::vector<std::thread> mThreads;
    Job* mJob = nullptr;
    std::uint64_t mGeneration = 0;
    int mHelpers = 0;  // workers with a lower index join the current job
    int mBusy = 0;
    bool mStop = false;
};

}  // namespace engine
