// Clipping of converted segments: a clipped segment lights exactly the
// unclipped segment's pixels inside the rectangle, for short and for very long
// segments, and reports the unclipped pixel count for the style.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "line_test_support.h"
#include "raster/line_clipping.h"
#include "raster/segment_conversion.h"

using namespace linetest;

namespace {

// Right and bottom are exclusive, so an empty or inverted rectangle holds no point.
bool Inside(const RECTL& r, Point p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

// Meant for points already known to be inside: it compares single coordinates, so a point far
// along an edge's line would pass too.
bool OnEdge(const RECTL& r, Point p) {
    return p.x == r.left || p.x == r.right - 1 || p.y == r.top || p.y == r.bottom - 1;
}

// Pixel k of a record, in closed form: the minor index after k pixels is
// floor((e + k dN + dM) / dM) steps from the start.
Point PixelAt(const LineParams& p, int64_t k) {
    // Unit steps (x, y) for each octant: the major step is taken at every pixel, the minor one
    // when the error term reaches 0. Octant 2, for example, goes down one row per pixel and now
    // and then one column left.
    static const int32_t major[8][2] = {{1, 0}, {0, 1}, {0, 1}, {-1, 0}, {-1, 0}, {0, -1}, {0, -1}, {1, 0}};
    static const int32_t minor[8][2] = {{0, 1}, {1, 0}, {-1, 0}, {0, 1}, {0, -1}, {-1, 0}, {1, 0}, {0, -1}};
    // The error term lies in [-dM, 0), so the dividend is not negative and the division rounds
    // down. With dM 10, dN 3 and e -5, pixels 0, 1 and 2 give 5, 8 and 11 tenths, so the first
    // minor step comes at pixel 2. A line without minor steps skips the division.
    const int64_t q = p.minorDelta == 0 ? 0
                                        : (int64_t{p.errorTerm} + k * p.minorDelta + p.majorDelta) / p.majorDelta;
    return {static_cast<int32_t>(p.xStart + major[p.octant][0] * k + minor[p.octant][0] * q),
            static_cast<int32_t>(p.yStart + major[p.octant][1] * k + minor[p.octant][1] * q)};
}

// The line counts only when drawn is true.
struct ClipOutcome {
    bool drawn;
    SegmentLine line;
};

// The points are in 28.4 units, 16 to a pixel, while the rectangle is in whole pixels.
ClipOutcome ConvertClipped(POINTFIX a, POINTFIX b, const RECTL& rect) {
    OrientedClip clip;
    BuildOrientedClip(rect, &clip);
    ClipOutcome out{};
    out.drawn = ConvertSegment(a, b, &clip, &out.line);
    return out;
}

// Random segments with fractional ends in every direction, against random
// rectangles (some empty, some covering everything).
TEST(LineClipping, ClippedSegmentLightsTheUnclippedPixelsInside) {
    // A fixed seed, so a trial number in a failure message names the same segment on every run.
    std::mt19937 random(4242);
    std::uniform_int_distribution<int32_t> coordinate(-40 * 16, 90 * 16);
    // The rectangles lie in -20 to 70 pixels and the end points in -40 to 90, so many segments
    // start or end outside.
    std::uniform_int_distribution<int32_t> edge(-20, 70);
    int octantsSeen[8] = {};
    int cut = 0;
    for (int trial = 0; trial < 40000; ++trial) {
        POINTFIX a{coordinate(random), coordinate(random)};
        POINTFIX b{coordinate(random), coordinate(random)};
        // Random ends would seldom give exactly horizontal or diagonal segments, which have
        // branches of their own in the conversion, so two trials in five force them. Bit 3 of the
        // trial number picks the diagonal's direction.
        if (trial % 5 == 1) b.y = a.y;
        if (trial % 5 == 2) b.y = a.y + (trial & 8 ? 1 : -1) * (b.x - a.x);
        RECTL r{edge(random), edge(random), edge(random), edge(random)};
        // Every seventh rectangle is left as it came and may be inverted, in which case nothing
        // may be drawn.
        if (trial % 7 != 0) {
            if (r.right < r.left) std::swap(r.left, r.right);
            if (r.bottom < r.top) std::swap(r.top, r.bottom);
        }

        SegmentLine whole{};
        const bool drawnWhole = ConvertSegment(a, b, nullptr, &whole);
        const std::vector<Point> all = drawnWhole ? ReferencePixels(ParamsOf(whole)) : std::vector<Point>{};
        // Filtering keeps the walk's order, so the comparison below checks the order of the pixels
        // as well as which ones are lit.
        std::vector<Point> expected;
        for (const Point& p : all) {
            if (Inside(r, p)) expected.push_back(p);
        }

        const ClipOutcome clipped = ConvertClipped(a, b, r);
        const std::vector<Point> actual = clipped.drawn ? ReferencePixels(ParamsOf(clipped.line)) : std::vector<Point>{};
        ASSERT_EQ(actual, expected) << "trial " << trial << " (" << a.x << ", " << a.y << ") - (" << b.x << ", "
                                    << b.y << ") rect " << r.left << ", " << r.top << ", " << r.right << ", "
                                    << r.bottom;
        // A segment that lights nothing inside must be reported as not drawn, not as a line
        // without pixels.
        ASSERT_EQ(clipped.drawn, !expected.empty()) << "trial " << trial;
        if (!clipped.drawn) continue;
        ++octantsSeen[whole.octant];
        // The style runs on by the whole segment; the error term stays that
        // of the first pixel drawn.
        EXPECT_EQ(clipped.line.unclippedCount, whole.pixelCount) << "trial " << trial;
        EXPECT_EQ(clipped.line.octant, whole.octant);
        EXPECT_EQ(clipped.line.majorDelta, whole.majorDelta);
        EXPECT_EQ(clipped.line.minorDelta, whole.minorDelta);
        // Clipping moves the start along the segment, and the error term must be carried along
        // into the same range, or the next minor step would come at the wrong pixel.
        EXPECT_GE(clipped.line.errorTerm, -clipped.line.majorDelta);
        EXPECT_LT(clipped.line.errorTerm, 0);
        // When the unclipped segment starts outside, the first pixel drawn is where it enters.
        // Neighbouring pixels differ by at most one in each axis, so that pixel must touch the
        // rectangle's border.
        if (!Inside(r, all.front())) {
            ++cut;
            EXPECT_TRUE(OnEdge(r, actual.front())) << "trial " << trial;
        }
    }
    // Guards against a run that passes because hardly any segment was drawn or cut.
    for (int o = 0; o < 8; ++o) EXPECT_GT(octantsSeen[o], 500) << "octant " << o;
    EXPECT_GT(cut, 5000);
}

// The long segments below are checked through PixelAt, because walking them would take up to about
// 2^27 pixels each. This test ties that formula to the pixel-by-pixel walk on segments short
// enough to walk.
TEST(LineClipping, ClosedFormMatchesTheWalk) {
    std::mt19937 random(99);
    std::uniform_int_distribution<int32_t> coordinate(-3000, 3000);
    for (int trial = 0; trial < 2000; ++trial) {
        SegmentLine s{};
        if (!ConvertSegment({coordinate(random), coordinate(random)}, {coordinate(random), coordinate(random)},
                            nullptr, &s)) {
            continue;
        }
        const LineParams p = ParamsOf(s);
        const std::vector<Point> walk = ReferencePixels(p);
        for (size_t k = 0; k < walk.size(); ++k) ASSERT_EQ(PixelAt(p, static_cast<int64_t>(k)), walk[k]);
    }
}

// Segments spanning most of the 28.4 range, clipped to small rectangles along
// them: the pixels drawn are those of the unclipped segment (by its closed
// form) and lie on the rounded geometric line, as for short segments. The
// products in the clipping steps exceed 32 bits here by far.
TEST(LineClipping, LongSegmentsClipAsExactlyAsShortOnes) {
    std::mt19937 random(31337);
    // Two such coordinates differ by at most 2^31 - 1, so the differences taken below still fit 32
    // bits.
    std::uniform_int_distribution<int32_t> coordinate(-(1 << 30), (1 << 30) - 1);
    std::uniform_real_distribution<double> along(0.0, 1.0);
    int checked = 0;
    for (int trial = 0; trial < 3000; ++trial) {
        POINTFIX a{coordinate(random), coordinate(random)};
        POINTFIX b{coordinate(random), coordinate(random)};
        // Slopes of about one third and one seventh, the first along x and the second along y.
        if (trial % 4 == 1) b.y = a.y + (b.x - a.x) / 3;
        if (trial % 4 == 2) b.x = a.x + (b.y - a.y) / 7;
        SegmentLine whole{};
        if (!ConvertSegment(a, b, nullptr, &whole)) continue;
        const LineParams p = ParamsOf(whole);

        // A small rectangle around a pixel somewhere along the segment.
        const Point centre = PixelAt(p, static_cast<int64_t>(along(random) * (whole.pixelCount - 1)));
        const int32_t w = 1 + static_cast<int32_t>(random() % 40), h = 1 + static_cast<int32_t>(random() % 40);
        // The offset is at most w - 1 to the left and h - 1 up, so the centre pixel is always
        // inside the rectangle. Only left and top are used from here; the next rectangle adds the
        // size.
        const RECTL r{centre.x - static_cast<int32_t>(random() % w), centre.y - static_cast<int32_t>(random() % h),
                      0, 0};
        const RECTL rect{r.left, r.top, r.left + w, r.top + h};

        // The unclipped pixels inside: those whose major coordinate falls in
        // the rectangle's range, in walk order.
        const bool xMajor = p.octant == 0 || p.octant == 3 || p.octant == 4 || p.octant == 7;
        const int32_t majorStart = xMajor ? p.xStart : p.yStart;
        const int32_t majorSign = (p.octant == 0 || p.octant == 1 || p.octant == 2 || p.octant == 7) ? 1 : -1;
        const int32_t lo = xMajor ? rect.left : rect.top, hi = xMajor ? rect.right : rect.bottom;
        std::vector<std::pair<int64_t, Point>> inside;
        // Each major coordinate belongs to at most one pixel of the line, so trying the
        // rectangle's 40 or fewer coordinates finds every pixel inside without walking the
        // segment.
        for (int32_t m = lo; m < hi; ++m) {
            // Turns the coordinate into the pixel's index along the walk; the sign makes it count
            // up for lines that run towards smaller coordinates as well.
            const int64_t k = int64_t{m - majorStart} * majorSign;
            if (k < 0 || k >= whole.pixelCount) continue;
            const Point q = PixelAt(p, k);
            if (Inside(rect, q)) inside.push_back({k, q});
        }
        // For a line running towards smaller coordinates the loop met the pixels last to first, so
        // they are put back in walk order.
        std::sort(inside.begin(), inside.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
        std::vector<Point> expected;
        for (const auto& [k, q] : inside) expected.push_back(q);

        const ClipOutcome clipped = ConvertClipped(a, b, rect);
        const std::vector<Point> actual = clipped.drawn ? ReferencePixels(ParamsOf(clipped.line)) : std::vector<Point>{};
        ASSERT_EQ(actual, expected) << "trial " << trial << " (" << a.x << ", " << a.y << ") - (" << b.x << ", "
                                    << b.y << ") rect " << rect.left << ", " << rect.top << " " << w << " x " << h;
        // Checks against the geometry itself, independently of the record that both pixel lists
        // come from.
        for (const Point& q : actual) ASSERT_TRUE(OnRoundedLine(a, b, q)) << "trial " << trial;
        if (clipped.drawn) {
            EXPECT_EQ(clipped.line.unclippedCount, whole.pixelCount);
            ++checked;
        }
    }
    EXPECT_GT(checked, 2000);
}

// The segment conversion and clipping as plain 32-bit arithmetic, usable
// while no intermediate leaves 32 bits: results for small coordinates must be
// the same bit for bit.
bool Convert32(POINTFIX a, POINTFIX b, const RECTL* clip, SegmentLine* out) {
    // Works in one octant only: the segment is mirrored and swapped until 0 <= dN <= dM, clipped
    // there as pixel indices along the major and minor axes, and mapped back at the end.
    int32_t x0 = a.x, y0 = a.y, x1 = b.x, y1 = b.y;
    const bool fx = x1 < x0;
    if (fx) x0 = -x0, x1 = -x1;
    const bool fy = y1 < y0;
    if (fy) y0 = -y0, y1 = -y1;
    const bool sw = (y1 - y0) > (x1 - x0);
    if (sw) std::swap(x0, y0), std::swap(x1, y1);
    const int32_t dM = x1 - x0, dN = y1 - y0;
    const bool diag = dM == dN;
    // The direction in y, the swap and an exact diagonal pick the tie-break flags; a mirrored x
    // plays no part in the index.
    const uint32_t flags = lineTieBreakTable[sw + 2 * fy + 4 * diag];
    const int32_t T = (flags & 0x80) ? 8 : 7;
    // Tells whether a point at fraction (fm, fn) of a pixel has passed the point where that pixel
    // is lit. At (3, 6) the distance from 8 is 2, within 3, so it has; at (3, 4) it is 4, so it
    // has not. For fn 0 the threshold T decides, so (8, 0) has passed when T is 7 but not when it
    // is 8.
    const auto past = [T](int32_t fm, int32_t fn) {
        return fm > 0 && ((fn == 0 && fm > T) || (fn != 0 && std::abs(fn - 8) <= fm));
    };
    // Shift and mask split negative coordinates too: -5 becomes pixel -1 and fraction 11, and -16
    // + 11 is -5.
    const int32_t mPix = x0 >> 4, fm0 = x0 & 15, nPix = y0 >> 4, fn0 = y0 & 15;
    const int32_t fm1 = (fm0 + dM) & 15, fn1 = (fn0 + dN) & 15;
    int32_t first = past(fm0, fn0) ? 1 : 0;
    // The end pixel is left out unless the end point has passed it. From 0 to 160 units along a
    // row, last is 10 - 1 = 9, so pixels 0 to 9 are lit.
    int32_t last = ((fm0 + dM) >> 4) - 1 + (past(fm1, fn1) ? 1 : 0);
    // On diagonals with this flag, a point exactly on the limit counts as not passed. With fm 3
    // and fn 11 the distance is 3 and the test above said yes, so its effect on last or first is
    // taken back.
    if (diag && (flags & 0x80)) {
        if (fm1 > 0 && fn1 == fm1 + 8) last -= 1;
        if (fm0 > 0 && fn0 == fm0 + 8) first = 0;
    }
    const int32_t bias = (flags & 0x8000) ? 1 : 0;
    // The bias of 1 only matters when the sum is an exact multiple of 16, a tie: 160 gives 10, but
    // 159 gives 9.
    const int32_t base = ((fn0 + 8) * dM - fm0 * dN - bias) >> 4;
    const int32_t t = first == 1 ? dN : 0;
    int32_t E, j0;
    // Brings the error term into [-dM, 0), counting a minor step at the start if the sum reaches
    // dM. For (0, 0) to (160, 48) without bias, base is 80, so E is -80 and j0 is 0.
    if (base >= dM - t) E = base + t - 2 * dM, j0 = 1;
    else E = base + t - dM, j0 = 0;
    // Counted before any clipping, because the style advances by the whole segment.
    const int32_t count0 = last - first + 1;
    if (count0 <= 0) return false;
    if (clip) {
        int32_t l = clip->left, r = clip->right, tp = clip->top, bt = clip->bottom;
        if (r <= l || bt <= tp) return false;
        // Negating the pixels of a half-open range moves its ends by one: 2 to 9, the range [2,
        // 10), become -9 to -2, the range [-9, -1). The edges are turned in the same order as the
        // points.
        if (fx) std::swap(l, r), l = 1 - l, r = 1 - r;
        if (fy) std::swap(tp, bt), tp = 1 - tp, bt = 1 - bt;
        if (sw) std::swap(l, tp), std::swap(r, bt);
        const int32_t cminM = l - mPix, cmaxM = r - mPix, cminN = tp - nPix, cmaxN = bt - nPix;
        // Both indices only grow along the line, so a start beyond the far edges, or an end before
        // the near one, can never come inside.
        if (j0 >= cmaxN || first >= cmaxM || last < cminM) return false;
        last = std::min(last, cmaxM - 1);
        // Handled apart because the row steps below divide by dN.
        if (dN == 0) {
            first = std::max(first, cminM);
            if (j0 < cminN) return false;
        } else {
            // Jumps to the rectangle's first column in one step and carries the error term along.
            // With dM 10, dN 3, E -5 and 4 columns to skip, q is 17 / 10 = 1 and E becomes -5 + 12
            // - 10 = -3, as four single steps would give.
            if (first < cminM) {
                const int32_t s = cminM - first, q = (s * dN + E + dM) / dM;
                E = E + s * dN - q * dM, j0 += q, first = cminM;
                if (j0 >= cmaxN) return false;
            }
            // Finds the fewest steps that reach the rectangle's first row, rounding up. With the
            // same numbers and one row to go, s is 4 / 3 + 1 = 2 and E becomes -5 + 6 - 10 = -9.
            // This must follow the column cut, since it starts from that cut's E and j0.
            if (j0 < cminN) {
                const int32_t rows = cminN - j0, s = ((rows - 1) * dM - E - 1) / dN + 1;
                E = E + s * dN - rows * dM, first += s, j0 = cminN;
                if (first >= cmaxM) return false;
            }
            const int32_t jLast = j0 + ((last - first) * dN + E + dM) / dM;
            if (jLast < cminN) return false;
            // Keeps the last pixel before the line steps out of the far row. With dM 10, dN 3, E
            // -5 and one row left, 4 / 3 = 1, so pixels 0 and 1 stay, and pixel 2 would be in the
            // next row.
            if (jLast >= cmaxN) {
                last = first + ((cmaxN - j0 - 1) * dM - E - 1) / dN;
                if (last < cminM) return false;
            }
        }
    }
    const int32_t count = last - first + 1;
    if (count <= 0) return false;
    int32_t x = mPix + first, y = nPix + j0;
    // Undone in the reverse order of the start: the swap first, then the mirrorings. The octant
    // comes from the same three flags by xor, so x mirrored and swapped gives 3 ^ 1 = 2.
    if (sw) std::swap(x, y);
    if (fy) y = -y;
    if (fx) x = -x;
    *out = {x, y, count, dM, dN, E, (fx ? 3 : 0) ^ (sw ? 1 : 0) ^ (fy ? 7 : 0), count0};
    return true;
}

TEST(LineClipping, SmallCoordinatesGiveTheSameRecordsAs32BitArithmetic) {
    std::mt19937 random(5150);
    // Within 1000 pixels the largest products, a pixel distance times a delta in units, stay well
    // below 2^31, as Convert32 needs.
    std::uniform_int_distribution<int32_t> coordinate(-1000 * 16, 1000 * 16);
    std::uniform_int_distribution<int32_t> edge(-1100, 1100);
    int drawn = 0;
    for (int trial = 0; trial < 50000; ++trial) {
        const POINTFIX a{coordinate(random), coordinate(random)};
        POINTFIX b{coordinate(random), coordinate(random)};
        if (trial % 6 == 1) b.y = a.y;
        if (trial % 6 == 2) b.x = a.x;
        if (trial % 6 == 3) b.y = a.y - (b.x - a.x);
        RECTL r{edge(random), edge(random), edge(random), edge(random)};
        if (r.right < r.left) std::swap(r.left, r.right);
        if (r.bottom < r.top) std::swap(r.top, r.bottom);
        const RECTL* clip = trial % 3 == 0 ? nullptr : &r;

        SegmentLine want{}, got{};
        const bool wantDrawn = Convert32(a, b, clip, &want);
        ClipOutcome outcome{};
        if (clip) {
            outcome = ConvertClipped(a, b, r);
        } else {
            outcome.drawn = ConvertSegment(a, b, nullptr, &outcome.line);
        }
        got = outcome.line;
        ASSERT_EQ(outcome.drawn, wantDrawn) << "trial " << trial;
        if (!wantDrawn) continue;
        ++drawn;
        // Compares whole records, so the error term, octant and unclipped count must agree as well
        // as the pixels.
        ASSERT_EQ(0, std::memcmp(&got, &want, sizeof got)) << "trial " << trial;
    }
    EXPECT_GT(drawn, 10000);
}

// Moving a segment (and its clip rectangle) by whole pixels moves its line
// and changes nothing else, also where the move takes it across the bound
// below which the conversion runs in 32-bit arithmetic (end points within
// 2^25 units) and beyond which in 64.
TEST(LineClipping, SegmentsMovedAcrossTheNarrowBoundKeepTheirLines) {
    std::mt19937 random(5151);
    constexpr int32_t bound = int32_t{1} << 25;
    std::uniform_int_distribution<int32_t> coordinate(-400 * 16, 400 * 16);
    // Segments as long as the 32-bit arithmetic takes, moved only outwards.
    std::uniform_int_distribution<int32_t> far(-bound + 1, bound - 1);
    std::uniform_int_distribution<int32_t> edge(-450, 450);
    // In pixels, the bound is 2^21. The first two shifts stop 300 short of it, so segments of up
    // to 400 pixels either way can straddle it; the other two carry them wholly past.
    const int32_t shifts[] = {bound / 16 - 300, -(bound / 16) + 300, bound / 16 + 2000, -(bound / 16) - 2000};
    int drawn = 0;
    for (int trial = 0; trial < 20000; ++trial) {
        const bool longOne = trial % 3 == 0;
        std::uniform_int_distribution<int32_t>& pick = longOne ? far : coordinate;
        const POINTFIX a{pick(random), pick(random)};
        POINTFIX b{pick(random), pick(random)};
        if (trial % 5 == 1) b.y = a.y - (b.x - a.x);
        if (trial % 5 == 2) b.x = a.x;
        RECTL r{edge(random), edge(random), edge(random), edge(random)};
        if (r.right < r.left) std::swap(r.left, r.right);
        if (r.bottom < r.top) std::swap(r.top, r.bottom);
        const bool clipped = trial % 2 == 0;
        int32_t dx = shifts[random() % 4], dy = shifts[random() % 4];
        if (longOne) {
            // Outwards by 2^25 units: every end point beyond the bound.
            dx = a.x < 0 ? -(bound / 16) : bound / 16;
            dy = a.y < 0 ? -(bound / 16) : bound / 16;
            // With ends on both sides of 0, a shift outwards for one end would bring the other
            // back within the bound, so such segments are left out.
            if ((a.x < 0) != (b.x < 0) || (a.y < 0) != (b.y < 0)) continue;
            // Placed around the start point, since a random rectangle near the origin would seldom
            // meet a segment this long.
            r = RECTL{a.x / 16 - 20, a.y / 16 - 20, a.x / 16 + 20, a.y / 16 + 20};
        }
        // Moves by whole pixels leave the fractions of the end points alone, and these decide the
        // ties and the error term.
        const POINTFIX movedA{a.x + 16 * dx, a.y + 16 * dy}, movedB{b.x + 16 * dx, b.y + 16 * dy};
        const RECTL movedR{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};

        ClipOutcome here{}, there{};
        if (clipped) {
            here = ConvertClipped(a, b, r);
            there = ConvertClipped(movedA, movedB, movedR);
        } else {
            here.drawn = ConvertSegment(a, b, nullptr, &here.line);
            there.drawn = ConvertSegment(movedA, movedB, nullptr, &there.line);
        }
        ASSERT_EQ(here.drawn, there.drawn) << "trial " << trial;
        if (!here.drawn) continue;
        ++drawn;
        SegmentLine back = there.line;
        // Only the start may have moved, so taking the shift off must give back the same record
        // byte for byte.
        back.xStart -= dx;
        back.yStart -= dy;
        ASSERT_EQ(0, std::memcmp(&back, &here.line, sizeof back)) << "trial " << trial;
    }
    EXPECT_GT(drawn, 5000);
}

// An empty rectangle draws nothing, although the clipping steps alone would
// leave a pixel beside one of zero height.
TEST(LineClipping, EmptyRectangleDrawsNothing) {
    // No height, no width, inverted in x, inverted in y, and a single point.
    const RECTL rects[] = {{0, 5, 10, 5}, {5, 0, 5, 10}, {10, 5, 0, 8}, {0, 8, 10, 2}, {3, 3, 3, 3}};
    const POINTFIX segments[][2] = {
        {{0, 0}, {160, 160}}, {{0, 0}, {160, 80}}, {{160, 160}, {0, 0}}, {{0, 0}, {80, 160}},
        {{0, 80}, {160, 80}}, {{80, 0}, {80, 160}}, {{-50, 37}, {171, 120}},
    };
    for (const RECTL& r : rects) {
        for (const auto& s : segments) {
            const ClipOutcome outcome = ConvertClipped(s[0], s[1], r);
            EXPECT_FALSE(outcome.drawn) << "rect " << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom
                                        << " segment (" << s[0].x << ", " << s[0].y << ")";
        }
    }
}

TEST(LineClipping, OrientedRectanglesMapEdgesLikePoints) {
    OrientedClip clip;
    BuildOrientedClip(RECTL{2, 3, 10, 20}, &clip);
    // Bit 0 of the index swaps the axes, bit 1 mirrors y and bit 2 mirrors x. A mirrored range
    // trades its ends: top 3 and bottom 20 become 1 - 20 = -19 and 1 - 3 = -2.
    const OrientedRect want[8] = {
        {2, 3, 10, 20},      // as is
        {3, 2, 20, 10},      // swapped
        {2, -19, 10, -2},    // y flipped
        {-19, 2, -2, 10},    // y flipped, swapped
        {-9, 3, -1, 20},     // x flipped
        {3, -9, 20, -1},     // x flipped, swapped
        {-9, -19, -1, -2},   // both flipped
        {-19, -9, -2, -1},   // both flipped, swapped
    };
    for (int i = 0; i < 8; ++i) {
        const OrientedRect& g = clip.byOrientation[i];
        EXPECT_EQ(g.left, want[i].left) << i;
        EXPECT_EQ(g.top, want[i].top) << i;
        EXPECT_EQ(g.right, want[i].right) << i;
        EXPECT_EQ(g.bottom, want[i].bottom) << i;
    }
    // Extreme edges do not wrap.
    BuildOrientedClip(RECTL{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, &clip);
    EXPECT_EQ(clip.byOrientation[4].left, 1 - int64_t{INT32_MAX});
    // This edge is 2^31 + 1, which does not fit 32 bits, so the oriented rectangles need wider
    // fields than a RECTL has.
    EXPECT_EQ(clip.byOrientation[4].right, 1 - int64_t{INT32_MIN});
}

}  // namespace
