#include "raster/style_mask.h"

namespace {

constexpr uint32_t alternateMask = 0xAAAAAAAAu;

// An array whose 65th entry is reached before the 32 bits are filled gives no
// pattern.
constexpr uint32_t styleEntryLimit = 64;

// The entries are pixel counts, alternately foreground and background,
// starting with foreground and repeating the array; only the first 32 pixels
// enter the mask.
uint32_t MaskOfStyleArray(const FLOAT_LONG* entries, uint32_t entryCount) {
    // An array of at most 64 entries without a positive one would never fill
    // the mask; it gives no pattern. (Longer arrays end at entry 64 anyway.)
    if (entryCount <= styleEntryLimit) {
        bool anyPositive = false;
        for (uint32_t r = 0; r < entryCount; ++r) anyPositive = anyPositive || entries[r].l > 0;
        if (!anyPositive) return 0;
    }

    uint32_t mask = 0;
    uint32_t bit = 0;
    uint32_t on = 0;
    uint32_t k = 0;
    do {
        const uint32_t r = k % entryCount;
        for (int32_t n = entries[r].l; n > 0 && bit < 32; --n, ++bit) mask |= on << bit;
        on = 1 - on;
        if (r == styleEntryLimit) return 0;
        k = r + 1;
    } while (bit < 32);
    return mask;
}

}  // namespace

uint32_t BuildStyleMask(const LINEATTRS* attributes, MIX mix) {
    if (attributes == nullptr || ((mix ^ (mix >> 8)) & 0xFFu) == 0) return 0;
    uint32_t mask;
    if (attributes->fl & LA_ALTERNATE) {
        mask = alternateMask;
    } else if (attributes->pstyle == nullptr || attributes->cstyle == 0) {
        mask = 0;
    } else {
        mask = MaskOfStyleArray(attributes->pstyle, attributes->cstyle);
    }
    if (attributes->fl & LA_STARTGAP) mask = ~mask;
    return mask;
}
