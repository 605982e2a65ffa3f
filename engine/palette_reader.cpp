/*
 * Asks the engine callback for a palette's length, then for that many entries, and succeeds only
 * when all arrive.
 */
#include "engine/palette_reader.h"

#include "ddi/module_state.h"

bool ReadPaletteEntries(XLATEOBJ* xlate, ULONG which, ULONG count, ULONG* entries) {
    const PFN_XLATEOBJ_cGetPalette getPalette = engineCallbacks.XLATEOBJ_cGetPalette;
    // A count of 0 would make the callback answer the length, which always passes the >= test
    // below.
    if (!getPalette || !entries || count == 0) return false;
    return getPalette(xlate, which, count, entries) >= count;
}

bool ReadPalette(XLATEOBJ* xlate, ULONG which, ULONG capacity, ULONG* entries, ULONG* read) {
    *read = 0;
    const PFN_XLATEOBJ_cGetPalette getPalette = engineCallbacks.XLATEOBJ_cGetPalette;
    if (!getPalette) return false;
    // With a count of 0 the callback answers the palette's length.
    ULONG count = getPalette(xlate, which, 0, nullptr);
    if (count > capacity) count = capacity;
    // Also refuses a reported length of 0, leaving *read at 0.
    if (!ReadPaletteEntries(xlate, which, count, entries)) return false;
    *read = count;
    return true;
}
