/*
 * Builds drawing inputs in memory and reduces finished screens to a number for comparison. Each
 * random builder seeds its own std::mt19937, so its result depends neither on earlier calls nor on
 * their order. The raw generator output is reduced with masks and remainders because the standard
 * fixes that sequence, while the results of its distributions may differ between libraries.
 * Changing a seed or the order of draws changes the picture, and with it the checksums.
 */
#include "bench/draw_cases/case_inputs.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <random>

namespace kdxcases {

namespace {

// The generator comes by reference, so a second call continues the sequence instead of repeating
// it.
Pixels RandomPixels(int32_t width, int32_t height, std::mt19937& random) {
    Pixels p{width, height, std::vector<uint16_t>(static_cast<size_t>(width) * height)};
    for (uint16_t& v : p.values) v = static_cast<uint16_t>(random() & 0xFFFF);
    return p;
}

Point Fix(double x, double y) {
    return Point{static_cast<int32_t>(std::lround(x * 16)), static_cast<int32_t>(std::lround(y * 16))};
}

}  // namespace

Pixels StartingScreen() {
    std::mt19937 random(19);
    return RandomPixels(screenWidth, screenHeight, random);
}

Pixels CopySource() {
    return Pixels{screenWidth, screenHeight, std::vector<uint16_t>(static_cast<size_t>(screenPixels), 0x5A5A)};
}

Pixels StretchSource() {
    std::mt19937 random(3);
    return RandomPixels(screenWidth / 2, screenHeight / 2, random);
}

Rop3Operands Rop3Inputs() {
    std::mt19937 random(5);
    Rop3Operands operands;
    // The source must be drawn before the pattern, as both take from one sequence.
    operands.source = RandomPixels(screenWidth, screenHeight, random);
    operands.pattern = RandomPixels(8, 8, random);
    return operands;
}

std::vector<uint8_t> TextCoverage(int bitsPerPixel) {
    std::mt19937 random(7);
    const uint32_t full = bitsPerPixel == 1 ? 1 : 15;
    std::vector<uint8_t> coverage(static_cast<size_t>(screenPixels));
    for (uint8_t& value : coverage) {
        const uint32_t pick = random() % 10;
        // Only the mixed branch draws a second number. At 4 bits it yields 1 to 14, never empty or
        // full; at 1 bit it can only be 0 or 1 again.
        value = static_cast<uint8_t>(pick < 3   ? 0
                                     : pick < 6 ? full
                                                : (bitsPerPixel == 1 ? random() % 2 : 1 + random() % 14));
    }
    return coverage;
}

std::vector<Segment> RandomSegments() {
    std::mt19937 random(11);
    std::vector<Segment> segments(100);
    for (Segment& s : segments) {
        s.x0 = static_cast<int32_t>(random() % screenWidth);
        s.y0 = static_cast<int32_t>(random() % screenHeight);
        s.x1 = static_cast<int32_t>(random() % screenWidth);
        s.y1 = static_cast<int32_t>(random() % screenHeight);
    }
    return segments;
}

uint32_t SegmentPixels(const Segment& s) {
    // From (10, 20) to (13, 27) this is max(3, 7) = 7; a segment whose ends coincide gives 0.
    return static_cast<uint32_t>(std::max(std::abs(s.x1 - s.x0), std::abs(s.y1 - s.y0)));
}

std::vector<Point> FivePointStar() {
    // Consecutive points are not neighbours on the outline, so the edges cross.
    const Point pixels[] = {{160, 0}, {254, 240}, {6, 90}, {314, 90}, {66, 240}};
    std::vector<Point> points;
    for (const Point& p : pixels) points.push_back(Point{p.x * 16, p.y * 16});
    return points;
}

std::vector<Point> FiftyVertexPolygon() {
    std::mt19937 random(17);
    std::vector<Point> points;
    for (int k = 0; k < 50; ++k) {
        const double angle = k * 2 * std::numbers::pi / 50;
        // The radius stays from 70 to 114.99, which keeps x below 310 and y below 235, inside the
        // screen.
        const double radius = 70 + static_cast<double>(random() % 4500) / 100;
        points.push_back(Fix(160 + radius * std::cos(angle) * 1.3, 120 + radius * std::sin(angle)));
    }
    return points;
}

uint32_t CursorShape::ChangedPixels() const {
    uint32_t n = 0;
    for (size_t i = 0; i < andPlane.size(); ++i) n += !(andPlane[i] == 1 && xorPlane[i] == 0);
    return n;
}

CursorShape ArrowCursor() {
    CursorShape shape;
    const size_t n = static_cast<size_t>(shape.width) * shape.height;
    shape.andPlane.assign(n, 1);
    shape.xorPlane.assign(n, 0);
    // A triangle 24 rows high, black inside a white border.
    for (int32_t i = 0; i < 24; ++i)
        for (int32_t j = 0; j <= i / 2; ++j) {
            const size_t at = static_cast<size_t>(i) * shape.width + j;
            shape.andPlane[at] = 0;
            // Row 4 covers columns 0 to 2: white, black, white. Row 23 is all white and closes the
            // border.
            shape.xorPlane[at] = (j == 0 || j == i / 2 || i == 23) ? 1 : 0;
        }
    return shape;
}

uint32_t ScreenChecksum(const uint8_t* screen, int32_t stride) {
    uint32_t hash = 2166136261u;
    for (int32_t y = 0; y < screenHeight; ++y) {
        const uint8_t* row = screen + static_cast<size_t>(y) * stride;
        // Only the 640 pixel bytes of a row are hashed, so padding within a larger stride has no
        // effect.
        for (int32_t i = 0; i < screenWidth * 2; ++i) hash = (hash ^ row[i]) * 16777619u;
    }
    return hash;
}

}  // namespace kdxcases
