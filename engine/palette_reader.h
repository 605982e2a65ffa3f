// Reading the palettes of a colour translation through the saved engine
// callback.
//
// The callback answers a failure with 0, and a palette always has an entry,
// so a palette that reports no entries, or that gives fewer entries than it
// was asked for, cannot be read: the translation that needs it cannot be
// built.
#pragma once

#include "platform.h"

// Palettes are read up to this many entries; longer ones are cut.
constexpr ULONG maxPaletteEntries = 256;

// Reads `count` entries (at least 1) of palette `which` (XO_SRCPALETTE or
// XO_DESTPALETTE) into `entries`. False when the callback gave fewer, or
// there is no callback.
bool ReadPaletteEntries(XLATEOBJ* xlate, ULONG which, ULONG count, ULONG* entries);

// Reads the whole of palette `which`, cut to `capacity` entries, and sets
// *read to the number of entries read. False (and *read 0) when the palette
// cannot be read.
bool ReadPalette(XLATEOBJ* xlate, ULONG which, ULONG capacity, ULONG* entries, ULONG* read);
