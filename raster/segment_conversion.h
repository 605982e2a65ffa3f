// Conversion of a path segment between two 28.4 fixed-point points into the
// first pixel, pixel count, octant, deltas and error term of an integer line,
// clipped to a rectangle when one is given.
#pragma once

#include <cstdint>

#include "platform.h"
#include "raster/line_clipping.h"

// Tie-break flags of a segment orientation.
// An exact half-way minor position rounds to the lower minor index.
constexpr uint32_t TieMinorLow = 0x8000;
// A point exactly half-way along the major axis still belongs to its pixel.
constexpr uint32_t TieMajorHalf = 0x80;

// Indexed by swapped + 2 x flippedY + 4 x diagonal; the x flip does not
// matter. A diagonal segment is never swapped, so entries 5 and 7 are never
// used.
inline constexpr uint32_t lineTieBreakTable[8] = {
    0x8080,      // x major, y not flipped
    0x8080,      // y major, y not flipped
    0x0080,      // x major, y flipped
    0x8000,      // y major, y flipped
    0x8000,      // diagonal, y not flipped
    0xBAADF00D,  // cannot occur
    0x0080,      // diagonal, y flipped
    0xBAADF00D,  // cannot occur
};

// One visible segment, in the fields of the line record.
struct SegmentLine {
    int32_t xStart;
    int32_t yStart;
    int32_t pixelCount;
    int32_t majorDelta;
    int32_t minorDelta;
    int32_t errorTerm;
    int32_t octant;
    int32_t unclippedCount;  // pixels of the whole segment; the style advances by this
};

// Fills `line` and returns true when the segment lights at least one pixel
// (inside the clip rectangle, when `clip` is given). Returns false for a
// segment that draws nothing: of length 0, entirely clipped, or too long for
// the line record (a major length of 2^31 units or more).
bool ConvertSegment(const POINTFIX& start, const POINTFIX& end, const OrientedClip* clip, SegmentLine* line);
