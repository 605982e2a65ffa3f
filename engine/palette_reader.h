// Reading the palettes of a colour translation through the saved engine
// callback.
#pragma once

#include "platform.h"

// Palettes are read up to this many entries; longer ones are cut.
constexpr ULONG maxPaletteEntries = 256;

// Reads `count` entries of palette `which` (XO_SRCPALETTE or XO_DESTPALETTE)
// into `entries` and returns how many the callback gave, never more than
// `count`; 0 without a callback.
ULONG ReadPaletteEntries(XLATEOBJ* xlate, ULONG which, ULONG count, ULONG* entries);

// Reads the whole of palette `which`, cut to `capacity` entries, and returns
// how many entries were read.
ULONG ReadPalette(XLATEOBJ* xlate, ULONG which, ULONG capacity, ULONG* entries);
