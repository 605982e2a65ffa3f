// The per-channel glyph blend of one text colour, looked up instead of
// computed: for every coverage k from 1 to 14 and every value of a channel's
// field, the channel's bits of the result. The rows are made by the blend
// itself (BlendChannelGamma), so a lookup gives exactly what BlendPixelGamma
// gives. (Uncovered and fully covered pixels need no lookup: the first are
// left, the second take the text colour.)
#pragma once

#include <cstdint>

#include "raster/gamma_blend.h"

// The blend of one pixel looked up in the row of its coverage: the OR of
// each channel's entry for the pixel's field of that channel. The layout
// says where the fields sit in a pixel and where each channel's entries
// start in a row: a GammaBlendLookup, or a layout fixed at compile time.
template <typename Layout>
inline uint32_t BlendFromRow(const uint16_t* row, const Layout& layout, uint32_t pixel) {
    return row[layout.rowOffset[0] + ((pixel >> layout.fieldShift[0]) & layout.fieldMask[0])] |
           row[layout.rowOffset[1] + ((pixel >> layout.fieldShift[1]) & layout.fieldMask[1])] |
           row[layout.rowOffset[2] + ((pixel >> layout.fieldShift[2]) & layout.fieldMask[2])];
}

// What a blit needs to look blends up: where each channel's field sits in a
// pixel and where its entries start in a row of the table.
struct GammaBlendLookup {
    const uint16_t* entries;  // row k holds the results of coverage k
    uint32_t rowSize;
    uint32_t fieldShift[3];  // the field of channel c is (pixel >> fieldShift[c]) & fieldMask[c]
    uint32_t fieldMask[3];
    uint32_t rowOffset[3];  // the first entry of channel c within a row

    const uint16_t* Row(uint32_t k) const { return entries + k * rowSize; }

    // BlendPixelGamma(pixel, k) for coverage 1 to 14.
    uint32_t Blend(uint32_t pixel, uint32_t k) const { return BlendFromRow(Row(k), *this, pixel); }
};

// The layout of the screen's 5-6-5 pixels, fixed, so that a loop for it
// shifts and masks by constants.
struct Rgb565BlendLayout {
    static constexpr uint32_t rowSize = 32 + 64 + 32;
    static constexpr uint32_t fieldShift[3] = {11, 5, 0};
    static constexpr uint32_t fieldMask[3] = {31, 63, 31};
    static constexpr uint32_t rowOffset[3] = {0, 32, 96};

    static bool Matches(const GammaBlendLookup& lookup) {
        for (int c = 0; c < 3; ++c)
            if (lookup.fieldShift[c] != fieldShift[c] || lookup.fieldMask[c] != fieldMask[c] ||
                lookup.rowOffset[c] != rowOffset[c])
                return false;
        return lookup.rowSize == rowSize;
    }
};

// Fills lookup from the module's table for the text colour and the blend
// state's masks and targets (the caller has prepared the state for the blit),
// building the table when it was made for others. False, with nothing built,
// when a mask does not suit a table of 16-bit pixels (a mask that is not a
// single run of at most 8 bits within the low 16 bits), and when a blit of
// fewer than about a thousand pixels asks for a colour that the previous
// request without a table did not: building would cost more than blending
// those pixels one by one. The caller then blends with BlendPixelGamma.
bool PrepareGammaBlendTable(uint32_t text, int64_t pixels, GammaBlendLookup* lookup);
