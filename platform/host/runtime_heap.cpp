// The driver's general heap. Plain malloc for now; allocation counting and
// failure injection come with the control API.
#include <cstdlib>

#include "platform_runtime.h"

KDX_PLATFORM_API void* RuntimeHeapAlloc(size_t bytes) { return std::malloc(bytes == 0 ? 1 : bytes); }

KDX_PLATFORM_API void RuntimeHeapFree(void* memory) { std::free(memory); }
