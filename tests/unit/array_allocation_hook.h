// Replaces the global array allocation functions of one test executable so
// that a test can watch the frees of one block and make array allocations
// fail. Include from exactly one source file of an executable.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>

namespace array_hook {
inline const void* watched = nullptr;  // block whose frees are counted
inline int watchedFrees = 0;
inline int allocations = 0;     // array allocations since the last Reset
inline int failAllocation = 0;  // 1-based number of the array allocation that fails; 0: none

inline void Reset() {
    watched = nullptr;
    watchedFrees = 0;
    allocations = 0;
    failAllocation = 0;
}

inline void* Allocate(std::size_t bytes) {
    ++allocations;
    if (failAllocation != 0 && allocations == failAllocation) return nullptr;
    return std::malloc(bytes ? bytes : 1);
}

inline void Free(void* block) {
    if (block && block == watched) ++watchedFrees;
    std::free(block);
}
}  // namespace array_hook

void* operator new[](std::size_t bytes, const std::nothrow_t&) noexcept { return array_hook::Allocate(bytes); }
void* operator new[](std::size_t bytes) {
    void* block = array_hook::Allocate(bytes);
    if (!block) std::abort();
    return block;
}
void operator delete[](void* block) noexcept { array_hook::Free(block); }
void operator delete[](void* block, std::size_t) noexcept { array_hook::Free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { array_hook::Free(block); }
