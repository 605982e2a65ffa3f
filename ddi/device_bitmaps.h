// Off-screen bitmaps kept in the driver's own surfaces.
#pragma once

#include <cstdint>

#include "platform.h"

// The handle value DrvCreateDeviceBitmap returns when it cannot create the
// bitmap.
constexpr uintptr_t deviceBitmapFailed = 0xFFFFFFFF;

// A system-memory surface of the given size and platform format code (0 to
// 9), announced to the graphics subsystem; its handle, or deviceBitmapFailed.
HBITMAP DrvCreateDeviceBitmap(DHPDEV device, SIZEL size, ULONG format);

// Releases the bitmap's handle and destroys its surface.
void DrvDeleteDeviceBitmap(DHSURF surface);
