#include "engine/graphics/canvas_memory.h"

#include <cstdint>
#include <cstdlib>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <sys/mman.h>
#define OFFROAD_HUGE_CANVAS_PAGES 1
#endif

namespace engine {
namespace {

#if OFFROAD_HUGE_CANVAS_PAGES
// The size and alignment of a huge page on the processors the game runs on; smaller blocks stay
// with the allocator.
constexpr std::size_t kHugePage = std::size_t{2} << 20;

std::size_t MappedBytes(std::size_t bytes) {
    return (bytes + kHugePage - 1) / kHugePage * kHugePage;
}
#endif

}  // namespace

void* AllocateCanvasMemory(std::size_t bytes) {
#if OFFROAD_HUGE_CANVAS_PAGES
    if (bytes >= kHugePage) {
        // Over-asked by one huge page, so that an aligned run of whole huge pages lies inside;
        // the ends around it go back at once. Fresh anonymous pages read as zero.
        const std::size_t mapped = MappedBytes(bytes);
        void* raw =
            mmap(nullptr, mapped + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (raw == MAP_FAILED) {
            return nullptr;
        }
        const auto start = reinterpret_cast<std::uintptr_t>(raw);
        const std::uintptr_t aligned = (start + kHugePage - 1) / kHugePage * kHugePage;
        if (aligned > start) {
            munmap(raw, aligned - start);
        }
        const std::uintptr_t end = start + mapped + kHugePage;
        if (end > aligned + mapped) {
            munmap(reinterpret_cast<void*>(aligned + mapped), end - (aligned + mapped));
        }
        // Only advice: where the system has no huge pages, small ones serve as before.
        (void)madvise(reinterpret_cast<void*>(aligned), mapped, MADV_HUGEPAGE);
        return reinterpret_cast<void*>(aligned);
    }
#endif
    return std::calloc(bytes, 1);
}

void FreeCanvasMemory(void* memory, std::size_t bytes) {
    if (memory == nullptr) {
        return;
    }
#if OFFROAD_HUGE_CANVAS_PAGES
    if (bytes >= kHugePage) {
        munmap(memory, MappedBytes(bytes));
        return;
    }
#endif
    std::free(memory);
}

}  // namespace engine
