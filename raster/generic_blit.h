// The blit that draws any blit record, and the default blit that selects a
// faster one where it can.
#pragma once

#include <cstdint>

#include "engine/blt_params.h"

class DisplayEngine;

// Installs GenericBlit, lets the selection steps replace it, and calls what
// was chosen.
HRESULT DefaultBlit(DisplayEngine* engine, BltParams* params);

// Any four-operand raster operation between any pixel formats. Unmasked
// three-operand operations on 8-bit and 16-bit destinations go a word at a
// time (raster/rop3_rows.h); everything else pixel by pixel.
HRESULT GenericBlit(DisplayEngine* engine, BltParams* params);

// The same, always pixel by pixel through the cursors: the definition the
// faster paths are tested against.
HRESULT GenericBlitByPixel(DisplayEngine* engine, BltParams* params);

// Bit i of the result is bit (P_i * 4 + S_i * 2 + D_i) of rop3, for i below bits.
uint32_t EvaluateRop3(uint32_t d, uint32_t s, uint32_t p, uint32_t rop3, int32_t bits);
