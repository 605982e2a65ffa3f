#include "raster/gamma_blend_table.h"

#include "engine/bit_ops.h"

namespace {

constexpr uint32_t coverageRows = 16;  // row k for coverage k; rows 0 and 15 are not used
constexpr uint32_t maxFieldBits = 8;
constexpr uint32_t maxRowSize = 3 << maxFieldBits;

struct Table {
    bool built;
    uint32_t text;  // the text colour, masks and targets the entries were made for
    uint32_t masks[3];
    uint32_t targets[3];
    GammaBlendLookup lookup;
    uint16_t entries[coverageRows * maxRowSize];
};

Table table = {};

// The colour and masks the previous blit asked for.
struct Request {
    bool valid;
    uint32_t text;
    uint32_t masks[3];
};
Request lastAsked = {};

constexpr int64_t buildWorthPixels = 1024;

// The position and width of a mask that is one run of set bits; false for
// any other mask. A zero mask is a field of no bits at bit 0.
bool FieldOf(uint32_t mask, uint32_t* shift, uint32_t* width) {
    *shift = 0;
    *width = 0;
    if (mask == 0) return true;
    while (((mask >> *shift) & 1) == 0) ++*shift;
    const uint32_t run = mask >> *shift;
    if ((run & (run + 1)) != 0) return false;  // not a single run
    *width = BitLength(run);
    return true;
}

}  // namespace

bool PrepareGammaBlendTable(uint32_t text, int64_t pixels, GammaBlendLookup* lookup) {
    const GammaBlendState& state = gammaBlendState;
    const uint32_t masks[3] = {state.redMask, state.greenMask, state.blueMask};
    const uint32_t targets[3] = {state.redTarget, state.greenTarget, state.blueTarget};

    // Building costs about as much as blending a thousand pixels one by one.
    // A small blit builds only for the colour the previous blit asked for
    // too: a colour in use gets its table, while small runs in colours that
    // take turns are blended pixel by pixel and leave the table alone.
    const bool askedBefore = lastAsked.valid && lastAsked.text == text && lastAsked.masks[0] == masks[0] &&
                             lastAsked.masks[1] == masks[1] && lastAsked.masks[2] == masks[2];
    lastAsked = {true, text, {masks[0], masks[1], masks[2]}};

    bool same = table.built && table.text == text;
    for (int c = 0; c < 3; ++c) same = same && table.masks[c] == masks[c] && table.targets[c] == targets[c];
    if (same) {
        *lookup = table.lookup;
        return true;
    }
    if (pixels < buildWorthPixels && !askedBefore) return false;

    GammaBlendLookup made{};
    uint32_t offset = 0;
    for (int c = 0; c < 3; ++c) {
        uint32_t shift = 0, width = 0;
        if (!FieldOf(masks[c], &shift, &width) || width > maxFieldBits || shift + width > 16) return false;
        made.fieldShift[c] = shift;
        made.fieldMask[c] = (1u << width) - 1;
        made.rowOffset[c] = offset;
        offset += 1u << width;
    }
    made.rowSize = offset;
    made.entries = table.entries;

    table.built = false;
    for (int c = 0; c < 3; ++c) {
        const uint32_t count = made.fieldMask[c] + 1;
        uint16_t* const entries = table.entries + made.rowOffset[c];
        for (uint32_t k = 1; k < 15; ++k) BlendChannelGamma(c, k, made.fieldShift[c], count, entries + k * made.rowSize);
    }
    table.text = text;
    for (int c = 0; c < 3; ++c) {
        table.masks[c] = masks[c];
        table.targets[c] = targets[c];
    }
    table.lookup = made;
    table.built = true;
    *lookup = made;
    return true;
}
