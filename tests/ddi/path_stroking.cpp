// DrvStrokePath through the host, as the graphics subsystem calls it: paths
// on subsystem bitmaps of every format (top-down and bottom-up), on device
// bitmaps and on the screen, with trivial, rectangular and complex clips,
// styles and mixes. Expected pixels come from the rounded geometric line.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "host/host.h"
#include "tests/support/image_compare.h"

using namespace kdxhost;

namespace {

// Strokes paths through the host's DrvStrokePath and compares the target with a second surface
// painted by a simple model of the line. SegmentPixels is that model: it lists a segment's pixels
// with exact integer rounding, and the tests then apply clip, style and mix to them by hand.
// SamePixels compares the two surfaces as pixel values. The fixture opens a fresh display for each
// test, and targets range from bitmaps of each depth to a device bitmap and the screen.
struct Pixel {
    int32_t x;
    int32_t y;
    bool operator==(const Pixel&) const = default;
};

// Rounds num / den (den > 0) to the nearest integer; an exact half goes down
// or up as asked.
int64_t RoundRatio(int64_t num, int64_t den, bool halfDown) {
    // Doubling turns the half into a whole number, so no precision is lost. With den 10, num 15
    // gives 1 when halves go down and 2 when they go up.
    const int64_t twice = 2 * num;
    if (halfDown) {
        // ceil((2 num - den) / (2 den))
        const int64_t n = twice - den, d = 2 * den;
        // Integer division truncates towards zero, so each sign needs its own form to get a true
        // ceiling. For num -5 and den 10, n is -20 and d is 20, which gives -1: the half goes
        // down, not towards zero.
        return n >= 0 ? (n + d - 1) / d : -((-n) / d);
    }
    // floor((2 num + den) / (2 den))
    const int64_t n = twice + den, d = 2 * den;
    // The floor is the mirror case: a negative n is rounded away from zero. For num -5 and den 10,
    // n is 0 and the result is 0, so the half goes up.
    return n >= 0 ? n / d : -((-n + d - 1) / d);
}

// The pixels of a segment between two pixel centres: one per major
// coordinate from the start pixel up to (not including) the end pixel, each
// the nearest to the line. Exact halves go to the smaller y on lines with
// |dx| >= |dy|; on steeper lines to the smaller x when the line runs right
// (or straight down or up), the larger x when it runs left.
std::vector<Pixel> SegmentPixels(Pixel a, Pixel b) {
    std::vector<Pixel> pixels;
    const int64_t dx = b.x - a.x, dy = b.y - a.y;
    // An exact diagonal counts as x-major, though it has no ties to decide.
    const bool xMajor = std::llabs(dx) >= std::llabs(dy);
    const int64_t n = xMajor ? std::llabs(dx) : std::llabs(dy);
    // Leaving out the end pixel lets the next segment of a polyline paint the shared corner just
    // once, which matters for mixes such as XOR. A segment of length zero gives no pixels and
    // never reaches the division by n.
    for (int64_t k = 0; k < n; ++k) {
        if (xMajor) {
            const int64_t x = a.x + (dx > 0 ? k : -k);
            // The start is scaled by n, so the whole coordinate is rounded, not just the offset.
            // From (10, 5) to (0, 0), step 1 is 45 / 10, a half that goes down to 4.
            const int64_t y = RoundRatio(a.y * n + k * dy, n, true);
            pixels.push_back({static_cast<int32_t>(x), static_cast<int32_t>(y)});
        } else {
            const int64_t y = a.y + (dy > 0 ? k : -k);
            // The tie rule follows the direction. From (20, 20), step 1 towards (26, 32) is 20.5
            // and goes down to 20, while towards (14, 32) it is 19.5 and goes up to 20, so both
            // stay in the starting column.
            const int64_t x = RoundRatio(a.x * n + k * dx, n, dx >= 0);
            pixels.push_back({static_cast<int32_t>(x), static_cast<int32_t>(y)});
        }
    }
    return pixels;
}

// Right and bottom are outside, so a rectangle whose edges meet or are swapped contains no pixel.
bool Inside(const RECTL& r, Pixel p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

std::vector<uint32_t> Values(const PixelView& view) {
    std::vector<uint32_t> values;
    for (int32_t y = 0; y < view.height; ++y) {
        for (int32_t x = 0; x < view.width; ++x) values.push_back(view.Get(x, y));
    }
    return values;
}

// Turns a raw value into 0xRRGGBB: small depths are stretched to the full range of grey, 16 bpp is
// split as 5-6-5, and deeper values keep their low 24 bits. For example, 0xF800 becomes 0xFF0000.
uint32_t Grey(int32_t bpp, uint32_t v) {
    if (bpp <= 8) return (v * 255u / ((1u << bpp) - 1u)) * 0x010101u;
    if (bpp == 16) return ((v >> 11 & 31u) * 255u / 31u) << 16 | ((v >> 5 & 63u) * 255u / 63u) << 8 | (v & 31u) * 255u / 31u;
    return v & 0xFFFFFFu;
}

::testing::AssertionResult SamePixels(const PixelView& expected, const PixelView& actual, const std::string& name) {
    const int32_t bpp = expected.bitsPerPixel;
    return PixelValuesEqual(Values(expected), Values(actual), expected.width, expected.height,
                            [bpp](uint32_t v) { return Grey(bpp, v); }, name);
}

// 32 bpp is a case of its own because shifting a 32-bit value by 32 is undefined.
uint32_t Mask(int32_t bpp) { return bpp == 32 ? 0xFFFFFFFFu : (1u << bpp) - 1u; }

class StrokeThroughHost : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(display.Open()) << display.Error(); }
    Display display;
};

// The low byte is the mix for the foreground and the next byte the one for the background.
constexpr MIX copyPen = R2_COPYPEN | (R2_COPYPEN << 8);

TEST_F(StrokeThroughHost, WorkedSegmentsForwardAndBackward) {
    const std::vector<Pixel> forward = {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}, {6, 3}, {7, 3}, {8, 4}, {9, 4}};
    // The same line run the other way covers the same pixels except at the ends: (10, 5) is now
    // painted and (0, 0) is left out.
    const std::vector<Pixel> backward = {{10, 5}, {9, 4}, {8, 4}, {7, 3}, {6, 3},
                                         {5, 2},  {4, 2}, {3, 1}, {2, 1}, {1, 0}};
    struct Case {
        FIX x0, y0, x1, y1;
        std::vector<Pixel> lit;
    };
    // These are raw 28.4 coordinates with 16 units to a pixel, so 160 and 80 mean pixel (10, 5).
    const Case cases[] = {
        {0, 0, 160, 0, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}, {8, 0}, {9, 0}}},
        {0, 0, 160, 80, forward},
        {160, 80, 0, 0, backward},
    };
    for (const Case& c : cases) {
        Bitmap target(16, 8, BMF_16BPP);
        Bitmap expected(16, 8, BMF_16BPP);
        for (const Pixel& p : c.lit) expected.Set(p.x, p.y, 0xF800);
        Path path;
        path.MoveTo(c.x0, c.y0).LineTo(c.x1, c.y1);
        Brush brush(0xF800);
        ASSERT_EQ(display.DrvStrokePath(target, &path, nullptr, nullptr, &brush, nullptr, nullptr, copyPen), TRUE);
        EXPECT_TRUE(SamePixels(expected.Pixels(), target.Pixels(), "worked." + std::to_string(c.x0)));
    }
}

// Slopes of 1/2 and 2 from one centre in all eight directions: every other
// pixel lies exactly half-way between two, and the tie rules decide.
TEST_F(StrokeThroughHost, HalfWayTiesInEveryDirection) {
    const Pixel centre{20, 20};
    // Each end is 12 pixels away along one axis and 6 along the other, so every odd step is a tie:
    // six in each direction.
    const Pixel ends[] = {{32, 26}, {26, 32}, {14, 32}, {8, 26}, {8, 14}, {14, 8}, {26, 8}, {32, 14}};
    for (const Pixel& end : ends) {
        Bitmap target(41, 41, BMF_8BPP);
        Bitmap expected(41, 41, BMF_8BPP);
        for (const Pixel& p : SegmentPixels(centre, end)) expected.Set(p.x, p.y, 0xC7);
        Path path;
        path.MoveToPixel(centre.x, centre.y).LineToPixel(end.x, end.y);
        Brush brush(0xC7);
        ASSERT_EQ(display.DrvStrokePath(target, &path, nullptr, nullptr, &brush, nullptr, nullptr, copyPen), TRUE);
        EXPECT_TRUE(SamePixels(expected.Pixels(), target.Pixels(),
                               "ties." + std::to_string(end.x) + "." + std::to_string(end.y)));
    }
}

// Random closed polylines between pixel centres, solid, in every bitmap
// format, top-down and bottom-up, with a clip of several rectangles.
TEST_F(StrokeThroughHost, PolylinesOnEveryBitmapFormat) {
    const ULONG formats[] = {BMF_1BPP, BMF_2BPP, BMF_4BPP, BMF_8BPP, BMF_16BPP, BMF_24BPP, BMF_32BPP};
    const std::vector<RECTL> rects = {{0, 0, 40, 20}, {50, 3, 77, 30}, {5, 30, 45, 57}, {60, 40, 61, 57}};
    std::mt19937 random(2718);
    // The range goes past the 77 x 57 bitmap on all sides, so segments also start, end or pass
    // outside it and have to be cut by the clip.
    std::uniform_int_distribution<int32_t> coordinate(-10, 86);
    for (ULONG format : formats) {
        for (bool bottomUp : {false, true}) {
            for (int clipKind = 0; clipKind < 3; ++clipKind) {
                std::vector<Pixel> points;
                for (int i = 0; i < 9; ++i) points.push_back({coordinate(random), coordinate(random)});
                // With the trivial clip nothing cuts the line, so the points must already lie
                // within the bitmap.
                if (clipKind == 0) {
                    for (Pixel& p : points) p = {std::clamp(p.x, 0, 76), std::clamp(p.y, 0, 56)};
                }
                Bitmap target(77, 57, format, bottomUp);
                Bitmap expected(77, 57, format, bottomUp);
                const int32_t bpp = target.BitsPerPixel();
                const uint32_t colour = static_cast<uint32_t>(random());
                target.Fill(0x5A5A5A5Au & Mask(bpp));
                expected.Fill(0x5A5A5A5Au & Mask(bpp));

                Path path;
                path.MoveToPixel(points[0].x, points[0].y);
                for (size_t i = 1; i < points.size(); ++i) path.LineToPixel(points[i].x, points[i].y);
                path.Close();
                ClipRegion trivial;
                ClipRegion one(RECTL{10, 5, 70, 50});
                ClipRegion many(rects);
                ClipRegion* clip = clipKind == 0 ? &trivial : clipKind == 1 ? &one : &many;
                // Lists the same rectangles as the chosen clip for the model. They do not overlap,
                // and with a copy pen a pixel painted twice, as at crossings, keeps its colour.
                const std::vector<RECTL> visible = clipKind == 0   ? std::vector<RECTL>{{0, 0, 77, 57}}
                                                   : clipKind == 1 ? std::vector<RECTL>{{10, 5, 70, 50}}
                                                                   : rects;
                for (size_t i = 0; i < points.size(); ++i) {
                    // The index wraps to 0 after the last point, which matches the segment that
                    // Close adds.
                    for (const Pixel& p : SegmentPixels(points[i], points[(i + 1) % points.size()])) {
                        for (const RECTL& r : visible) {
                            if (Inside(r, p)) expected.Set(p.x, p.y, colour);
                        }
                    }
                }
                Brush brush(colour);
                ASSERT_EQ(display.DrvStrokePath(target, &path, clip, nullptr, &brush, nullptr, nullptr, copyPen), TRUE);
                const std::string name = "polyline.format" + std::to_string(format) + (bottomUp ? ".bottomup" : "") +
                                         ".clip" + std::to_string(clipKind);
                EXPECT_TRUE(SamePixels(expected.Pixels(), target.Pixels(), name));
                // The picture comparison sees pixels only, so writes that land elsewhere in the
                // bitmap's memory need checks of their own.
                EXPECT_TRUE(target.GuardsIntact()) << name;
                EXPECT_TRUE(target.PaddingIntact()) << name;
            }
        }
    }
}

// Style array {3, 1} with R2_COPYPEN for the dashes and R2_NOT for the gaps,
// and LA_STARTGAP, on 24-bit and sub-byte bitmaps: the operation changes per
// pixel.
TEST_F(StrokeThroughHost, StyledMixesPerPixel) {
    for (ULONG format : {BMF_1BPP, BMF_2BPP, BMF_4BPP, BMF_24BPP}) {
        for (FLONG flags : {FLONG{0}, LA_STARTGAP}) {
            Bitmap target(48, 4, format);
            Bitmap expected(48, 4, format);
            const int32_t bpp = target.BitsPerPixel();
            // At 1 and 2 bpp both values are cut to 1, so the dashes match the background there
            // and only the gaps show, as 0 and 2.
            const uint32_t background = 0x00C3A5u & Mask(bpp);
            const uint32_t pen = 0x0F1E2Du & Mask(bpp);
            target.Fill(background);
            expected.Fill(background);
            for (int32_t x = 2; x < 42; ++x) {
                // The style repeats every 4 pixels from x = 2: three of dash, then one of gap, so
                // x = 5 is the first gap. The inequality acts as an exclusive or, and LA_STARTGAP
                // swaps the two roles.
                const bool gap = ((x - 2) % 4 == 3) != (flags == LA_STARTGAP);
                expected.Set(x, 1, gap ? (~background & Mask(bpp)) : pen);
            }
            Path path;
            path.MoveToPixel(2, 1).LineToPixel(42, 1);
            LineAttributes attributes(flags, {3, 1});
            Brush brush(pen);
            ASSERT_EQ(display.DrvStrokePath(target, &path, nullptr, nullptr, &brush, nullptr, &attributes,
                                            R2_COPYPEN | (R2_NOT << 8)),
                      TRUE);
            EXPECT_TRUE(SamePixels(expected.Pixels(), target.Pixels(),
                                   "styled.format" + std::to_string(format) + ".flags" + std::to_string(flags)));
        }
    }
}

// XOR with LA_ALTERNATE over two clip rectangles: every other pixel counted
// from the first pixel drawn in each rectangle; drawing twice restores.
TEST_F(StrokeThroughHost, AlternateStyleRestartsPerClipRectangleAndXorRestores) {
    Bitmap target(64, 8, BMF_8BPP);
    target.Fill(0x11);
    Path path;
    path.MoveToPixel(0, 2).LineToPixel(60, 2);
    // Both rectangles begin at odd columns, so 3, 5, 7 and 31, 33 are lit. Counting from the start
    // of the path at x = 0 would light the even columns instead.
    ClipRegion clip(std::vector<RECTL>{{3, 0, 20, 8}, {31, 0, 50, 8}});
    LineAttributes attributes(LA_ALTERNATE);
    Brush brush(0xFF);
    // R2_NOP keeps the skipped pixels as they are, while the lit ones become 0x11 ^ 0xFF = 0xEE. A
    // second pass flips them back to 0x11.
    const MIX mix = R2_XORPEN | (R2_NOP << 8);
    ASSERT_EQ(display.DrvStrokePath(target, &path, &clip, nullptr, &brush, nullptr, &attributes, mix), TRUE);
    for (int32_t x = 0; x < 64; ++x) {
        const bool lit = (x >= 3 && x < 20 && (x - 3) % 2 == 0) || (x >= 31 && x < 50 && (x - 31) % 2 == 0);
        EXPECT_EQ(target.Get(x, 2), lit ? 0xEEu : 0x11u) << x;
    }
    ASSERT_EQ(display.DrvStrokePath(target, &path, &clip, nullptr, &brush, nullptr, &attributes, mix), TRUE);
    for (int32_t x = 0; x < 64; ++x) EXPECT_EQ(target.Get(x, 2), 0x11u) << x;
}

// 51 clip rectangles arrive as a batch of 50 and a batch of 1.
TEST_F(StrokeThroughHost, FiftyOneClipRectangles) {
    Bitmap target(120, 4, BMF_16BPP);
    std::vector<RECTL> rects;
    // Each rectangle is one column wide, at x = 0, 2 and so on up to 100. The line runs on to 110,
    // so the columns past 100 show that nothing is drawn beyond the last rectangle.
    for (int32_t i = 0; i < 51; ++i) rects.push_back(RECTL{2 * i, 0, 2 * i + 1, 4});
    ClipRegion clip(rects);
    Path path;
    path.MoveToPixel(0, 1).LineToPixel(110, 1);
    Brush brush(0x07E0);
    ASSERT_EQ(display.DrvStrokePath(target, &path, &clip, nullptr, &brush, nullptr, nullptr, copyPen), TRUE);
    for (int32_t x = 0; x < 120; ++x) EXPECT_EQ(target.Get(x, 1), (x % 2 == 0 && x <= 100) ? 0x07E0u : 0u) << x;
}

TEST_F(StrokeThroughHost, EmptyClipRectangleDrawsNothing) {
    Bitmap target(32, 32, BMF_16BPP);
    Path path;
    path.MoveToPixel(0, 0).LineToPixel(31, 31).LineToPixel(0, 31).Close();
    Brush brush(0xFFFF);
    // The rectangles have no height, no width, and a right edge left of the left one. The call
    // must still succeed, and since they share one target, a pixel drawn by any of them is found
    // at the end.
    for (const RECTL& r : {RECTL{0, 10, 32, 10}, RECTL{10, 0, 10, 32}, RECTL{20, 0, 10, 32}}) {
        ClipRegion clip(r);
        ASSERT_EQ(display.DrvStrokePath(target, &path, &clip, nullptr, &brush, nullptr, nullptr, copyPen), TRUE);
    }
    for (int32_t y = 0; y < 32; ++y) {
        for (int32_t x = 0; x < 32; ++x) ASSERT_EQ(target.Get(x, y), 0u) << x << ", " << y;
    }
}

TEST_F(StrokeThroughHost, DestinationWithoutPixelDepthFails) {
    // The run-length formats and format 0 have no fixed number of bits per pixel, so the call must
    // report failure.
    for (ULONG format : {BMF_4RLE, BMF_8RLE, ULONG{0}}) {
        Bitmap target(16, 16, format);
        Path path;
        path.MoveToPixel(0, 0).LineToPixel(10, 5);
        Brush brush(1);
        EXPECT_EQ(display.DrvStrokePath(target, &path, nullptr, nullptr, &brush, nullptr, nullptr, copyPen), FALSE)
            << format;
        // A bitmap of such a format may have no bytes at all, and then there is nothing to check.
        if (target.ByteCount() > 0) {
            EXPECT_TRUE(target.GuardsIntact());
        }
    }
}

TEST_F(StrokeThroughHost, DeviceBitmap) {
    std::unique_ptr<DeviceBitmap> target = display.CreateDeviceBitmap(40, 30, BMF_16BPP);
    ASSERT_NE(target, nullptr);
    target->Fill(0);
    Path path;
    path.MoveToPixel(2, 3).LineToPixel(37, 20).LineToPixel(5, 28);
    Brush brush(0x001F);
    ClipRegion clip(RECTL{0, 0, 40, 25});
    ASSERT_EQ(display.DrvStrokePath(*target, &path, &clip, nullptr, &brush, nullptr, nullptr, copyPen), TRUE);
    Bitmap expected(40, 30, BMF_16BPP);
    // The path stays open, so there are two segments and no way back to the start. The second runs
    // down to row 28, and the clip cuts it off from row 25 on.
    for (const auto& [a, b] : {std::pair<Pixel, Pixel>{{2, 3}, {37, 20}}, std::pair<Pixel, Pixel>{{37, 20}, {5, 28}}}) {
        for (const Pixel& p : SegmentPixels(a, b)) {
            if (p.y < 25) expected.Set(p.x, p.y, 0x001F);
        }
    }
    EXPECT_TRUE(SamePixels(expected.Pixels(), target->Pixels(), "devicebitmap"));
}

// On the screen the line goes through the cursor-aware line function; with
// no cursor shape the panel shows exactly the lines.
TEST_F(StrokeThroughHost, Screen) {
    display.ScreenPixels().Fill(0);
    const std::vector<Pixel> points = {{5, 7}, {300, 200}, {10, 230}, {319, 0}};
    Path path;
    path.MoveToPixel(points[0].x, points[0].y);
    for (size_t i = 1; i < points.size(); ++i) path.LineToPixel(points[i].x, points[i].y);
    path.Close();
    // The two rectangles leave rows 100 to 149 and the lower left corner uncovered. As the whole
    // panel is compared, anything drawn there fails the test.
    const std::vector<RECTL> rects = {{0, 0, 320, 100}, {100, 150, 320, 240}};
    ClipRegion clip(rects);
    Brush brush(0xFFE0);
    ASSERT_EQ(display.DrvStrokePath(display.Screen(), &path, &clip, nullptr, &brush, nullptr, nullptr, copyPen),
              TRUE);
    // The expected picture starts out as 0 everywhere, which is why the screen is filled with 0
    // before the stroke.
    Bitmap expected(panelWidth, panelHeight, BMF_16BPP);
    for (size_t i = 0; i < points.size(); ++i) {
        for (const Pixel& p : SegmentPixels(points[i], points[(i + 1) % points.size()])) {
            for (const RECTL& r : rects) {
                if (Inside(r, p)) expected.Set(p.x, p.y, 0xFFE0);
            }
        }
    }
    EXPECT_TRUE(SamePixels(expected.Pixels(), display.ScreenPixels(), "screen"));
}

}  // namespace
