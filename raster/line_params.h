// The record through which one line segment, already in Bresenham form, is
// handed to a line function.
#pragma once

#include <cstdint>

#include "platform.h"

class DisplayEngine;
class EngineSurface;
struct LineParams;

typedef HRESULT (*LineFunction)(DisplayEngine* engine, const LineParams* params);

// Octants: 0 +x major/+y minor, 1 +y/+x, 2 +y/-x, 3 -x/+y, 4 -x/-y, 5 -y/-x,
// 6 -y/+x, 7 +x/-y.
struct LineParams {
    LineFunction lineFunction;
    int32_t xStart;
    int32_t yStart;
    int32_t pixelCount;
    int32_t majorDelta;
    int32_t minorDelta;
    int32_t errorTerm;
    int32_t octant;
    uint32_t styleMask;      // bit set: the pixel uses the background raster operation
    uint32_t stylePosition;  // style bit of the first pixel
    EngineSurface* dest;
    uint32_t solidColor;
    const RECTL* clipRect;
    uint16_t mix;            // low byte foreground ROP2, high byte background ROP2
};

// PrepareLine phase codes used by the stroker.
constexpr int32_t LinePhaseBegin = 1;
constexpr int32_t LinePhaseEnd = 3;
