/*
 * Reads a colour translation's palette in two steps, asking the saved engine callback for the
 * length and then for the entries, after cutting that length to what the caller's array holds.
 */
#include "engine/palette_reader.h"

#include "ddi/module_state.h"

ULONG ReadPaletteEntries(XLATEOBJ* xlate, ULONG which, ULONG count, ULONG* entries) {
    const PFN_XLATEOBJ_cGetPalette getPalette = engineCallbacks.XLATEOBJ_cGetPalette;
    if (!getPalette || !entries || count == 0) return 0;
    const ULONG read = getPalette(xlate, which, count, entries);
    return read < count ? read : count;
}

ULONG ReadPalette(XLATEOBJ* xlate, ULONG which, ULONG capacity, ULONG* entries) {
    const PFN_XLATEOBJ_cGetPalette getPalette = engineCallbacks.XLATEOBJ_cGetPalette;
    if (!getPalette) return 0;
    // With a count of 0 the callback answers the palette's length.
    ULONG count = getPalette(xlate, which, 0, nullptr);
    // A length of 300 with a capacity of 256 becomes 256.
    if (count > capacity) count = capacity;
    return ReadPaletteEntries(xlate, which, count, entries);
}
