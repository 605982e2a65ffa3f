// The library entry and the two functions the graphics subsystem looks up by
// name. They are the only symbols the driver library exports.
#pragma once

#include "platform.h"

#define KDX_DRIVER_EXPORT extern "C" __attribute__((visibility("default")))

// Switches off per-thread notifications at process attach; always 1.
KDX_DRIVER_EXPORT BOOL DllMain(HINSTANCE module, DWORD reason, LPVOID reserved);

// Records the driver's registry path (null keeps the current one) and
// reports whether its key exists.
KDX_DRIVER_EXPORT BOOL DisplayInit(LPCWSTR path);

// Saves the engine callbacks and copies the entry-point table (27 or 28
// entries) into enableData.
KDX_DRIVER_EXPORT BOOL DrvEnableDriver(ULONG engineVersion, ULONG size, DRVENABLEDATA* enableData,
                                       ENGCALLBACKS* callbacks);
