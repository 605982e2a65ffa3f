/*
 * Pairs three channel masks, given directly or read from a translation's palette, with shifts
 * derived from their bit lengths.
 */
#include "engine/channel_layout.h"

#include "engine/bit_ops.h"
#include "engine/palette_reader.h"

ChannelLayout MakeChannelLayout(USHORT type, ULONG red, ULONG green, ULONG blue) {
    ChannelLayout layout{};
    layout.type = type;
    layout.masks[0] = red;
    layout.masks[1] = green;
    layout.masks[2] = blue;
    // Mask 0x07E0 has bit length 11, so its shift is 21.
    for (int i = 0; i < 3; ++i) layout.shifts[i] = static_cast<uint8_t>(32 - BitLength(layout.masks[i]));
    return layout;
}

bool BuildChannelLayout(XLATEOBJ* xlate, ULONG which, USHORT type, ChannelLayout* layout) {
    ULONG masks[3] = {0, 0, 0};
    bool read = true;
    if (type == PAL_BITFIELDS && !ReadPaletteEntries(xlate, which, 3, masks)) {
        read = false;
        // Drops anything a failed read left behind, since the layout is written regardless.
        masks[0] = masks[1] = masks[2] = 0;
    }
    *layout = MakeChannelLayout(type, masks[0], masks[1], masks[2]);
    return read;
}
