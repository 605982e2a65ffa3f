// The two colour entry points: an RGB colour to a device colour of a palette
// and back.
#pragma once

#include "platform.h"

// PAL_INDEXED: the index of the nearest entry (the first exact match, else the
// last among the nearest); PAL_BITFIELDS: the colour packed by the first (up
// to four) masks; PAL_RGB: the colour; PAL_BGR: red and blue exchanged. Any
// other type, and an indexed palette without entries, give 0.
ULONG DrvRealizeColor(USHORT type, ULONG count, ULONG* entries, ULONG rgb);

// PAL_INDEXED: the entry the value names, 0 for a value at or beyond count;
// PAL_BITFIELDS: each masked channel moved into its byte; PAL_RGB: the value;
// PAL_BGR: red and blue exchanged. Any other type gives 0.
ULONG DrvUnrealizeColor(USHORT type, ULONG count, ULONG* entries, ULONG value);
