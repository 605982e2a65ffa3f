// What one of the loops beneath the blit and line functions is asked to
// draw (raster/inner_loops.h chooses the loop): a blit record with the walk
// the generic blit worked out for it, a line record, or a glyph blit with
// the blend table of its text colour.
#pragma once

#include <cstdint>

#include "platform.h"

class DisplayEngine;
struct BltParams;
struct BlitWalk;
struct LineParams;
struct GammaBlendLookup;

enum class LoopKind : uint8_t {
    Blit,     // the generic blit's record, after its set-up
    Line,     // one line segment
    Glyph16,  // the per-channel glyph blend on a 16-bit destination
};

struct LoopRequest {
    LoopKind kind;
    const BltParams* blit = nullptr;            // Blit, Glyph16
    const BlitWalk* walk = nullptr;             // Blit
    const LineParams* line = nullptr;           // Line
    int32_t bitsPerPixel = 0;                   // Line: of the destination
    const GammaBlendLookup* lookup = nullptr;   // Glyph16: the text colour's table, when one is ready
    bool byAddress = false;                     // Glyph16: every pixel is found through PixelAddress
    uint32_t text = 0;                          // Glyph16: the text colour
};

typedef HRESULT (*InnerLoopFunction)(DisplayEngine* engine, const LoopRequest& request);
