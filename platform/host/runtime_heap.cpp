// The driver's general heap (its operator new and delete): malloc and free
// underneath, so AddressSanitizer watches every block, with each live block
// tracked so that allocations can be counted and a bad free is recognised.
#include <cstdlib>
#include <cstring>
#include <unordered_set>

#include "fill_pattern.h"
#include "misuse.h"
#include "platform_control.h"
#include "platform_runtime.h"
#include "service_calls.h"

using namespace kdxplatform::detail;

namespace {

// Never destroyed: the driver's static destructors free after this
// library's own statics are gone.
std::unordered_set<void*>& Blocks() {
    static auto* blocks = new std::unordered_set<void*>;
    return *blocks;
}

}  // namespace

// Fresh blocks hold the fill pattern, not zeros.
KDX_PLATFORM_API void* RuntimeHeapAlloc(size_t bytes) {
    if (EnterService(Service::RuntimeHeapAlloc)) return nullptr;
    void* block = std::malloc(bytes ? bytes : 1);
    if (!block) return nullptr;
    std::memset(block, uninitializedFill, bytes);
    Blocks().insert(block);
    return block;
}

KDX_PLATFORM_API void RuntimeHeapFree(void* memory) {
    EnterService(Service::RuntimeHeapFree);
    if (!memory) return;
    if (Blocks().erase(memory) == 0) {
        ReportMisuse("RuntimeHeapFree", "block " + PointerText(memory) + " is not allocated (freed twice?)");
        return;
    }
    std::free(memory);
}

namespace kdxplatform {

size_t LiveRuntimeHeapAllocations() { return Blocks().size(); }

}  // namespace kdxplatform
