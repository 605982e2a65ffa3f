// LocalAlloc, LocalReAlloc and LocalFree. Every block is a pointer (fixed and
// moveable blocks alike) and is tracked with its size, so that reallocation
// copies the right number of bytes and a bad or repeated free is recognised.
#include <cstdlib>
#include <cstring>
#include <map>

#include "fill_pattern.h"
#include "misuse.h"
#include "platform_control.h"
#include "platform_services.h"
#include "service_calls.h"

using namespace kdxplatform::detail;

namespace {

struct LocalBlock {
    size_t size;      // bytes the caller asked for last
    size_t capacity;  // bytes the block can hold without moving
};

// Never destroyed: services may be called from static destructors.
std::map<void*, LocalBlock>& Blocks() {
    static auto* blocks = new std::map<void*, LocalBlock>;
    return *blocks;
}

constexpr UINT knownFlags = LMEM_MOVEABLE | LMEM_ZEROINIT;

// Fills the bytes a block gained: zeros with LMEM_ZEROINIT, the fill
// pattern otherwise.
void FillGrowth(void* block, size_t from, size_t to, UINT flags) {
    if (to > from)
        std::memset(static_cast<uint8_t*>(block) + from, (flags & LMEM_ZEROINIT) ? 0 : uninitializedFill, to - from);
}

}  // namespace

KDX_PLATFORM_API HLOCAL LocalAlloc(UINT flags, UINT bytes) {
    if (EnterService(Service::LocalAlloc)) return nullptr;
    if (flags & ~knownFlags) {
        ReportMisuse("LocalAlloc", "unknown flags");
        return nullptr;
    }
    void* block = std::malloc(bytes ? bytes : 1);
    if (!block) return nullptr;
    FillGrowth(block, 0, bytes, flags);
    Blocks().emplace(block, LocalBlock{bytes, bytes});
    return block;
}

// With LMEM_MOVEABLE the block always moves to a new address, so that a
// caller holding on to the old address is caught (under AddressSanitizer).
// Without it the block stays where it is, and the call fails when the block
// cannot hold the new size there.
KDX_PLATFORM_API HLOCAL LocalReAlloc(HLOCAL memory, UINT bytes, UINT flags) {
    if (EnterService(Service::LocalReAlloc)) return nullptr;
    auto& blocks = Blocks();
    auto it = blocks.find(memory);
    if (it == blocks.end()) {
        ReportMisuse("LocalReAlloc", "block " + PointerText(memory) + " is not allocated");
        return nullptr;
    }
    if (flags & ~knownFlags) {
        ReportMisuse("LocalReAlloc", "unknown flags");
        return nullptr;
    }
    LocalBlock& old = it->second;
    if (!(flags & LMEM_MOVEABLE)) {
        if (bytes > old.capacity) return nullptr;
        FillGrowth(memory, old.size, bytes, flags);
        old.size = bytes;
        return memory;
    }
    void* moved = std::malloc(bytes ? bytes : 1);
    if (!moved) return nullptr;
    const size_t kept = old.size < bytes ? old.size : bytes;
    if (kept) std::memcpy(moved, memory, kept);
    FillGrowth(moved, kept, bytes, flags);
    std::free(memory);
    blocks.erase(it);
    blocks.emplace(moved, LocalBlock{bytes, bytes});
    return moved;
}

// Null on success (and for null); the block itself when it is not one of the
// heap's blocks.
KDX_PLATFORM_API HLOCAL LocalFree(HLOCAL memory) {
    EnterService(Service::LocalFree);
    if (!memory) return nullptr;
    auto it = Blocks().find(memory);
    if (it == Blocks().end()) {
        ReportMisuse("LocalFree", "block " + PointerText(memory) + " is not allocated (freed twice?)");
        return memory;
    }
    std::free(memory);
    Blocks().erase(it);
    return nullptr;
}

namespace kdxplatform {

size_t LiveLocalHeapAllocations() { return Blocks().size(); }

}  // namespace kdxplatform
