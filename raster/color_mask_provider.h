// The query that tells the per-channel glyph blend the screen's colour masks.
// The driver entry registers one when the driver is enabled.
#pragma once

#include <cstdint>

#include "platform.h"

// Stores the red, green and blue channel masks of the screen.
typedef void (*ColorMaskProvider)(ULONG* red, ULONG* green, ULONG* blue);

// Stores the provider, replacing any earlier one; returns 1.
int32_t SetColorMaskProvider(ColorMaskProvider provider);

// The provider registered last, or null when none has been.
ColorMaskProvider RegisteredColorMaskProvider();
