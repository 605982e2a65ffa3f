// Paths as the driver reads them through PATHOBJ_vEnumStart and
// PATHOBJ_bEnum: one record per call with begin, end and close flags, figures
// split across records, the segment count and the bounds.
#include <gtest/gtest.h>

#include <vector>

#include "host/engine_callbacks.h"
#include "host/path.h"

using namespace kdxhost;

namespace {

// Builds paths with the host's Path class and reads them back through the engine callbacks,
// collecting flags, points and the continue result for comparison with a written-out list.
// Coordinates are fixed-point with 16 units to a pixel: MoveTo and LineTo take these units
// directly, while the Pixel variants multiply by 16. Enumeration keeps its position in the path,
// so ReadAll restarts it first and leaves it used up.
const ENGCALLBACKS callbacks = EngineCallbacks();

// Holds a copy of one record. The points are copied because the enumeration hands out a pointer to
// them, not the points themselves.
struct Read {
    FLONG flags;
    std::vector<std::pair<FIX, FIX>> points;
    BOOL more;
    bool operator==(const Read&) const = default;
};

// The last record still carries points even though its result is FALSE, so it is stored before the
// loop ends.
std::vector<Read> ReadAll(Path& path) {
    std::vector<Read> records;
    callbacks.PATHOBJ_vEnumStart(path.Record());
    // The limit ends the loop if the enumeration never reports its end.
    for (int guard = 0; guard < 100; ++guard) {
        // The large starting values reveal a callback that fails to set the flags or the count.
        PATHDATA data{0xFFFF, 0xFFFF, nullptr};
        const BOOL more = callbacks.PATHOBJ_bEnum(path.Record(), &data);
        Read read{data.flags, {}, more};
        for (ULONG i = 0; i < data.count; ++i) read.points.emplace_back(data.pptfx[i].x, data.pptfx[i].y);
        records.push_back(read);
        if (!more) break;
    }
    return records;
}

constexpr FLONG B = PD_BEGINSUBPATH, E = PD_ENDSUBPATH, C = PD_CLOSEFIGURE;

TEST(PathRecords, OneRecordPerFigureWithItsFlags) {
    Path path;
    path.MoveTo(0, 0).LineTo(32, 0).LineTo(32, 16).Close();
    path.MoveToPixel(5, 6).LineToPixel(7, 8);
    const std::vector<Read> expected = {
        {B | E | C, {{0, 0}, {32, 0}, {32, 16}}, TRUE},
        {B | E, {{80, 96}, {112, 128}}, FALSE},
    };
    EXPECT_EQ(ReadAll(path), expected);
    // The close adds a line back to the start, so the first figure counts 2 + 1 = 3 and the open
    // one 1.
    EXPECT_EQ(path.Record()->cCurves, 3u + 1u);
}

TEST(PathRecords, SplitFiguresContinueFromTheLastPoint) {
    Path path;
    path.SplitFigures(2);
    path.MoveToPixel(0, 0).LineToPixel(1, 0).LineToPixel(2, 0).LineToPixel(3, 0).LineToPixel(4, 0).Close();
    // Five points in records of at most two give 2, 2 and 1. Only the first record begins the
    // figure and only the last ends and closes it; the middle one has no flags.
    const std::vector<Read> expected = {
        {B, {{0, 0}, {16, 0}}, TRUE},
        {0, {{32, 0}, {48, 0}}, TRUE},
        {E | C, {{64, 0}}, FALSE},
    };
    EXPECT_EQ(ReadAll(path), expected);
    EXPECT_EQ(path.Record()->cCurves, 5u);  // four lines and the closing one
}

TEST(PathRecords, RawRecordsAreKeptAsGiven) {
    Path path;
    path.MoveToPixel(1, 1).LineToPixel(2, 1);
    path.AddRecord(0, {{48, 16}});  // one point continuing the figure before
    const auto records = ReadAll(path);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].flags, B | E);
    EXPECT_EQ(records[1], (Read{0, {{48, 16}}, FALSE}));
    // The raw record's single point adds one line, drawn from the previous point (32, 16) to (48,
    // 16).
    EXPECT_EQ(path.Record()->cCurves, 1u + 1u);
}

TEST(PathEnumeration, EndsWithAnEmptyRecordAndRestarts) {
    Path path;
    path.MoveTo(1, 2).LineTo(3, 4);
    ASSERT_EQ(ReadAll(path).size(), 1u);
    PATHDATA data{0xFFFF, 0xFFFF, nullptr};
    // Calling again after the end is allowed and gives a record without points, not the last one
    // again.
    EXPECT_EQ(callbacks.PATHOBJ_bEnum(path.Record(), &data), FALSE);
    EXPECT_EQ(data.count, 0u);
    callbacks.PATHOBJ_vEnumStart(path.Record());
    EXPECT_EQ(callbacks.PATHOBJ_bEnum(path.Record(), &data), FALSE);
    EXPECT_EQ(data.count, 2u);
    EXPECT_EQ(data.flags, B | E);

    Path empty;
    // Even an empty path yields one record, so a reader must accept a count of 0.
    EXPECT_EQ(ReadAll(empty), (std::vector<Read>{{0, {}, FALSE}}));
    EXPECT_EQ(empty.Record()->cCurves, 0u);
}

TEST(PathBounds, CoverEveryPoint) {
    Path path;
    path.MoveTo(-5, 40).LineTo(70, -3).LineTo(10, 10);
    // A lone move draws nothing but still widens the bounds, to 100 on the right.
    path.MoveTo(100, 2);
    RECTFX bounds{1, 1, 1, 1};
    callbacks.PATHOBJ_vGetBounds(path.Record(), &bounds);
    EXPECT_EQ(bounds.xLeft, -5);
    EXPECT_EQ(bounds.yTop, -3);
    EXPECT_EQ(bounds.xRight, 100);
    EXPECT_EQ(bounds.yBottom, 40);
}

TEST(PathEnumeration, UnknownRecordGivesAnEmptyRecord) {
    // The record claims 5 curves but has no Path behind it, so the count must not be believed.
    PATHOBJ foreign{0, 5};
    PATHDATA data{1, 1, nullptr};
    callbacks.PATHOBJ_vEnumStart(&foreign);
    EXPECT_EQ(callbacks.PATHOBJ_bEnum(&foreign, &data), FALSE);
    EXPECT_EQ(data.count, 0u);
}

}  // namespace
