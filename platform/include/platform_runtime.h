// The general heap the driver library's C++ runtime allocates from. On the
// device this is the process heap; on a workstation libkdx_platform provides
// it so that tests can count and fail the driver's allocations.
#pragma once

#include <cstddef>

#include "platform_services.h"

// Null on failure.
KDX_PLATFORM_API void* RuntimeHeapAlloc(size_t bytes);
KDX_PLATFORM_API void RuntimeHeapFree(void* memory);
