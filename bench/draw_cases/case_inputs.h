// The inputs of the device's drawing cases, as plain pixels and points built
// from fixed seeds: the driver's cases (draw_cases.cpp) hand them to the
// driver through the host, the peers (bench/device_peers) compute the same
// work on the same data, so that their figures and results compare.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kdxcases {

constexpr int32_t screenWidth = 320;
constexpr int32_t screenHeight = 240;
constexpr int32_t screenStride = screenWidth * 2;  // bytes
constexpr int32_t screenPixels = screenWidth * screenHeight;
constexpr uint32_t screenBytes = static_cast<uint32_t>(screenStride) * screenHeight;

// 16-bit pixels, row after row, without gaps.
struct Pixels {
    int32_t width = 0, height = 0;
    std::vector<uint16_t> values;
    uint16_t At(int32_t x, int32_t y) const { return values[static_cast<size_t>(y) * width + x]; }
};

// What the screen holds before a case draws: random pixels, or black for the
// cases whose result is counted from the screen (lines, fills).
Pixels StartingScreen();

// The copy's source: a screen of one colour (0x5A5A).
Pixels CopySource();
// The stretch's source: 160 x 120 random pixels.
Pixels StretchSource();
// The raster operations' source (a screen of random pixels) and their 8 x 8
// pattern.
struct Rop3Operands {
    Pixels source, pattern;
};
Rop3Operands Rop3Inputs();

// Text coverage, one value per pixel of the screen: for 1 bit 0 or 1, for 4
// bits 0 (empty) to 15 (full); about 30 % empty, 30 % full and 40 % mixed.
std::vector<uint8_t> TextCoverage(int bitsPerPixel);

struct Segment {
    int32_t x0, y0, x1, y1;
};
// 100 random segments across the screen, whole pixels.
std::vector<Segment> RandomSegments();
// The pixels a one-pixel line from (x0, y0) to (x1, y1) lights: the end
// point is not drawn, so the major length.
uint32_t SegmentPixels(const Segment& s);

// Polygons, 28.4 fixed point (16 units per pixel).
struct Point {
    int32_t x, y;
};
// A five-point star across the screen.
std::vector<Point> FivePointStar();
// 50 vertices around the centre with a wandering radius: simple, not convex.
std::vector<Point> FiftyVertexPolygon();

// The software cursor's 32 x 32 shape: AND and XOR planes of one byte per
// pixel (0 or 1), an arrow with a white border on a transparent background.
struct CursorShape {
    int32_t width = 32, height = 32;
    std::vector<uint8_t> andPlane, xorPlane;
    // Pixels the cursor changes: not AND 1 / XOR 0.
    uint32_t ChangedPixels() const;
};
CursorShape ArrowCursor();

// FNV-1a over the bytes of a screen of 16-bit pixels (rows `stride` bytes
// apart), so that two programs can tell they drew the same picture.
uint32_t ScreenChecksum(const uint8_t* screen, int32_t stride);

}  // namespace kdxcases
