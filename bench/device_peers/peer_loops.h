// The peers of the device's drawing cases that need no library: what a
// programmer would write for the same work without the driver. They draw on
// 16-bit 5-6-5 screens whose rows are 4-byte aligned.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "bench/draw_cases/case_inputs.h"

namespace kdxpeers {

// Each row of the rectangle [0, width) x [0, height) set to the byte value
// with memset, one call per row when the rows have gaps, one in all when not.
void FillWithMemset(uint8_t* dest, int32_t stride, int32_t width, int32_t height, uint8_t value);

// Rows 1 .. height - 1 moved up by one, one memmove per row.
void ScrollRows(uint8_t* screen, int32_t stride, int32_t width, int32_t height);

// The operation `rop3` of the pattern (8 x 8 pixels, row after row, aligned
// to the rectangle's corner), the source and the destination, a plain loop
// over 32-bit words (two pixels each) in the code's fewest operations.
// Strides and the width are in words.
void Rop3Rectangle(uint32_t rop3, uint32_t* dest, int32_t destStride, const uint32_t* source, int32_t sourceStride,
                   const uint16_t* pattern, int32_t words, int32_t height);

// An integer Bresenham line in one colour from (x0, y0) up to, not
// including, (x1, y1); stride in pixels.
void Bresenham(uint16_t* dest, int32_t stride, const kdxcases::Segment& s, uint16_t colour);

// One row's run of pixels [left, right).
struct Span {
    int32_t y, left, right;
};
// The spans that fill a polygon (28.4 points) by the non-zero winding rule,
// on a width x height screen: pixel (x, y) is inside when its centre
// (16 x, 16 y) lies at or right of an edge crossing where the winding
// starts and left of the crossing where it returns to zero, with each edge
// crossing row y between its top (included) and its bottom (excluded), at
// its exact x rounded up to a whole 28.4 unit.
std::vector<Span> PolygonSpans(const std::vector<kdxcases::Point>& points, int32_t width, int32_t height);

// The spans filled with memset, both bytes of each pixel `value`.
void FillSpans(uint8_t* dest, int32_t stride, const std::vector<Span>& spans, uint8_t value);

}  // namespace kdxpeers
