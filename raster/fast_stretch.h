// A specialised loop for the commonest stretch: a plain copy (rop4 0xCCCC)
// between two 16-bit surfaces, without colour translation or colour key.
// The generic blit works out the walk (directions, clipping, the cut-off
// part, the error terms) and the table of inner loops hands it here; the
// loop draws exactly what the generic per-pixel walk would, but maps the
// destination columns to source columns once per call, stores the
// destination two pixels to a word, and draws a source row that the
// vertical stretch repeats once into a row of its own, from which every
// destination row that shows it is copied (never from the destination,
// which may be the uncached frame buffer).
#pragma once

#include <cstdint>

#include "engine/engine_surface.h"
#include "platform.h"
#include "raster/loop_request.h"
#include "raster/stretch.h"

struct BltParams;
struct BlitWalk;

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

// The walk of a record with a source, from the generic blit's set-up.
StretchWalk StretchWalkOf(const BltParams& record, const BlitWalk& walk);

// Destination rows wider than this go through the generic walk: the column
// map and the repeated row live on the stack.
constexpr int64_t stretchCopyMaxWidth = 1024;

// Whether the loop draws the walk: both surfaces 16 bits per pixel, the
// source rectangle inside the source surface and the drawn rectangle inside
// the destination, at most stretchCopyMaxWidth pixels wide, and the memory
// the two rectangles span apart (so no pixel is read after it was written).
bool StretchedCopyFits(const StretchWalk& walk);

// Draws the walk when it fits; returns false, without touching anything,
// otherwise.
bool CopyStretched16(const StretchWalk& walk);

// The loop of the table of inner loops, for a request it fits.
HRESULT DrawStretchedCopy16(DisplayEngine* engine, const LoopRequest& request);
