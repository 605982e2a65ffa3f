// The blit driver: every block transfer, fill and glyph draw the graphics
// subsystem sends is turned into one blit record here and drawn clip
// rectangle by clip rectangle.
#pragma once

#include <cstdint>

#include "engine/blt_params.h"
#include "platform.h"

class DisplayEngine;

// Turns a two-operand mix code (1 to 16, taken AND 15) into the three-operand
// raster operation that applies it to pattern and destination.
inline constexpr uint8_t rop3ByRop2[16] = {
    0xFF, 0x00, 0x05, 0x0A, 0x0F, 0x50, 0x55, 0x5A, 0x5F, 0xA0, 0xA5, 0xAA, 0xAF, 0xF0, 0xF5, 0xFA,
};

// The ROP4 of a mix: the low byte is the foreground ROP2, bits 8 to 11 the
// background one.
constexpr ULONG Rop4FromMix(MIX mix) {
    return static_cast<ULONG>(rop3ByRop2[mix & 15]) | (static_cast<ULONG>(rop3ByRop2[(mix >> 8) & 15]) << 8);
}

BOOL ExecuteBlit(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* destRect,
                 RECTL* sourceRect, POINTL* maskPoint, BRUSHOBJ* brush, POINTL* brushOrigin, ROP4 rop4, ULONG flags);

// Clips the record's rectangles to its clipRect (outside stretches) and calls
// its blit function once.
HRESULT ClipAndBlit(DisplayEngine* engine, BltParams* params);

BOOL DrvBitBlt(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* destRect,
               POINTL* sourcePoint, POINTL* maskPoint, BRUSHOBJ* brush, POINTL* brushOrigin, ROP4 rop4);
BOOL DrvAnyBlt(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
               POINTL* halftoneOrigin, RECTL* destRect, RECTL* sourceRect, POINTL* maskPoint, BRUSHOBJ* brush,
               POINTL* brushOrigin, ROP4 rop4, ULONG mode, ULONG flags);
BOOL DrvTransparentBlt(SURFOBJ* target, SURFOBJ* source, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* destRect,
                       RECTL* sourceRect, ULONG transparentColor);
BOOL DrvPaint(SURFOBJ* target, CLIPOBJ* clip, BRUSHOBJ* brush, POINTL* brushOrigin, MIX mix);
BOOL DrvCopyBits(SURFOBJ* target, SURFOBJ* source, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* destRect,
                 POINTL* sourcePoint);
BOOL DrvRealizeBrush(BRUSHOBJ* brush, SURFOBJ* target, SURFOBJ* pattern, SURFOBJ* mask, XLATEOBJ* xlate,
                     ULONG hatch);
