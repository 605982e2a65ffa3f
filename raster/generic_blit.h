// The blit that draws any blit record, and the default blit that selects a
// faster one where it can.
#pragma once

#include <cstdint>

#include "engine/blt_params.h"

class DisplayEngine;

// Installs GenericBlit, lets the selection steps replace it, and calls what
// was chosen.
HRESULT DefaultBlit(DisplayEngine* engine, BltParams* params);

// Any four-operand raster operation between any pixel formats. After its
// set-up (raster/blit_walk.h) the record goes to the loop that the table of
// inner loops (raster/inner_loops.h) chooses for it: unmasked three-operand
// operations on 8-bit and 16-bit destinations a word at a time, plain
// 16-bit stretched copies through a loop of their own, everything else
// pixel by pixel; all draw the same pixels as the walk pixel by pixel.
HRESULT GenericBlit(DisplayEngine* engine, BltParams* params);

// GenericBlit with every pixel walked by the generic cursors, the other
// loops of the table left out: what those are tested against.
HRESULT GenericBlitPixelByPixel(DisplayEngine* engine, BltParams* params);

// Bit i of the result is bit (P_i * 4 + S_i * 2 + D_i) of rop3, for i below bits.
uint32_t EvaluateRop3(uint32_t d, uint32_t s, uint32_t p, uint32_t rop3, int32_t bits);
