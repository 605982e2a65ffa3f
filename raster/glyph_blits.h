// Blits of antialiased glyphs: rop4 0xAAF0 with a 4-bit mask whose nibbles
// are coverage values from 0 (not covered) to 15 (fully covered), blending
// the solid colour fillColor into the destination by coverage. Each has the
// blit-function form, reads dest, mask, destRect, maskRect and fillColor,
// and returns 0.
#pragma once

#include "engine/blt_params.h"

class DisplayEngine;

// 8-bit destinations: grey ramps of the default palette for black (0) and
// white (255) text, a threshold at coverage 8 for any other colour.
HRESULT GlyphAlpha8(DisplayEngine* engine, BltParams* params);

// RGB 5-6-5 destinations: uncovered pixels are left, fully covered ones get
// the text colour, the others are mixed with it by the coverage's weight on a
// gamma curve.
HRESULT GlyphAlphaTable16(DisplayEngine* engine, BltParams* params);

// The per-channel blend at 16, 24 and 32 bits per pixel. At 16 bits the
// blend of the text colour is looked up in a table built from it (see
// gamma_blend_table.h) whenever the pixels lie along the rows.
HRESULT GlyphAlphaGamma16(DisplayEngine* engine, BltParams* params);
HRESULT GlyphAlphaGamma24(DisplayEngine* engine, BltParams* params);
HRESULT GlyphAlphaGamma32(DisplayEngine* engine, BltParams* params);
