// Conversion of 28.4 segments into Bresenham form: worked segments, every
// octant, half-way end points and ties, and the pixels it selects against the
// rounded geometric line.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <vector>

#include "line_test_support.h"
#include "raster/segment_conversion.h"

using namespace linetest;

namespace {

struct Expected {
    int32_t x, y, count, dM, dN, e, octant;
};

::testing::AssertionResult Converts(POINTFIX a, POINTFIX b, const Expected& want) {
    SegmentLine s{};
    if (!ConvertSegment(a, b, nullptr, &s)) return ::testing::AssertionFailure() << "segment dropped";
    const Expected got{s.xStart, s.yStart, s.pixelCount, s.majorDelta, s.minorDelta, s.errorTerm, s.octant};
    if (std::memcmp(&got, &want, sizeof got) != 0 || s.unclippedCount != s.pixelCount) {
        return ::testing::AssertionFailure()
               << "got start (" << got.x << ", " << got.y << ") count " << got.count << " dM " << got.dM << " dN "
               << got.dN << " e " << got.e << " octant " << got.octant << " unclipped " << s.unclippedCount;
    }
    return ::testing::AssertionSuccess();
}

std::vector<Point> PixelsOf(POINTFIX a, POINTFIX b) {
    SegmentLine s{};
    if (!ConvertSegment(a, b, nullptr, &s)) return {};
    return ReferencePixels(ParamsOf(s));
}

TEST(SegmentConversion, HorizontalSegmentStopsBeforeItsEndPixel) {
    EXPECT_TRUE(Converts({0, 0}, {160, 0}, {0, 0, 10, 160, 0, -81, 0}));
    std::vector<Point> row;
    for (int32_t x = 0; x < 10; ++x) row.push_back({x, 0});
    EXPECT_EQ(PixelsOf({0, 0}, {160, 0}), row);
}

TEST(SegmentConversion, HalfWayMinorPositionsTakeTheSmallerY) {
    EXPECT_TRUE(Converts({0, 0}, {160, 80}, {0, 0, 10, 160, 80, -81, 0}));
    const std::vector<Point> forward = {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2},
                                        {5, 2}, {6, 3}, {7, 3}, {8, 4}, {9, 4}};
    EXPECT_EQ(PixelsOf({0, 0}, {160, 80}), forward);
}

TEST(SegmentConversion, BackwardSegmentSharesTheInnerPixels) {
    EXPECT_TRUE(Converts({160, 80}, {0, 0}, {10, 5, 10, 160, 80, -80, 4}));
    const std::vector<Point> backward = {{10, 5}, {9, 4}, {8, 4}, {7, 3}, {6, 3},
                                         {5, 2},  {4, 2}, {3, 1}, {2, 1}, {1, 0}};
    EXPECT_EQ(PixelsOf({160, 80}, {0, 0}), backward);
}

// The 160 x 80 segment mirrored into every octant from pixel (20, 20): the
// octant follows the direction; the error term is -81 where exact halves
// round to the lower minor index of the normalised segment and -80 where they
// round up.
TEST(SegmentConversion, EveryOctant) {
    struct Case {
        int32_t dx, dy;
        Expected want;
    };
    const Case cases[] = {
        {160, 80, {20, 20, 10, 160, 80, -81, 0}},   {80, 160, {20, 20, 10, 160, 80, -81, 1}},
        {-80, 160, {20, 20, 10, 160, 80, -81, 2}},  {-160, 80, {20, 20, 10, 160, 80, -81, 3}},
        {-160, -80, {20, 20, 10, 160, 80, -80, 4}}, {-80, -160, {20, 20, 10, 160, 80, -81, 5}},
        {80, -160, {20, 20, 10, 160, 80, -81, 6}},  {160, -80, {20, 20, 10, 160, 80, -80, 7}},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(Converts({320, 320}, {320 + c.dx, 320 + c.dy}, c.want)) << c.dx << ", " << c.dy;
    }
}

// Fractional end points and exact halves, in every direction.
TEST(SegmentConversion, FractionalAndHalfWayEnds) {
    struct Case {
        const char* name;
        POINTFIX a, b;
        Expected want;
    };
    const Case cases[] = {
        // A start exactly half-way along the major axis lights the pixel
        // behind it, except on lines running up, where it lights the pixel
        // ahead.
        {"right from 1/2", {8, 0}, {168, 0}, {0, 0, 10, 160, 0, -81, 0}},
        {"right from 9/16", {9, 0}, {169, 0}, {1, 0, 10, 160, 0, -81, 0}},
        {"left from 1/2", {8, 0}, {-152, 0}, {1, 0, 10, 160, 0, -81, 3}},
        {"left from 7/16", {7, 0}, {-153, 0}, {0, 0, 10, 160, 0, -81, 3}},
        {"down from 1/2", {0, 8}, {0, 168}, {0, 0, 10, 160, 0, -81, 1}},
        {"down from 9/16", {0, 9}, {0, 169}, {0, 1, 10, 160, 0, -81, 1}},
        {"up from 1/2", {0, 8}, {0, -152}, {0, 0, 10, 160, 0, -81, 6}},
        {"up from 9/16", {0, 9}, {0, -151}, {0, 1, 10, 160, 0, -81, 6}},
        // On a half-way minor position the lower normalised index is taken.
        {"row 1/2 rightwards", {0, 8}, {160, 8}, {0, 0, 10, 160, 0, -1, 0}},
        {"row 1/2 leftwards", {160, 8}, {0, 8}, {10, 0, 10, 160, 0, -1, 3}},
        {"column 1/2 downwards", {8, 0}, {8, 160}, {0, 0, 10, 160, 0, -1, 1}},
        {"column 1/2 upwards", {8, 160}, {8, 0}, {0, 10, 10, 160, 0, -1, 6}},
        // Diagonals.
        {"diagonal from (1/2, 0)", {8, 0}, {168, 160}, {1, 0, 10, 160, 160, -1, 0}},
        {"diagonal from (0, 1/2)", {0, 8}, {160, 168}, {0, 0, 10, 160, 160, -1, 0}},
        {"diagonal up from (0, 1/2)", {0, 8}, {160, -152}, {0, 0, 10, 160, 160, -160, 7}},
        {"diagonal fractional", {3, 11}, {163, 171}, {1, 1, 10, 160, 160, -1, 0}},
        // General fractional segments.
        {"shallow", {37, -21}, {301, 95}, {3, -1, 16, 264, 116, -135, 0}},
        {"leftwards", {-99, 55}, {-400, 230}, {-7, 4, 18, 301, 175, -178, 3}},
    };
    for (const Case& c : cases) EXPECT_TRUE(Converts(c.a, c.b, c.want)) << c.name;
}

TEST(SegmentConversion, SegmentsWithinOnePixelDrawNothing) {
    const POINTFIX points[] = {{0, 0}, {5, 5}, {8, 8}, {-8, 15}, {-1, -1}, {31, -17}, {0x7FFFFFF0, -0x7FFFFFF0}};
    SegmentLine s{};
    for (const POINTFIX& p : points) {
        EXPECT_FALSE(ConvertSegment(p, p, nullptr, &s)) << p.x << ", " << p.y;
        for (const POINTFIX& d : {POINTFIX{1, 0}, POINTFIX{0, 1}, POINTFIX{-1, 1}, POINTFIX{1, -1}}) {
            POINTFIX q{p.x + d.x, p.y + d.y};
            SegmentLine t{};
            // A step of 1/16 lights at most one pixel.
            if (ConvertSegment(p, q, nullptr, &t)) {
                EXPECT_EQ(t.pixelCount, 1) << p.x << ", " << p.y;
            }
        }
    }
}

// Random fractional segments in every direction: every pixel lies on the
// rounded line, consecutive along the major axis, starting in the start
// point's pixel or its neighbour and ending before the end point's pixel
// or on it.
TEST(SegmentConversion, PixelsFollowTheRoundedLine) {
    std::mt19937 random(7711);
    std::uniform_int_distribution<int32_t> coordinate(-1600, 1600);
    int drawn = 0;
    for (int trial = 0; trial < 20000; ++trial) {
        POINTFIX a{coordinate(random), coordinate(random)};
        POINTFIX b{coordinate(random), coordinate(random)};
        if (trial % 4 == 1) b.y = a.y + (b.x - a.x);  // diagonals
        if (trial % 4 == 2) {
            // Slope 1/2 between pixel centres: a tie at every other pixel.
            a = {a.x & ~15, a.y & ~15};
            const int32_t k = 16 * (coordinate(random) / 32);
            const int32_t sign = (trial & 8) ? -1 : 1;
            b = (trial & 16) ? POINTFIX{a.x + 2 * k, a.y + sign * k} : POINTFIX{a.x + sign * k, a.y + 2 * k};
        }
        if (trial % 8 == 3) b.x = a.x;  // verticals
        SegmentLine s{};
        if (!ConvertSegment(a, b, nullptr, &s)) continue;
        ++drawn;
        const std::vector<Point> pixels = ReferencePixels(ParamsOf(s));
        const int64_t dx = int64_t{b.x} - a.x, dy = int64_t{b.y} - a.y;
        const bool xMajor = std::llabs(dx) >= std::llabs(dy);
        const int32_t step = xMajor ? (dx >= 0 ? 1 : -1) : (dy >= 0 ? 1 : -1);
        for (size_t k = 0; k < pixels.size(); ++k) {
            ASSERT_TRUE(OnRoundedLine(a, b, pixels[k]))
                << "trial " << trial << " (" << a.x << ", " << a.y << ") - (" << b.x << ", " << b.y << ") pixel "
                << k << " (" << pixels[k].x << ", " << pixels[k].y << ")";
        }
        // Major coordinates of the pixels holding the ends (centres at
        // multiples of 16, so the nearest one).
        const auto nearest = [](int64_t v) { return static_cast<int32_t>((v + 8) >> 4); };
        const int32_t major0 = xMajor ? pixels.front().x : pixels.front().y;
        const int32_t majorLast = xMajor ? pixels.back().x : pixels.back().y;
        const int32_t startPixel = nearest(xMajor ? a.x : a.y);
        const int32_t endPixel = nearest(xMajor ? b.x : b.y);
        EXPECT_LE(std::abs(major0 - startPixel), 1) << "trial " << trial;
        EXPECT_LE(std::abs(majorLast + step - endPixel), 1) << "trial " << trial;
        EXPECT_EQ(majorLast - major0, step * (s.pixelCount - 1));
        EXPECT_EQ(s.octant, (dx < 0 ? 3 : 0) ^ (xMajor ? 0 : 1) ^ (dy < 0 ? 7 : 0)) << "trial " << trial;
    }
    EXPECT_GT(drawn, 15000);
}

// Deltas are held in 32 bits by the line record: a segment as long as the
// whole 28.4 range is dropped, one just within it is drawn.
TEST(SegmentConversion, SegmentTooLongForTheLineRecordIsDropped) {
    SegmentLine s{};
    EXPECT_FALSE(ConvertSegment({INT32_MIN, 0}, {INT32_MAX, 0}, nullptr, &s));
    EXPECT_FALSE(ConvertSegment({INT32_MAX, INT32_MAX}, {INT32_MIN, INT32_MIN}, nullptr, &s));
    EXPECT_FALSE(ConvertSegment({5, INT32_MIN}, {-3, INT32_MAX}, nullptr, &s));
    EXPECT_FALSE(ConvertSegment({-(1 << 30), 0}, {(1 << 30), 0}, nullptr, &s));  // 2^31 units

    ASSERT_TRUE(ConvertSegment({-(1 << 30), 0}, {(1 << 30) - 1, 0}, nullptr, &s));
    EXPECT_EQ(s.majorDelta, INT32_MAX);
    EXPECT_EQ(s.xStart, -(1 << 26));
    EXPECT_EQ(s.pixelCount, 1 << 27);
    EXPECT_EQ(s.octant, 0);

    ASSERT_TRUE(ConvertSegment({0, INT32_MAX}, {0, 0}, nullptr, &s));
    EXPECT_EQ(s.majorDelta, INT32_MAX);
    EXPECT_EQ(s.octant, 6);
    EXPECT_EQ(s.yStart, 1 << 27);  // the start lies 1/16 before this pixel's centre
}

}  // namespace
