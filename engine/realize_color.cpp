#include "engine/realize_color.h"

#include "engine/bit_ops.h"
#include "engine/color_convert.h"

// Bit-field palettes are described by up to four masks; mask k takes byte k
// of an RGB colour.
constexpr ULONG maxRealizeMasks = 4;

// The OR over the first masks (at most four) of channel(mask, k); 0 without
// masks.
template <typename Channel>
static ULONG CombineMasks(ULONG count, const ULONG* entries, Channel channel) {
    if (!entries) return 0;
    const ULONG masks = count < maxRealizeMasks ? count : maxRealizeMasks;
    ULONG result = 0;
    for (ULONG k = 0; k < masks; ++k) result |= channel(entries[k], k);
    return result;
}

ULONG DrvRealizeColor(USHORT type, ULONG count, ULONG* entries, ULONG rgb) {
    switch (type) {
    case PAL_INDEXED: {
        if (!entries) return 0;
        uint32_t bestDistance = 0xFFFFFFFFu;
        ULONG best = 0;
        for (ULONG i = 0; i < count; ++i) {
            const uint32_t distance = ColourDistance(entries[i], rgb);
            if (distance == 0) return i;
            if (distance <= bestDistance) {
                bestDistance = distance;
                best = i;
            }
        }
        return best;
    }
    case PAL_BITFIELDS:
        return CombineMasks(count, entries, [rgb](ULONG mask, ULONG k) {
            // Byte k to the top of the word, then down to the mask's top bit;
            // the bits of a wider channel below those 8 are left clear, not
            // taken from the next byte.
            return mask & ShiftRight(ShiftLeft(rgb, 24 - 8 * k) & 0xFF000000u, 32 - BitLength(mask));
        });
    case PAL_RGB: return rgb;
    case PAL_BGR: return SwapRedAndBlue(rgb);
    default: return 0;
    }
}

ULONG DrvUnrealizeColor(USHORT type, ULONG count, ULONG* entries, ULONG value) {
    switch (type) {
    case PAL_INDEXED: return (entries && value < count) ? entries[value] : 0;
    case PAL_BITFIELDS:
        return CombineMasks(count, entries, [value](ULONG mask, ULONG k) {
            // The channel to the top of the word, its top 8 bits down to
            // byte k; the bits of a wider channel below those are dropped.
            return ShiftRight(ShiftLeft(value & mask, 32 - BitLength(mask)) & 0xFF000000u, 24 - 8 * k);
        });
    case PAL_RGB: return value;
    case PAL_BGR: return SwapRedAndBlue(value);
    default: return 0;
    }
}
