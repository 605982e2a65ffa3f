// A specialised loop for the commonest stretch: a plain copy (rop4 0xCCCC)
// between two 16-bit surfaces, without colour translation or colour key.
// The generic blit works out the walk (directions, clipping, the cut-off
// part, the error terms) and hands it here; the loop draws exactly what the
// generic per-pixel walk would, but maps the destination columns to source
// columns once per call and, where the vertical stretch repeats a source
// row, copies the row it has just drawn instead of resampling it.
#pragma once

#include <cstdint>

#include "engine/engine_surface.h"
#include "platform.h"
#include "raster/stretch.h"

// The stretch as the generic blit walks it.
struct StretchWalk {
    const EngineSurface* dest;
    const EngineSurface* source;
    RECTL drawn;           // the destination pixels drawn: normalised and clipped, not empty
    RECTL from;            // the source rectangle
    bool destLeftToRight;  // the destination's walking directions (inverted for a mirror)
    bool destTopToBottom;
    bool leftToRight;  // the source's walking directions
    bool topToBottom;
    int64_t firstColumn;  // source column and row of the first pixel walked
    int64_t firstRow;
    StretchAxis horizontal;  // error terms at the first pixel and row drawn
    StretchAxis vertical;
};

// Destination rows wider than this go through the generic walk: the column
// map lives on the stack.
constexpr int64_t stretchCopyMaxWidth = 1024;

// Draws the walk when it is a copy this loop handles: both surfaces 16 bits
// per pixel, the source rectangle inside the source surface and the drawn
// rectangle inside the destination, at most stretchCopyMaxWidth pixels wide,
// and the memory the two rectangles span apart (so no pixel is read after it
// was written). Returns false, without touching anything, otherwise.
bool CopyStretched16(const StretchWalk& walk);
