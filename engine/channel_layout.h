// One side of a colour translation: the palette type and, for bit-field
// pixels, where each channel sits.
#pragma once

#include <cstdint>

#include "platform.h"

struct ChannelLayout {
    ULONG masks[3];     // red, green, blue
    uint8_t shifts[3];  // 32 - bit length of each mask: the left shift that brings its top bit to bit 31
    USHORT type;        // PAL_INDEXED, PAL_BITFIELDS, PAL_RGB or PAL_BGR
};

// A bit-field layout from three masks (red, green, blue).
ChannelLayout MakeChannelLayout(USHORT type, ULONG red, ULONG green, ULONG blue);

// The layout of palette `which` of a translation: the type, and for
// PAL_BITFIELDS the three masks read from the palette. Other types keep zero
// masks (shifts of 32). False when the masks cannot be read (the layout then
// has zero masks).
bool BuildChannelLayout(XLATEOBJ* xlate, ULONG which, USHORT type, ChannelLayout* layout);
