#include "engine/graphics/row_pool.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <system_error>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif
#if defined(__linux__)
#include <sched.h>
#endif

#include "engine/log/log.h"

namespace engine {
namespace {

void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
    _mm_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

}  // namespace

RowPool& RowPool::Shared() {
    static RowPool pool;
    return pool;
}

int RowPool::UsableCores() {
#if defined(__linux__)
    // The machine's core count overstates what a process pinned with taskset or a container's
    // cpuset may use, and threads beyond that only take turns on the same cores.
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        return std::max(1, CPU_COUNT(&set));
    }
#endif
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

RowPool::RowPool(const RowPoolSettings& settings)
    : mThreadCount(std::clamp(settings.threads > 0 ? settings.threads : UsableCores(), 1, kMaxThreads)),
      mSpinMicroseconds(std::max(0, settings.spinMicroseconds)) {}

RowPool::~RowPool() {
    mStop = true;
    ++mGeneration;
    { std::lock_guard lock(mSleepMutex); }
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

    // A few chunks per thread even out threads that join late; each chunk stays big enough
    // that claiming it costs nothing next to drawing it.
    const int rows = end - begin;
    const std::int64_t pixels = static_cast<std::int64_t>(rows) * std::max(pixelsPerRow, 1);
    const int byPixels = static_cast<int>(std::max<std::int64_t>(1, pixels / (kMinParallelPixels / 2)));
    const int chunks = std::clamp(std::min((helpers + 1) * 4, byPixels), 1, rows);
    Job job{fn, ctx, begin, end, (rows + chunks - 1) / chunks, 0, helpers};
    job.chunkCount = (rows + job.chunkRows - 1) / job.chunkRows;

    mJob.store(&job);
    ++mGeneration;
    if (helpers > 0 && mSleepers.load() > 0) {
        { std::lock_guard lock(mSleepMutex); }
        mWake.notify_all();
    }
    RunChunks(job);
    mJob.store(nullptr);
    // Only chunks already under way remain: wait for them without sleeping.
    for (int polls = 0; mBusy.load() != 0; ++polls) {
        if (polls < 4096) {
            CpuRelax();
        } else {
            std::this_thread::yield();
        }
    }
}

void RowPool::WorkerLoop(int index) {
    using Clock = std::chrono::steady_clock;
    std::uint64_t seen = mGeneration.load();
    for (;;) {
        // Watch for the next job a little while, then sleep until one is announced.
        const auto spinUntil = Clock::now() + std::chrono::microseconds(mSpinMicroseconds);
        int polls = 0;
        // A worker that starts late may first look after the pool began to close: mStop is
        // part of every wait condition, not only the generation.
        while (!mStop && mGeneration.load() == seen) {
            CpuRelax();
            if ((++polls & 63) == 0 && Clock::now() >= spinUntil) {
                std::unique_lock lock(mSleepMutex);
                ++mSleepers;
                mWake.wait(lock, [&] { return mStop || mGeneration.load() != seen; });
                --mSleepers;
            }
        }
        if (mStop) {
            return;
        }
        seen = mGeneration.load();
        mBusy.fetch_add(1);
        Job* job = mJob.load();
        if (job != nullptr && index < job->helpers) {
            RunChunks(*job);
        }
        mBusy.fetch_sub(1);
    }
}

}  // namespace engine
