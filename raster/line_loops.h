// The loops that draw one line segment (raster/draw_line.cpp), chosen by
// the table of inner loops (raster/inner_loops.cpp) for the request that
// DrawLine makes: the segment's record and the bits per pixel of its
// destination (1 to 32, with a valid octant and at least one pixel).
#pragma once

#include <cstdint>

#include "raster/loop_request.h"

struct LineParams;

// The ROP2 code every pixel of the segment uses: the foreground code when
// both codes are equal or no style bit is set, the background code when
// every style bit is set; 0 when the pixels use both.
uint32_t LineOperationOfEveryPixel(const LineParams& line);

// Lines of one valid operation on 8, 16 and 32 bits per pixel, with every
// pixel aligned for its size and the error term and deltas in the
// stroker's ranges: each pixel read (if the operation needs the
// destination) and written on its own.
HRESULT DrawSolidLine(DisplayEngine* engine, const LoopRequest& request);

// 24 bits per pixel: three bytes per pixel, each combined with its pen byte.
HRESULT DrawLine24(DisplayEngine* engine, const LoopRequest& request);

// Every other line: the destination read and written as aligned 32-bit
// words, one cached word at a time, the operation chosen per pixel.
HRESULT DrawLineWords(DisplayEngine* engine, const LoopRequest& request);
