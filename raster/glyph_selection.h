// Entry points that the blit selection installs for antialiased glyphs on
// 8-bit and 16-bit destinations (rop4 0xAAF0 with a solid colour and a 4-bit
// coverage mask). Both have the blit-function form and return 0.
#pragma once

#include "engine/blt_params.h"

class DisplayEngine;

// Installs GlyphAlpha8 in the record it is given and draws with it.
HRESULT InstallGlyphAlpha8(DisplayEngine* engine, BltParams* params);

// Reads the "ExpensiveAntialias" setting on its first run in the process.
// When it is non-zero, draws with GlyphAlphaTable16 and stays installed;
// otherwise installs GlyphAlphaGamma16 in the record and draws with it.
HRESULT SelectGlyphAlpha16(DisplayEngine* engine, BltParams* params);

// The setting as read (0 until then, and when it could not be read).
uint32_t ExpensiveAntialiasSetting();
