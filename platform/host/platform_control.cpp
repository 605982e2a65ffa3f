// The control API's whole-platform operations.
#include "platform_control.h"

#include "library_entry.h"
#include "misuse.h"
#include "registry_store.h"
#include "service_calls.h"
#include "video_memory.h"

namespace kdxplatform {

size_t LiveAllocations() { return LiveRuntimeHeapAllocations() + LiveLocalHeapAllocations(); }

void ResetAll() {
    // Clear empties the keys but leaves handles open, so the handle table is dropped separately.
    // Otherwise RegistryOpenKeyCount would carry over handles from before the reset.
    detail::Registry().CloseAllHandles();
    detail::Registry().Clear();
    detail::UnregisterAllVideoMemory();
    ClearDebugLog();
    detail::ForgetThreadLibraryCallsModule();
    detail::ClearServiceFailures();
    detail::ResetServiceCalls();
    detail::ClearMisuse();
}

}  // namespace kdxplatform
