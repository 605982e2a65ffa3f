// The description of one display mode.
#pragma once

#include <cstdint>

#include "engine/pixel_format.h"

struct ModeInfo {
    int32_t modeId;        // 0-based index of the mode
    int32_t width;         // pixels
    int32_t height;        // pixels
    int32_t bitsPerPixel;
    int32_t frequency;     // refresh rate in Hz
    PixelFormat format;
};
static_assert(sizeof(ModeInfo) == 24, "a mode is described by six 32-bit words");
