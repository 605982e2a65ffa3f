// The record that describes one block transfer to the engine.
#pragma once

#include <cstdint>

#include "platform.h"

class DisplayEngine;
class EngineSurface;
struct BltParams;

// Draws one rectangle of the record; 0 on success, negative on failure.
typedef HRESULT (*BlitFunction)(DisplayEngine* engine, BltParams* params);

// Translates one source pixel value into the destination's format.
typedef ULONG (*ConvertFunction)(void* state, ULONG value);

// BltParams::flags
constexpr ULONG BltTransparent = 4;  // source pixels equal to fillColor are not written
constexpr ULONG BltStretch = 8;      // source and destination sizes differ

constexpr ULONG NoSolidColor = 0xFFFFFFFF;

struct BltParams {
    BlitFunction blitFunction;
    EngineSurface* dest;
    EngineSurface* source;
    EngineSurface* mask;
    EngineSurface* brush;
    RECTL* destRect;
    RECTL* sourceRect;
    RECTL* clipRect;
    ULONG fillColor;
    ULONG flags;
    ULONG rop4;  // low byte where the mask is 1, high byte where it is 0
    RECTL* maskRect;
    POINTL* brushOrigin;
    BOOL leftToRight;
    BOOL topToBottom;
    ULONG* lookupTable;
    ConvertFunction convertFunction;
    void* converterState;
};
static_assert(sizeof(void*) != 4 || sizeof(BltParams) == 18 * 4, "the blit record is 18 words on the device");

// Which operands a four-operand raster operation uses.
constexpr bool RopUsesSource(ULONG rop4) { return (((rop4 >> 2) ^ rop4) & 0x3333) != 0; }
constexpr bool RopUsesPattern(ULONG rop4) { return (((rop4 >> 4) ^ rop4) & 0x0F0F) != 0; }
constexpr bool RopUsesDest(ULONG rop4) { return (((rop4 >> 1) ^ rop4) & 0x5555) != 0; }
constexpr bool RopUsesMask(ULONG rop4) { return (((rop4 >> 8) ^ rop4) & 0xFF) != 0; }
