/*
 * Decides whether draws may use the AVX2 loops and lends each thread scratch buffers that grow on
 * demand and are reused between draws.
 */
#include "engine/graphics/canvas_kernel.h"

#include <atomic>

namespace engine::canvas_kernel {
namespace {

std::atomic<bool> gWideAllowed{true};

bool CpuHasWideLanes() {
#if defined(OFFROAD_CANVAS_WIDE_LANES)
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
#else
    return false;
#endif
}

}  // namespace

bool WideLanes() {
    return gWideAllowed.load(std::memory_order_relaxed) && CpuHasWideLanes();
}

void AllowWideLanes(bool allow) {
    gWideAllowed.store(allow, std::memory_order_relaxed);
}

// A larger request may move the buffer, so a pointer from an earlier call on the same thread must
// not be used after the next one; old contents are not cleared.
float* RowScratch(std::size_t floats) {
    thread_local std::vector<float> scratch;
    if (scratch.size() < floats) {
        scratch.resize(floats);
    }
    return scratch.data();
}

float* StageScratch(std::size_t floats) {
    thread_local std::vector<float> scratch;
    if (scratch.size() < floats) {
        scratch.resize(floats);
    }
    return scratch.data();
}

std::int32_t* RowIndexScratch(std::size_t count) {
    thread_local std::vector<std::int32_t> scratch;
    if (scratch.size() < count) {
        scratch.resize(count);
    }
    return scratch.data();
}

}  // namespace engine::canvas_kernel
