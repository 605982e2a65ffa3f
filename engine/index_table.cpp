#include "engine/index_table.h"

#include "engine/color_convert.h"
#include "engine/palette_reader.h"
#include "engine/realize_color.h"

namespace {

bool Failed(IndexTable* table) {
    for (ULONG& value : table->values) value = 0;
    return false;
}

}  // namespace

bool BuildIndexTable(IndexTable* table, XLATEOBJ* xlate) {
    // The source palette's RGB colours go straight into the table, to be
    // translated in place.
    ULONG count = 0;
    if (!ReadPalette(xlate, XO_SRCPALETTE, maxPaletteEntries, table->values, &count)) return Failed(table);
    // Pixel values past the source palette have no colour: they translate to
    // 0, never to what an earlier translation left in this entry.
    for (ULONG i = count; i < maxPaletteEntries; ++i) table->values[i] = 0;

    if (xlate->iDstType == PAL_INDEXED) {
        ULONG palette[maxPaletteEntries];
        ULONG paletteCount = 0;
        if (!ReadPalette(xlate, XO_DESTPALETTE, maxPaletteEntries, palette, &paletteCount)) return Failed(table);
        for (ULONG i = 0; i < count; ++i)
            table->values[i] = DrvRealizeColor(PAL_INDEXED, paletteCount, palette, table->values[i]);
        return true;
    }

    if (!BuildChannelLayout(xlate, XO_DESTPALETTE, xlate->iDstType, &table->destination)) return Failed(table);
    switch (xlate->iDstType) {
    case PAL_BITFIELDS:
        for (ULONG i = 0; i < count; ++i) table->values[i] = RgbToLayout(table->destination, table->values[i]);
        break;
    case PAL_BGR:
        for (ULONG i = 0; i < count; ++i) table->values[i] = SwapRedAndBlue(table->values[i]);
        break;
    default:  // PAL_RGB: the colours as they are
        break;
    }
    return true;
}
