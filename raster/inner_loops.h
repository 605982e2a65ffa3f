// The loops beneath the blit and line functions, in one table: every
// specialised loop is a row with the conditions a request must meet, the
// rows of one kind are searched in order, most specific first, and the last
// row of every kind is its general loop, which fits every request (for
// blits the walk pixel by pixel). The blit functions of the selection steps
// (raster/blit_selection.h) are chosen before this; the loops chosen here
// serve the generic blit, the line function and the 16-bit glyph blend.
#pragma once

#include <cstdint>

#include "raster/loop_request.h"

struct InnerLoop {
    LoopKind kind;
    uint32_t conditions;
    const char* name;
    InnerLoopFunction draw;
};

// The first row of the request's kind whose conditions all hold.
const InnerLoop& ChooseInnerLoop(const LoopRequest& request);
