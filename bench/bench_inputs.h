// The inputs every case of the suite shares: the display opened once through
// the host, the frame buffer as the host maps it, and the realistic operands
// (a screen-sized source, text masks, random segments, polygons), each built
// once from a fixed seed so that the driver and its peers draw the same work.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "host/host.h"
#include "bench/draw_cases/case_inputs.h"

namespace kdxbench {

constexpr int32_t screenWidth = kdxhost::panelWidth;
constexpr int32_t screenHeight = kdxhost::panelHeight;
constexpr int32_t screenPixels = screenWidth * screenHeight;
constexpr int32_t screenStride = kdxhost::panelStride;

// The display, opened on first use; CloseDisplay ends it before exit.
kdxhost::Display& TheDisplay();
void CloseDisplay();

// The panel's pixels, as the host maps them: the same memory the driver
// draws into.
uint16_t* FrameBuffer();
uint8_t* FrameBufferBytes();

// Screen-sized 16-bpp bitmap of random pixels.
kdxhost::Bitmap& SourceBitmap();
// 160 x 120 16-bpp bitmap of random pixels, for the stretch.
kdxhost::Bitmap& SmallSourceBitmap();
// 8 x 8 16-bpp pattern of random pixels, and a brush of it.
kdxhost::Bitmap& PatternBitmap();
kdxhost::Brush& PatternBrush();

// Text coverage in the proportions of a screen of text: about 30 % empty,
// 30 % full and 40 % partial. The 1-bit mask draws them per byte of eight
// pixels (0x00, 0xFF or a mix), the 4-bit mask per pixel (0, 15 or 1..14).
kdxhost::Bitmap& TextMask1();
kdxhost::Bitmap& TextMask4();

using Segment = kdxcases::Segment;
// Random segments with both ends anywhere on the screen.
const std::vector<Segment>& RandomSegments();

// Polygons in 28.4 coordinates.
struct Polygon {
    const char* name;
    std::vector<POINTFIX> points;
};
const Polygon& FivePointStar();
const Polygon& FiftyVertexPolygon();
// 1000 random points, joined in random order: it crosses itself everywhere.
const Polygon& ThousandVertexStar();

}  // namespace kdxbench
