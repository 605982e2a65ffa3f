// The stroker's walk over paths and clip rectangles: which segments reach the
// line function, with which clip rectangle and style position, the PrepareLine
// calls, the clip batches, failures, and the pixels drawn at every depth.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "line_test_support.h"
#include "raster/segment_conversion.h"
#include "ddi/path_entries.h"
#include "scripted_path_clip.h"

using namespace linetest;
using namespace scripted;

namespace {

// Runs StrokePath against scripted callbacks and checks the line records it hands out, either
// field by field against ConvertSegment or pixel by pixel on guarded surfaces. StrokeRig plays the
// other side: the path callbacks serve its records, the clip callbacks serve its batches, and
// RecordLine stores what arrives and can go on to draw it. The callbacks receive no context from
// the rig, so they reach it through one static pointer, and two live rigs would disturb each
// other. Path enumeration rewinds itself on every start, while the batch cursor does not, so a rig
// that replays its batches has to reset that cursor.
struct Recorded {
    LineParams params;
    bool hasClip;
    // Copied at the time of the call, because params.clipRect may point into an enumeration buffer
    // that the next batch overwrites.
    RECTL clip;
};

// The low byte is the foreground mix and the high byte the background mix. With both equal, dashes
// and gaps draw alike.
constexpr MIX copyPen = R2_COPYPEN | (R2_COPYPEN << 8);

// The subsystem's side of one stroke: a path of records, a clip with batches
// of rectangles, an engine whose line function records (and optionally
// draws) every segment.
class StrokeRig {
public:
    StrokeRig() {
        // The callbacks are plain function pointers, so the lambdas cannot capture the rig and
        // read this pointer instead. It must be set before any stroke.
        active = this;
        engine.installed = &StrokeRig::RecordLine;
        callbacks.PATHOBJ_vEnumStart = [](PATHOBJ*) {
            // Rewinding here lets the same records be walked again for the next clip rectangle.
            active->nextRecord = 0;
            ++active->pathStarts;
        };
        callbacks.PATHOBJ_bEnum = [](PATHOBJ*, PATHDATA* data) -> BOOL {
            return NextRecord(active->records, active->nextRecord, data);
        };
        callbacks.CLIPOBJ_cEnumStart = [](CLIPOBJ*, BOOL, ULONG, ULONG, ULONG) -> ULONG {
            // Counted so that tests can show the stroker goes straight to CLIPOBJ_bEnum without
            // starting an enumeration.
            ++active->clipStarts;
            return 0;
        };
        callbacks.CLIPOBJ_bEnum = [](CLIPOBJ*, ULONG size, ULONG* buffer) -> BOOL {
            StrokeRig& r = *active;
            r.enumSizes.push_back(size);
            ENUMRECTS* e = reinterpret_cast<ENUMRECTS*>(buffer);
            // Tested before NextBatch runs, while nextBatch still names the batch about to be
            // served. A request past the last batch therefore leaves the earlier address in place.
            if (r.nextBatch < r.batches.size()) r.bufferStart = e->arcl;  // the buffer a batch was written to
            return NextBatch(r.batches, r.nextBatch, e);
        };
        // All bits set, so a copied pixel reads back as the full value of its depth, such as 0xFF
        // at 8 bits per pixel.
        brush.iSolidColor = 0xFFFFFFFFu;
        // Makes a test that fills in just batches go through enumeration. Tests of the other clip
        // kinds overwrite this value.
        clip.iDComplexity = DC_COMPLEX;
    }
    // Rigs may follow one another in a test as long as their lifetimes do not overlap. Destroying
    // one of two live rigs would leave the other without its pointer.
    ~StrokeRig() { active = nullptr; }

    BOOL Stroke(EngineSurface* dest, CLIPOBJ* clipObject, LINEATTRS* attributes = nullptr, MIX mix = copyPen) {
        return StrokePath(&engine, dest, &path, clipObject, &brush, attributes, mix, callbacks);
    }

    // Stores the record first, then decides between failing, drawing and plain success. A call
    // that fails is therefore part of the recorded count, yet it puts no pixel on the surface.
    static HRESULT RecordLine(DisplayEngine* engine, const LineParams* params) {
        StrokeRig& r = *active;
        Recorded entry{*params, params->clipRect != nullptr, params->clipRect ? *params->clipRect : RECTL{}};
        r.recorded.push_back(entry);
        r.clipPointers.push_back(params->clipRect);
        // failAt is a zero-based call index: with failAt = 1 the size is 2 on the second call,
        // which fails. The default of -1 turns this off.
        if (r.failAt >= 0 && static_cast<int>(r.recorded.size()) == r.failAt + 1) return E_INVALIDARG;
        if (r.draw) return DrawLine(engine, params);
        return S_OK;
    }

    static inline StrokeRig* active = nullptr;

    TestEngine engine;
    ENGCALLBACKS callbacks{};
    PATHOBJ path{};
    CLIPOBJ clip{};
    BRUSHOBJ brush{};
    std::vector<Record> records;
    std::vector<Batch> batches;
    size_t nextRecord = 0;
    // No callback rewinds this. A second Stroke continues after the batches already served unless
    // the test sets it back to 0.
    size_t nextBatch = 0;
    int pathStarts = 0;
    int clipStarts = 0;
    std::vector<ULONG> enumSizes;
    const RECTL* bufferStart = nullptr;
    std::vector<Recorded> recorded;
    // Kept for comparing addresses. What a pointer into the batch buffer refers to can change with
    // the next batch, so rectangle values are read from Recorded::clip.
    std::vector<const RECTL*> clipPointers;
    int failAt = -1;
    bool draw = false;
};

// The segment as the record must carry it.
::testing::AssertionResult CarriesSegment(const Recorded& got, POINTFIX a, POINTFIX b, const RECTL* clip) {
    // The expectation comes from the same conversion the stroker is to use, with the end points in
    // drawing order. Style position and clip rectangle are not compared here, so tests that care
    // about them check them separately.
    SegmentLine want{};
    bool drawn;
    if (clip) {
        OrientedClip oriented;
        BuildOrientedClip(*clip, &oriented);
        drawn = ConvertSegment(a, b, &oriented, &want);
    } else {
        drawn = ConvertSegment(a, b, nullptr, &want);
    }
    // A segment that yields no pixels must never have been recorded, so naming one here is a
    // failure and not a trivial match.
    if (!drawn) return ::testing::AssertionFailure() << "segment draws nothing";
    const LineParams& p = got.params;
    if (p.xStart != want.xStart || p.yStart != want.yStart || p.pixelCount != want.pixelCount ||
        p.majorDelta != want.majorDelta || p.minorDelta != want.minorDelta || p.errorTerm != want.errorTerm ||
        p.octant != want.octant) {
        return ::testing::AssertionFailure() << "record (" << p.xStart << ", " << p.yStart << ") count "
                                             << p.pixelCount << " octant " << p.octant << "; segment (" << a.x
                                             << ", " << a.y << ") - (" << b.x << ", " << b.y << ") gives ("
                                             << want.xStart << ", " << want.yStart << ") count " << want.pixelCount
                                             << " octant " << want.octant;
    }
    return ::testing::AssertionSuccess();
}

TEST(PathStroking, PreparesTheLineRecordOnceAndFinishesIt) {
    StrokeRig rig;
    GuardedSurface s(64, 64, Format16Bpp);
    // Three points make two segments, enough to show that the preparation happens once per stroke
    // and not once per line.
    rig.records = {{PD_BEGINSUBPATH, {Px(1, 1), Px(20, 5), Px(3, 30)}}};
    rig.brush.iSolidColor = 0x1234ABCDu;
    LINEATTRS attributes{};
    attributes.fl = LA_ALTERNATE;
    ASSERT_EQ(rig.Stroke(s.surface(), nullptr, &attributes, 0xABCD0B0Du), TRUE);
    // Phase 1 comes before the first line and phase 3 after the last one.
    EXPECT_EQ(rig.engine.phases, (std::vector<int32_t>{1, 3}));
    ASSERT_EQ(rig.recorded.size(), 2u);
    for (const Recorded& r : rig.recorded) {
        EXPECT_EQ(r.params.dest, s.surface());
        EXPECT_EQ(r.params.solidColor, 0x1234ABCDu);  // the brush colour, unchanged
        // Of 0xABCD0B0D the two mix bytes 0x0B0D remain, and the upper half is dropped.
        EXPECT_EQ(r.params.mix, 0x0B0D);
        // Bits are used from bit 0 upwards and a clear bit selects the foreground mix, so
        // 0xAAAAAAAA begins with a foreground pixel and alternates from there.
        EXPECT_EQ(r.params.styleMask, 0xAAAAAAAAu);
        EXPECT_EQ(r.params.lineFunction, &StrokeRig::RecordLine);
    }
    EXPECT_EQ(rig.clipStarts, 0);
}

TEST(PathStroking, FailedPrepareLineDrawsNothing) {
    StrokeRig rig;
    GuardedSurface s(16, 16, Format8Bpp);
    rig.records = {{PD_BEGINSUBPATH, {Px(1, 1), Px(10, 5)}}};
    rig.engine.prepareStatus = E_INVALIDARG;
    EXPECT_EQ(rig.Stroke(s.surface(), nullptr), FALSE);
    // A preparation that failed gets no matching phase 3 call.
    EXPECT_EQ(rig.engine.phases, (std::vector<int32_t>{1}));
    // The status is examined before the path is touched, so not even the enumeration has begun.
    EXPECT_EQ(rig.pathStarts, 0);
    EXPECT_TRUE(rig.recorded.empty());
}

TEST(PathStroking, FailedLineEndsTheCallAtOnce) {
    StrokeRig rig;
    GuardedSurface s(32, 32, Format8Bpp);
    s.Fill(0);
    // Four points give three segments. The second one fails, and a recorded count of 2 shows that
    // the third is never tried.
    rig.records = {{PD_BEGINSUBPATH, {Px(1, 1), Px(10, 1), Px(10, 10), Px(1, 10)}}};
    rig.draw = true;
    rig.failAt = 1;
    EXPECT_EQ(rig.Stroke(s.surface(), nullptr), FALSE);
    EXPECT_EQ(rig.recorded.size(), 2u);
    EXPECT_EQ(rig.engine.phases, (std::vector<int32_t>{1}));  // no finishing call
    // The first segment stays drawn.
    for (int32_t x = 0; x < 32; ++x) EXPECT_EQ(s.Read(x, 1), (x >= 1 && x < 10) ? 0xFFu : 0u) << x;
}

TEST(PathStroking, DestinationWithoutDepthGivesFalse) {
    // Both formats have a depth of 0 bits per pixel. The stroker has to turn them down before the
    // engine sees phase 1, which the empty phase list confirms.
    for (PixelFormat format : {FormatNone, FormatRunLength}) {
        StrokeRig rig;
        uint8_t memory[256] = {};
        EngineSurface surface(16, 16, memory, 16, format);
        rig.records = {{PD_BEGINSUBPATH, {Px(1, 1), Px(10, 5)}}};
        EXPECT_EQ(rig.Stroke(&surface, nullptr), FALSE);
        EXPECT_TRUE(rig.engine.phases.empty());
        EXPECT_TRUE(rig.recorded.empty());
    }
    StrokeRig rig;
    rig.records = {{PD_BEGINSUBPATH, {Px(1, 1), Px(10, 5)}}};
    EXPECT_EQ(rig.Stroke(nullptr, nullptr), FALSE);
    EXPECT_TRUE(rig.engine.phases.empty());
}

TEST(PathStroking, TrivialClipStrokesOnceUnclipped) {
    // A null clip object and a DC_TRIVIAL one must behave the same: one pass over the path with a
    // null clip rectangle.
    for (bool withRecord : {false, true}) {
        StrokeRig rig;
        GuardedSurface s(16, 16, Format8Bpp);
        // Both end points lie far outside the 16 by 16 surface and are still passed on uncut. The
        // rig is not drawing here, so nothing is written there.
        rig.records = {{PD_BEGINSUBPATH, {Px(-100, -50), Px(300, 70)}}};
        rig.clip.iDComplexity = DC_TRIVIAL;
        ASSERT_EQ(rig.Stroke(s.surface(), withRecord ? &rig.clip : nullptr), TRUE);
        EXPECT_EQ(rig.pathStarts, 1);
        EXPECT_TRUE(rig.enumSizes.empty());
        ASSERT_EQ(rig.recorded.size(), 1u);
        EXPECT_EQ(rig.clipPointers[0], nullptr);
        EXPECT_TRUE(CarriesSegment(rig.recorded[0], Px(-100, -50), Px(300, 70), nullptr));
    }
}

TEST(PathStroking, RectangleClipUsesTheBounds) {
    StrokeRig rig;
    GuardedSurface s(64, 64, Format8Bpp);
    rig.records = {{PD_BEGINSUBPATH, {Px(-100, -50), Px(300, 70)}}};
    rig.clip.iDComplexity = DC_RECT;
    // The line climbs 3 rows per 10 columns: it is at y = 25 when x = 150 and at y = 55 when x =
    // 250. The rectangle therefore cuts both ends, at its left and right sides.
    rig.clip.rclBounds = RECTL{150, 6, 250, 60};
    rig.batches = {{{RECTL{0, 0, 64, 64}}, FALSE}};  // must not be read
    ASSERT_EQ(rig.Stroke(s.surface(), &rig.clip), TRUE);
    EXPECT_TRUE(rig.enumSizes.empty());
    ASSERT_EQ(rig.recorded.size(), 1u);
    // Compares addresses: the line function receives the clip object's own bounds and not a copy.
    EXPECT_EQ(rig.clipPointers[0], &rig.clip.rclBounds);
    EXPECT_TRUE(CarriesSegment(rig.recorded[0], Px(-100, -50), Px(300, 70), &rig.clip.rclBounds));
}

// Builds n one-pixel rectangles side by side in a single row, so the rectangle with index i
// selects exactly column i.
std::vector<RECTL> Strip(int n, int32_t top = 0) {
    std::vector<RECTL> rects;
    for (int i = 0; i < n; ++i) rects.push_back(RECTL{i, top, i + 1, top + 1});
    return rects;
}

// A horizontal line along row 0 through every strip rectangle: one pass of
// the path per rectangle, each drawing the one pixel of its rectangle.
TEST(PathStroking, ComplexClipIsReadInBatchesOfFifty) {
    StrokeRig rig;
    GuardedSurface s(64, 4, Format8Bpp);
    rig.records = {{PD_BEGINSUBPATH, {Px(0, 0), Px(60, 0)}}};
    std::vector<RECTL> all = Strip(51);
    rig.batches = {{std::vector<RECTL>(all.begin(), all.begin() + 50), TRUE},
                   {std::vector<RECTL>(all.begin() + 50, all.end()), FALSE}};
    ASSERT_EQ(rig.Stroke(s.surface(), &rig.clip), TRUE);
    // 804 bytes are the 4-byte count plus 50 rectangles of 16 bytes each. Both requests use the
    // full size, although the second batch brings just one rectangle.
    EXPECT_EQ(rig.enumSizes, (std::vector<ULONG>{804, 804}));
    EXPECT_EQ(rig.clipStarts, 0);
    // Each rectangle restarts the path, across the batch boundary as well: 50 passes for the first
    // batch and 1 for the second.
    EXPECT_EQ(rig.pathStarts, 51);
    ASSERT_EQ(rig.recorded.size(), 51u);
    for (int i = 0; i < 51; ++i) {
        EXPECT_EQ(rig.recorded[i].params.xStart, i);
        EXPECT_EQ(rig.recorded[i].params.pixelCount, 1);
        EXPECT_EQ(rig.recorded[i].clip.left, i);
    }
    EXPECT_EQ(rig.clipPointers[50], rig.bufferStart);  // the buffer's first slot
}

TEST(PathStroking, EmptyBatchesAreSkippedAndTheLastOneEndsTheClip) {
    StrokeRig rig;
    GuardedSurface s(64, 4, Format8Bpp);
    rig.records = {{PD_BEGINSUBPATH, {Px(0, 0), Px(60, 0)}}};
    // TRUE means more batches follow, even when the batch itself is empty. The fourth batch says
    // FALSE, so the fifth must never be requested: 4 requests and 2 + 1 = 3 passes.
    rig.batches = {{{}, TRUE}, {Strip(2), TRUE}, {{}, TRUE}, {{RECTL{7, 0, 8, 1}}, FALSE}, {Strip(5), FALSE}};
    ASSERT_EQ(rig.Stroke(s.surface(), &rig.clip), TRUE);
    EXPECT_EQ(rig.enumSizes.size(), 4u);
    EXPECT_EQ(rig.pathStarts, 3);
    ASSERT_EQ(rig.recorded.size(), 3u);
    EXPECT_EQ(rig.recorded[0].params.xStart, 0);
    EXPECT_EQ(rig.recorded[1].params.xStart, 1);
    EXPECT_EQ(rig.recorded[2].params.xStart, 7);
}

// A batch may claim more rectangles than the buffer holds; only the buffer's
// 50 are read.
TEST(PathStroking, BatchCountBeyondTheBufferIsCapped) {
    StrokeRig rig;
    GuardedSurface s(64, 4, Format8Bpp);
    rig.records = {{PD_BEGINSUBPATH, {Px(0, 0), Px(60, 0)}}};
    Batch batch{Strip(50), FALSE};
    // 0xFFFFFFFE would be -2 as a signed number, and a signed limit would then give no passes at
    // all. The 50 passes expected below require an unsigned comparison.
    batch.reportedCount = 0xFFFFFFFFu - 1;
    rig.batches = {batch};
    ASSERT_EQ(rig.Stroke(s.surface(), &rig.clip), TRUE);
    EXPECT_EQ(rig.pathStarts, 50);
    EXPECT_EQ(rig.recorded.size(), 50u);
}

TEST(PathStroking, EmptyClipRectanglesDrawNothing) {
    // In order: no width, no height, left and right swapped, top and bottom swapped.
    const RECTL empties[] = {{10, 10, 10, 20}, {10, 10, 20, 10}, {20, 10, 10, 20}, {10, 20, 20, 10}};
    for (const RECTL& e : empties) {
        StrokeRig rig;
        GuardedSurface s(32, 32, Format8Bpp);
        // Diagonals, horizontals and verticals, some running exactly along rows 10 and 20, so a
        // segment that merely touches an edge of an empty rectangle is covered too.
        rig.records = {{PD_BEGINSUBPATH, {Px(0, 0), Px(31, 31), Px(0, 31), Px(31, 0), Px(15, 0), Px(15, 31)}},
                       {PD_BEGINSUBPATH, {Px(0, 10), Px(31, 10), Px(0, 20), Px(31, 20)}}};
        rig.clip.iDComplexity = DC_RECT;
        rig.clip.rclBounds = e;
        // Having nothing to draw is a success and not a failure.
        EXPECT_EQ(rig.Stroke(s.surface(), &rig.clip), TRUE);
        EXPECT_TRUE(rig.recorded.empty()) << e.left << ", " << e.top << ", " << e.right << ", " << e.bottom;
        rig.clip.iDComplexity = DC_COMPLEX;
        // The usable rectangle sits between two empty ones, so an empty rectangle has to be
        // skipped without ending the batch.
        rig.batches = {{{e, RECTL{0, 0, 1, 1}, e}, FALSE}};
        rig.nextBatch = 0;
        rig.recorded.clear();
        EXPECT_EQ(rig.Stroke(s.surface(), &rig.clip), TRUE);
        ASSERT_EQ(rig.recorded.size(), 1u);  // the diagonal's first pixel in (0, 0, 1, 1)
        EXPECT_EQ(rig.recorded[0].clip.right, 1);
    }
}

TEST(PathStroking, SubpathsContinueAndClose) {
    StrokeRig rig;
    GuardedSurface s(64, 64, Format8Bpp);
    // Points e and f are given directly in sixteenths of a pixel: 100 is 6.25 and 700 is 43.75.
    // They check that fractions pass through the walk unrounded.
    const POINTFIX a = Px(2, 2), b = Px(30, 4), c = Px(31, 40), d = Px(5, 33), e = {100, 700}, f = {600, 650};
    // The current point has to survive from one record to the next, as b does when the second
    // record opens with c. Closing goes back to where the subpath began, here a, and not to the
    // first point of the closing record.
    rig.records = {
        {PD_BEGINSUBPATH, {a, b}},          // a-b
        {0, {c, d}},                         // b-c, c-d
        {PD_CLOSEFIGURE, {e}},               // d-e, e-a
        {PD_BEGINSUBPATH | PD_CLOSEFIGURE, {f, a, c}},  // f-a, a-c, c-f
    };
    ASSERT_EQ(rig.Stroke(s.surface(), nullptr), TRUE);
    const POINTFIX want[][2] = {{a, b}, {b, c}, {c, d}, {d, e}, {e, a}, {f, a}, {a, c}, {c, f}};
    // 1 + 2 + 2 + 3 segments, with none joining a to f, because the last record opens a new
    // subpath.
    ASSERT_EQ(rig.recorded.size(), std::size(want));
    for (size_t i = 0; i < std::size(want); ++i) {
        EXPECT_TRUE(CarriesSegment(rig.recorded[i], want[i][0], want[i][1], nullptr)) << "segment " << i;
    }
}

// A path that does not open with a new subpath starts at its own first point:
// there is no segment into it, and closing it returns there.
TEST(PathStroking, PathWithoutOpeningSubpathStartsAtItsFirstPoint) {
    StrokeRig rig;
    GuardedSurface s(64, 64, Format8Bpp);
    const POINTFIX a = Px(10, 10), b = Px(40, 12), c = Px(20, 50);
    rig.records = {{0, {a, b}}, {PD_CLOSEFIGURE, {c}}};
    rig.clip.iDComplexity = DC_COMPLEX;
    // Two rectangles force two passes. The second must take its start from the first point again
    // and not from wherever the first pass ended.
    rig.batches = {{{RECTL{0, 0, 64, 64}, RECTL{0, 0, 64, 30}}, FALSE}};
    ASSERT_EQ(rig.Stroke(s.surface(), &rig.clip), TRUE);
    // Both clip passes see the same three segments.
    const POINTFIX want[][2] = {{a, b}, {b, c}, {c, a}};
    size_t n = 0;
    for (const RECTL& r : rig.batches[0].rects) {
        for (const auto& w : want) {
            SegmentLine tmp;
            OrientedClip oc;
            BuildOrientedClip(r, &oc);
            // Mirrors the stroker's rule that a segment missing the rectangle is not recorded.
            if (!ConvertSegment(w[0], w[1], &oc, &tmp)) continue;
            ASSERT_LT(n, rig.recorded.size());
            EXPECT_TRUE(CarriesSegment(rig.recorded[n++], w[0], w[1], &r));
        }
    }
    EXPECT_EQ(n, rig.recorded.size());
    // Three segments in two passes: this shows that the skip above never applied and both passes
    // were compared in full.
    EXPECT_EQ(n, 6u);
}

TEST(PathStroking, RecordWithoutPointsEndsThePass) {
    StrokeRig rig;
    GuardedSurface s(64, 64, Format8Bpp);
    // The empty record stops the walk even though another subpath follows, so row 5 is never
    // stroked.
    rig.records = {{PD_BEGINSUBPATH, {Px(1, 1), Px(20, 1)}}, {0, {}}, {PD_BEGINSUBPATH, {Px(1, 5), Px(20, 5)}}};
    rig.batches = {{{RECTL{0, 0, 64, 64}, RECTL{0, 0, 32, 32}}, FALSE}};
    ASSERT_EQ(rig.Stroke(s.surface(), &rig.clip), TRUE);
    EXPECT_EQ(rig.pathStarts, 2);
    ASSERT_EQ(rig.recorded.size(), 2u);
    for (const Recorded& r : rig.recorded) EXPECT_EQ(r.params.yStart, 1);
    // An early end of the path is still a completed stroke, so the finishing phase runs.
    EXPECT_EQ(rig.engine.phases, (std::vector<int32_t>{1, 3}));
}

// The style position starts at 0 in every clip rectangle, and runs on by the
// whole (unclipped) pixel count of each segment that draws; segments that
// draw nothing leave it alone.
TEST(PathStroking, StylePositionRunsOnByUnclippedCounts) {
    StrokeRig rig;
    GuardedSurface s(128, 64, Format8Bpp);
    rig.records = {{PD_BEGINSUBPATH,
                    {Px(0, 0), Px(10, 0),      // 10 pixels, cut by the second rectangle
                     Px(10, 0),                // zero length
                     Px(10, 40),               // 40 pixels
                     Px(100, 40),              // 90 pixels, outside the second rectangle
                     Px(100, 45),              // 5 pixels, outside the second rectangle
                     Px(20, 30)}}};            // 80 pixels, cut by the second rectangle
    // The bottom edge is exclusive, so rows 0 to 39 belong to the second rectangle. The 40-pixel
    // vertical fits whole, while the horizontal on row 40 falls just outside.
    rig.batches = {{{RECTL{0, 0, 128, 64}, RECTL{4, 0, 50, 40}}, FALSE}};
    ASSERT_EQ(rig.Stroke(s.surface(), &rig.clip), TRUE);
    ASSERT_EQ(rig.recorded.size(), 8u);
    // Positions wrap at 32 because the style mask has 32 bits: 50 becomes 18, 140 becomes 12 and
    // 145 becomes 17.
    const uint32_t positions[] = {0, 10, 50 & 31, 140 & 31, 145 & 31,  // first rectangle
                                  0, 10, 50 & 31};                     // second: dropped segments do not count
    for (size_t i = 0; i < 8; ++i) EXPECT_EQ(rig.recorded[i].params.stylePosition, positions[i]) << i;
    // The position recorded for this cut segment is 0 although four pixels were clipped away. The
    // pattern thus starts at the first visible pixel and not at the segment's own start.
    EXPECT_EQ(rig.recorded[5].params.xStart, 4);  // cut at the clip edge
    // 6 pixels are drawn, but the next segment still begins at position 10, the length before
    // clipping.
    EXPECT_EQ(rig.recorded[5].params.pixelCount, 6);
    EXPECT_EQ(rig.recorded[6].params.pixelCount, 40);
    EXPECT_EQ(rig.recorded[7].params.xStart, 49);
}

// LA_ALTERNATE with R2_COPYPEN / R2_NOP: every other pixel; in each clip
// rectangle the first pixel drawn for the path's first segment is lit.
TEST(PathStroking, AlternateStyleRestartsInEveryClipRectangle) {
    StrokeRig rig;
    GuardedSurface s(64, 4, Format8Bpp);
    s.Fill(0);
    rig.draw = true;
    rig.records = {{PD_BEGINSUBPATH, {Px(0, 1), Px(60, 1)}}};
    // The second rectangle starts at an odd column on purpose. A pattern carried on from x = 0
    // would light the even columns there, whereas a restart lights 25, 27 and so on.
    rig.batches = {{{RECTL{0, 0, 20, 4}, RECTL{25, 0, 40, 4}}, FALSE}};
    LINEATTRS attributes{};
    attributes.fl = LA_ALTERNATE;
    // R2_NOP as the background mix leaves the gaps at the filled value 0.
    ASSERT_EQ(rig.Stroke(s.surface(), &rig.clip, &attributes, R2_COPYPEN | (R2_NOP << 8)), TRUE);
    for (int32_t x = 0; x < 64; ++x) {
        const bool lit = (x < 20 && x % 2 == 0) || (x >= 25 && x < 40 && (x - 25) % 2 == 0);
        EXPECT_EQ(s.Read(x, 1), lit ? 0xFFu : 0u) << x;
    }
}

// Random polylines with fractional points, solid COPYPEN and XOR, on every
// depth: the stroke within disjoint clip rectangles equals the unclipped
// stroke inside them and leaves everything else alone (guards included).
TEST(PathStroking, ClippedStrokeEqualsTheUnclippedStrokeInsideAtEveryDepth) {
    std::mt19937 random(8080);
    // Coordinates run from 4 to 90 pixels in sixteenths, so the unclipped stroke stays inside the
    // 97 by 97 surface.
    std::uniform_int_distribution<int32_t> coordinate(4 * 16, 90 * 16);
    // They must not overlap: under XOR a pixel covered by two rectangles would be changed twice
    // and no longer match the unclipped stroke. One is a single pixel wide and three reach the
    // surface edge.
    const RECTL rects[] = {{0, 0, 30, 25}, {40, 5, 97, 20}, {10, 40, 60, 97}, {70, 60, 71, 90}, {75, 30, 97, 97}};
    for (PixelFormat format : drawableFormats) {
        // Copying hides a pixel drawn twice, while the two XOR mixes expose it.
        for (MIX mix : {copyPen, MIX{R2_XORPEN | (R2_XORPEN << 8)}, MIX{R2_NOTXORPEN | (R2_NOTXORPEN << 8)}}) {
            for (int trial = 0; trial < 4; ++trial) {
                std::vector<POINTFIX> points;
                for (int i = 0; i < 12; ++i) points.push_back({coordinate(random), coordinate(random)});
                const uint32_t seed = random();
                const uint32_t colour = random();

                // The common seed gives all three surfaces the same starting contents, so
                // differences come from the strokes alone.
                GuardedSurface whole(97, 97, format, 4, seed);
                GuardedSurface clipped(97, 97, format, 4, seed);
                GuardedSurface expected(97, 97, format, 4, seed);
                {
                    // This block ends before the next rig is built, because a destructor running
                    // later would clear the pointer the second rig needs.
                    StrokeRig rig;
                    rig.draw = true;
                    rig.brush.iSolidColor = colour;
                    rig.records = {{PD_BEGINSUBPATH | PD_CLOSEFIGURE, points}};
                    ASSERT_EQ(rig.Stroke(whole.surface(), nullptr, nullptr, mix), TRUE);
                }
                {
                    StrokeRig rig;
                    rig.draw = true;
                    rig.brush.iSolidColor = colour;
                    rig.records = {{PD_BEGINSUBPATH | PD_CLOSEFIGURE, points}};
                    // Splitting the rectangles 3 and 2 takes the comparison across a batch
                    // boundary as well.
                    rig.batches = {{std::vector<RECTL>(std::begin(rects), std::begin(rects) + 3), TRUE},
                                   {std::vector<RECTL>(std::begin(rects) + 3, std::end(rects)), FALSE}};
                    ASSERT_EQ(rig.Stroke(clipped.surface(), &rig.clip, nullptr, mix), TRUE);
                }
                // Copying just these areas leaves the starting contents elsewhere, so a stray
                // pixel outside the rectangles shows up as a mismatch.
                for (const RECTL& r : rects) {
                    for (int32_t y = r.top; y < r.bottom; ++y) {
                        for (int32_t x = r.left; x < r.right; ++x) expected.Write(x, y, whole.Read(x, y));
                    }
                }
                ASSERT_TRUE(SameMemory(expected, clipped)) << FormatName(format) << " mix " << mix << " trial "
                                                           << trial;
            }
        }
    }
}

// Styled strokes with two different operations per pixel on 24-bit and
// sub-byte destinations: each recorded segment, drawn by the reference with
// the style position the stroker gave it, produces the same surface.
TEST(PathStroking, StyledMixesPerPixelMatchTheReference) {
    std::mt19937 random(1234);
    std::uniform_int_distribution<int32_t> coordinate(0, 60 * 16);
    std::vector<FLOAT_LONG> style(3);
    // Cosmetic styles use the integer member of FLOAT_LONG: 5 pixels on, 2 off, 3 on. With an odd
    // number of entries the roles swap on each repeat, so the whole pattern takes 20 pixels.
    style[0].l = 5;
    style[1].l = 2;
    style[2].l = 3;
    for (PixelFormat format : {Format1Bpp, Format2Bpp, Format4Bpp, Format24Bpp, Format16Bpp}) {
        for (int trial = 0; trial < 6; ++trial) {
            std::vector<POINTFIX> points;
            for (int i = 0; i < 8; ++i) points.push_back({coordinate(random), coordinate(random)});
            LINEATTRS attributes{};
            attributes.fl = trial % 2 ? LA_STARTGAP : 0;
            attributes.cstyle = 3;
            attributes.pstyle = style.data();
            // The mix depends on the trial modulo 3 and the starting gap on it modulo 2, so six
            // trials pair both mixes with both starts.
            const MIX mix = (trial % 3 == 0) ? (R2_COPYPEN | (R2_NOT << 8)) : (R2_XORPEN | (R2_MERGEPEN << 8));
            const uint32_t seed = random();

            GuardedSurface actual(64, 64, format, 0, seed);
            GuardedSurface expected(64, 64, format, 0, seed);
            StrokeRig rig;
            rig.draw = true;
            rig.brush.iSolidColor = random();
            rig.records = {{PD_BEGINSUBPATH, points}};
            rig.batches = {{{RECTL{0, 0, 64, 40}, RECTL{0, 40, 30, 64}}, FALSE}};
            ASSERT_EQ(rig.Stroke(actual.surface(), &rig.clip, &attributes, mix), TRUE);
            // Without any recorded segment the two surfaces would match trivially.
            ASSERT_FALSE(rig.recorded.empty());
            // Replayed in recorded order, since mixes such as XOR and merge give different results
            // when swapped on a shared pixel.
            for (const Recorded& r : rig.recorded) {
                // From bit 0 the mask reads 5 clear, 2 set, 3 clear, then 5 set, 2 clear, 3 set,
                // and so on, with clear bits as foreground. LA_STARTGAP inverts the mask.
                EXPECT_EQ(r.params.styleMask, (trial % 2) ? ~0xC60E7C60u : 0xC60E7C60u);
                ASSERT_TRUE(ReferenceDraw(r.params, expected));
            }
            ASSERT_TRUE(SameMemory(expected, actual)) << FormatName(format) << " trial " << trial;
        }
    }
}

}  // namespace
