// The per-channel glyph blend of one text colour, looked up instead of
// computed: for every coverage k and every value of a channel's field, the
// channel's bits of the result. Rows 1 to 14 are made by the blend itself
// (BlendChannelGamma), so a lookup gives exactly what BlendPixelGamma gives;
// row 0 holds the pixel's own bits and row 15 the text colour's, so that a
// loop may look every pixel up without a branch on its coverage when the
// three masks together cover the whole pixel.
#pragma once

#include <cstdint>

#include "raster/gamma_blend.h"

// What a blit needs to look blends up: where each channel's field sits in a
// pixel and where its entries start in a row of the table.
struct GammaBlendLookup {
    const uint16_t* entries;  // row k holds the results of coverage k
    uint32_t rowSize;
    uint32_t fieldShift[3];  // the field of channel c is (pixel >> fieldShift[c]) & fieldMask[c]
    uint32_t fieldMask[3];
    uint32_t rowOffset[3];  // the first entry of channel c within a row

    // BlendPixelGamma(pixel, k) for coverage 1 to 14; for 0 the pixel and
    // for 15 the text colour, each cut to the masks.
    uint32_t Blend(uint32_t pixel, uint32_t k) const {
        const uint16_t* row = entries + k * rowSize;
        return row[rowOffset[0] + ((pixel >> fieldShift[0]) & fieldMask[0])] |
               row[rowOffset[1] + ((pixel >> fieldShift[1]) & fieldMask[1])] |
               row[rowOffset[2] + ((pixel >> fieldShift[2]) & fieldMask[2])];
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
