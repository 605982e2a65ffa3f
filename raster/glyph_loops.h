// The loops of the per-channel glyph blend on 16-bit destinations
// (GlyphAlphaGamma16), chosen by the table of inner loops
// (raster/inner_loops.cpp): the blend looked up in the text colour's table,
// row by row, or computed pixel by pixel. Both leave uncovered pixels
// unread and unwritten and store the text colour at full coverage without
// reading the pixel; the blend state holds the text colour's targets.
#pragma once

#include "raster/loop_request.h"

HRESULT BlendGlyphRowsByTable16(DisplayEngine* engine, const LoopRequest& request);
HRESULT BlendGlyphPixels16(DisplayEngine* engine, const LoopRequest& request);
