/*
 * Hands the suite its display and its drawing operands, each built on first use in a
 * function-local static and returned by reference, so later calls share one object. The operands
 * with random content each seed their own generator, so their content does not depend on which is
 * asked for first. The display sits in a slot that can be emptied again, and both frame buffer
 * accessors go through TheDisplay, so asking for the pixels may open it. The polygons end up as
 * 28.4 points, either copied from the shared case inputs or generated here.
 */
#include "bench/bench_inputs.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "bench/draw_cases/case_inputs.h"

namespace kdxbench {

namespace {

// Returned by reference so that TheDisplay can fill the same slot that CloseDisplay empties.
std::unique_ptr<kdxhost::Display>& DisplaySlot() {
    static std::unique_ptr<kdxhost::Display> display;
    return display;
}

// The generator is drawn from row by row, left to right, so seed and bitmap size together fix the
// content.
void FillRandom(kdxhost::Bitmap& bitmap, uint32_t seed) {
    std::mt19937 random(seed);
    for (int32_t y = 0; y < bitmap.Height(); ++y)
        for (int32_t x = 0; x < bitmap.Width(); ++x) bitmap.Set(x, y, random());
}

// 0 (empty), 1 (full) or 2 (partial) with the text proportions.
int CoverageClass(std::mt19937& random) {
    // Rolls 0 to 2 give empty, 3 to 5 full and 6 to 9 partial.
    const uint32_t roll = random() % 10;
    return roll < 3 ? 0 : roll < 6 ? 1 : 2;
}

}  // namespace

kdxhost::Display& TheDisplay() {
    std::unique_ptr<kdxhost::Display>& display = DisplaySlot();
    if (!display) {
        display = std::make_unique<kdxhost::Display>();
        // A failure ends the process here, so callers need not check the reference they get.
        if (!display->Open()) {
            std::fprintf(stderr, "bench: the display did not open: %s\n", display->Error().c_str());
            std::exit(1);
        }
    }
    return *display;
}

// References obtained from TheDisplay dangle after this, and a later call to TheDisplay opens a
// new display.
void CloseDisplay() { DisplaySlot().reset(); }

uint8_t* FrameBufferBytes() { return TheDisplay().FrameBuffer(); }
uint16_t* FrameBuffer() { return reinterpret_cast<uint16_t*>(FrameBufferBytes()); }

kdxhost::Bitmap& SourceBitmap() {
    static kdxhost::Bitmap bitmap(screenWidth, screenHeight, BMF_16BPP);
    // The comma expression makes the fill part of a static's initialisation, so it runs on the
    // first call and not again.
    static const bool filled = (FillRandom(bitmap, 11), true);
    (void)filled;
    return bitmap;
}

kdxhost::Bitmap& SmallSourceBitmap() {
    static kdxhost::Bitmap bitmap(screenWidth / 2, screenHeight / 2, BMF_16BPP);
    static const bool filled = (FillRandom(bitmap, 12), true);
    (void)filled;
    return bitmap;
}

kdxhost::Bitmap& PatternBitmap() {
    static kdxhost::Bitmap pattern(8, 8, BMF_16BPP);
    static const bool filled = (FillRandom(pattern, 13), true);
    (void)filled;
    return pattern;
}

kdxhost::Brush& PatternBrush() {
    // Calling PatternBitmap here fills the pattern before the brush is made, and also makes the
    // pattern outlive the brush at exit.
    static kdxhost::Brush brush(PatternBitmap());
    return brush;
}

kdxhost::Bitmap& TextMask1() {
    static kdxhost::Bitmap b(screenWidth, screenHeight, BMF_1BPP);
    static const bool filled = [] {
        std::mt19937 random(14);
        for (int32_t y = 0; y < b.Height(); ++y) {
            uint8_t* row = b.Row(y);
            for (int32_t i = 0; i < screenWidth / 8; ++i) {
                const int kind = CoverageClass(random);
                // The partial value lies in 1 to 254, so it cannot turn into an empty or a full
                // byte.
                row[i] = kind == 0 ? 0x00 : kind == 1 ? 0xFF : static_cast<uint8_t>(1 + random() % 254);
            }
        }
        return true;
    }();
    (void)filled;
    return b;
}

kdxhost::Bitmap& TextMask4() {
    static kdxhost::Bitmap b(screenWidth, screenHeight, BMF_4BPP);
    static const bool filled = [] {
        std::mt19937 random(15);
        for (int32_t y = 0; y < b.Height(); ++y)
            for (int32_t x = 0; x < b.Width(); ++x) {
                const int kind = CoverageClass(random);
                b.Set(x, y, kind == 0 ? 0 : kind == 1 ? 15 : 1 + random() % 14);
            }
        return true;
    }();
    (void)filled;
    return b;
}

const std::vector<Segment>& RandomSegments() {
    static const std::vector<Segment> segments = [] {
        std::mt19937 random(16);
        std::vector<Segment> list(10000);
        for (Segment& s : list) {
            s.x0 = static_cast<int32_t>(random() % screenWidth);
            s.y0 = static_cast<int32_t>(random() % screenHeight);
            s.x1 = static_cast<int32_t>(random() % screenWidth);
            s.y1 = static_cast<int32_t>(random() % screenHeight);
        }
        return list;
    }();
    return segments;
}

namespace {

// Rounds to the nearest sixteenth of a pixel, so 2.5 becomes 40.
POINTFIX Fix(double x, double y) { return POINTFIX{static_cast<FIX>(std::lround(x * 16)), static_cast<FIX>(std::lround(y * 16))}; }

// The polygons the device's cases share (bench/draw_cases/case_inputs.h),
// whose spans the peers fill.
Polygon PolygonOf(const char* name, const std::vector<kdxcases::Point>& points) {
    // The name's pointer is stored, not its text, so it must outlive the polygon, as the literals
    // passed below do.
    Polygon polygon{name, {}};
    for (const kdxcases::Point& p : points) polygon.points.push_back(POINTFIX{p.x, p.y});
    return polygon;
}

}  // namespace

const Polygon& FivePointStar() {
    static const Polygon star = PolygonOf("5-point star", kdxcases::RegularPentagram());
    return star;
}

const Polygon& FiftyVertexPolygon() {
    static const Polygon polygon = PolygonOf("50-vertex polygon", kdxcases::FiftyVertexPolygon());
    return polygon;
}

const Polygon& ThousandVertexStar() {
    static const Polygon star = [] {
        Polygon p{"1000-vertex star", {}};
        std::mt19937 random(18);
        for (int k = 0; k < 1000; ++k) {
            // Coordinates are whole sixteenths, so Fix restores them exactly: a remainder of 37
            // becomes 2.3125 and then 37 again.
            const double x = static_cast<double>(random() % (screenWidth * 16)) / 16;
            const double y = static_cast<double>(random() % (screenHeight * 16)) / 16;
            p.points.push_back(Fix(x, y));
        }
        return p;
    }();
    return star;
}

}  // namespace kdxbench
