#pragma once

#include <cstddef>

namespace engine {

/// Zeroed memory for a canvas's texels, or null when the system refuses it. A large block is asked
/// for in huge pages where the system offers them: a level's ground canvas is tens of megabytes,
/// and bringing it in and giving it back a small page at a time was a large share of a level's
/// load and unload.
void* AllocateCanvasMemory(std::size_t bytes);

/// Gives back memory from AllocateCanvasMemory of that size.
void FreeCanvasMemory(void* memory, std::size_t bytes);

}  // namespace engine
