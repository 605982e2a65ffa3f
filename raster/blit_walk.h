// How the generic blit walks a record: the destination rectangle made
// positive (an inverted one mirrors the image), cut by the clip rectangle
// for a stretch, the error terms of the stretch at the first pixel and row
// drawn, and where the source and mask start. The set-up works it out once
// per call; the loop chosen for the record draws from it.
#pragma once

#include <cstdint>

#include "platform.h"
#include "raster/loop_request.h"
#include "raster/stretch.h"

class DisplayEngine;
struct BltParams;

struct BlitWalk {
    RECTL area;            // the destination rectangle, normalised
    RECTL drawn;           // the part of it that is drawn (area cut by the clip of a stretch)
    int64_t width;         // of drawn
    int64_t height;
    bool leftToRight;      // the record's directions, in which source, mask and pattern walk
    bool topToBottom;
    bool destLeftToRight;  // the destination's (inverted for a mirror)
    bool destTopToBottom;
    StretchAxis horizontal;  // error terms at the first pixel and row drawn
    StretchAxis vertical;
    int64_t sourceSkipX;  // source (and mask) pixels and rows passed over before the first drawn
    int64_t sourceSkipY;
    int64_t cutX;  // destination pixels and rows cut off at the start of the walk
    int64_t cutY;
};

// The first column walked, after skipping `skip` pixels: from the left edge
// walking right, from the last column walking left. Rows likewise.
inline int64_t FirstColumn(const RECTL& rect, bool leftToRight, int64_t skip) {
    return leftToRight ? int64_t{rect.left} + skip : int64_t{rect.right} - 1 - skip;
}
inline int64_t FirstRow(const RECTL& rect, bool topToBottom, int64_t skip) {
    return topToBottom ? int64_t{rect.top} + skip : int64_t{rect.bottom} - 1 - skip;
}

// The generic blit's set-up of a record: checks that its surfaces can be
// walked, synchronises with the engine when a surface asks for it, and
// works out the walk. False when the blit ends here, with the status to
// return in `status` (E_INVALIDARG for a record that cannot be walked, 0 for
// a stretch that its clip leaves nothing of).
bool PrepareBlitWalk(DisplayEngine* engine, const BltParams& record, BlitWalk& walk, HRESULT& status);

// The generic blit's own loop, and the catch-all of the blit loops: every
// pixel walked by the generic cursors, one raster operation at a time.
HRESULT DrawPixelByPixel(DisplayEngine* engine, const LoopRequest& request);
