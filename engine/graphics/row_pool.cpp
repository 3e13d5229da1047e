#include "engine/graphics/row_pool.h"

#include <algorithm>
#include <system_error>

#include "engine/log/log.h"

namespace engine {

RowPool& RowPool::Shared() {
    static RowPool pool;
    return pool;
}

RowPool::RowPool()
    : mThreadCount(std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, kMaxThreads)) {}

RowPool::~RowPool() {
    {
        std::lock_guard lock(mMutex);
        mStop = true;
    }
    mWake.notify_all();
    for (auto& t : mThreads) {
        t.join();
    }
}

void RowPool::SetThreadCount(int count) {
    mThreadCount = std::clamp(count, 1, kMaxThreads);
}

void RowPool::StartThreads(int helpers) {
    while (static_cast<int>(mThreads.size()) < helpers) {
        try {
            const int index = static_cast<int>(mThreads.size());
            mThreads.emplace_back([this, index] { WorkerLoop(index); });
        } catch (const std::system_error& e) {
            // Fewer helpers only make the draw slower; the caller still does every row.
            Log::Warning(std::string("RowPool: cannot start a worker thread: ") + e.what());
            mThreadCount = static_cast<int>(mThreads.size()) + 1;
            return;
        }
    }
}

void RowPool::RunChunks(Job& job) {
    for (;;) {
        const int chunk = job.nextChunk.fetch_add(1, std::memory_order_relaxed);
        if (chunk >= job.chunkCount) {
            return;
        }
        const int b = job.begin + chunk * job.chunkRows;
        job.fn(job.ctx, b, std::min(job.end, b + job.chunkRows));
    }
}

void RowPool::Run(int begin, int end, int pixelsPerRow, Trampoline fn, const void* ctx) {
    std::lock_guard dispatch(mDispatch);
    const int threads = ThreadCount();
    StartThreads(threads - 1);
    const int helpers = std::min(threads - 1, static_cast<int>(mThreads.size()));

    // A few chunks per thread evens out threads that wake late; each chunk stays big enough
    // that claiming it costs nothing next to drawing it.
    const int rows = end - begin;
    const std::int64_t pixels = static_cast<std::int64_t>(rows) * std::max(pixelsPerRow, 1);
    const int byPixels = static_cast<int>(std::max<std::int64_t>(1, pixels / (kMinParallelPixels / 2)));
    const int chunks = std::clamp(std::min((helpers + 1) * 4, byPixels), 1, rows);
    Job job{fn, ctx, begin, end, (rows + chunks - 1) / chunks, {}, 0};
    job.chunkCount = (rows + job.chunkRows - 1) / job.chunkRows;

    {
        std::lock_guard lock(mMutex);
        mJob = &job;
        mHelpers = helpers;
        ++mGeneration;
    }
    if (helpers > 0) {
        mWake.notify_all();
    }
    RunChunks(job);
    std::unique_lock lock(mMutex);
    mJob = nullptr;  // a worker that wakes from now on finds nothing to join
    mIdle.wait(lock, [this] { return mBusy == 0; });
}

void RowPool::WorkerLoop(int index) {
    std::uint64_t seen = 0;
    std::unique_lock lock(mMutex);
    for (;;) {
        mWake.wait(lock,
                   [&] { return mStop || (mJob != nullptr && mGeneration != seen && index < mHelpers); });
        if (mStop) {
            return;
        }
        seen = mGeneration;
        Job* job = mJob;
        ++mBusy;
        lock.unlock();
        RunChunks(*job);
        lock.lock();
        if (--mBusy == 0) {
            mIdle.notify_all();
        }
    }
}

}  // namespace engine
