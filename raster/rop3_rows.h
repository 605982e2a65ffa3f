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

#include "raster/loop_request.h"

HRESULT DrawRop3Rows(DisplayEngine* engine, const LoopRequest& request);
