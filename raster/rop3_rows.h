// Any three-operand raster operation on an 8-bit or 16-bit destination, row
// by row and a 32-bit word (four or two pixels) at a time, each word
// evaluated by the shortest formula of the code at hand
// (raster/rop3_forms.h), chosen once per call. The table of inner loops
// (raster/inner_loops.cpp) gives it the records it can draw: no mask, no
// stretch, no colour key, no colour translation, a source (if any) and a
// brush (if any) of the destination's format, a rectangle that is not
// inverted, source columns within the source's rows, and no source row that
// shares memory with its destination row.
#pragma once

#include <cstdint>

#include "engine/engine_surface.h"
#include "platform.h"
#include "raster/loop_request.h"

// What the word rows draw: one ROP3 on a rectangle of an 8-bit or 16-bit
// destination, from a source of the same format whose pixel (sourceLeft,
// sourceTop) pairs with the rectangle's top-left pixel, through a brush of
// the same format (aligned to brushOrigin) or a solid value, rows in the
// given vertical order. Without a source the source value is `solid`, and
// so is the pattern without a brush.
struct Rop3Job {
    const EngineSurface* dest;
    RECTL rect;  // normalised, inside the destination
    const EngineSurface* source;
    int64_t sourceLeft;
    int64_t sourceTop;
    const EngineSurface* brush;
    POINTL brushOrigin;
    uint32_t solid;
    uint32_t rop3;
    bool topToBottom;
};

void DrawRop3Job(const Rop3Job& job);

// No destination row of the job shares memory with the source row it is
// combined with: with equal strides the two rows lie the same distance
// apart on every row; otherwise the two rectangles must lie apart as a
// whole.
bool SourceRowsApart(const Rop3Job& job);

// The job of a blit record the table of inner loops gives the word rows.
Rop3Job Rop3JobOf(const BltParams& record);

// The table's loop: DrawRop3Job of Rop3JobOf the record.
HRESULT DrawRop3Rows(DisplayEngine* engine, const LoopRequest& request);
