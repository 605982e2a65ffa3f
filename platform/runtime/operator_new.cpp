// The driver library's allocation functions. Every operator new and delete in
// libkdxdisp goes to the platform's general heap, as the device's runtime
// does, so that allocations can be counted and made to fail. Linked into the
// shared library only; the static library used by unit tests keeps the
// standard allocator.
#include <cstdlib>
#include <new>

#include "platform_runtime.h"

void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return RuntimeHeapAlloc(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return RuntimeHeapAlloc(size); }

// The driver never relies on exceptions: a plain new that fails ends the
// process rather than return null to code that does not check.
void* operator new(std::size_t size) {
    void* p = RuntimeHeapAlloc(size);
    if (!p) std::abort();
    return p;
}
void* operator new[](std::size_t size) {
    void* p = RuntimeHeapAlloc(size);
    if (!p) std::abort();
    return p;
}

void operator delete(void* p) noexcept { RuntimeHeapFree(p); }
void operator delete[](void* p) noexcept { RuntimeHeapFree(p); }
void operator delete(void* p, std::size_t) noexcept { RuntimeHeapFree(p); }
void operator delete[](void* p, std::size_t) noexcept { RuntimeHeapFree(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { RuntimeHeapFree(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { RuntimeHeapFree(p); }
