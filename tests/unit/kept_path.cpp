// A long path stroked under many clip rectangles is kept after the first
// rectangle and each later one visits only the segments that can reach it:
// against a stroker that reads the whole path again for every rectangle (the
// walk it stands in for), random long paths (subpaths, closed figures,
// records that continue the one before, zero-length, diagonal and very long
// segments) within random rectangles (overlapping, empty, inverted, beside
// or far from the path) give the same line records in the same order, with
// the same style positions. So does a path that cannot be kept (no memory),
// and a line function that fails.
#include "raster/stroke_path.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "line_test_support.h"
#include "platform_control.h"
#include "scripted_path_clip.h"

namespace {

using namespace linetest;
using namespace scripted;

// One line record as the line function received it.
struct Line {
    int32_t x, y, count, major, minor, error, octant;
    uint32_t stylePosition;
    RECTL clip;
};

bool operator==(const Line& a, const Line& b) {
    return a.x == b.x && a.y == b.y && a.count == b.count && a.major == b.major && a.minor == b.minor &&
           a.error == b.error && a.octant == b.octant && a.stylePosition == b.stylePosition &&
           a.clip.left == b.clip.left && a.clip.top == b.clip.top && a.clip.right == b.clip.right &&
           a.clip.bottom == b.clip.bottom;
}

// The subsystem's side of one path and the lines drawn from it.
struct PathRig {
    std::vector<Record> records;
    size_t next = 0;
    int starts = 0;
    std::vector<Line> lines;
    size_t failAt = SIZE_MAX;  // the line call (from 0) that fails
};
PathRig* rig = nullptr;

HRESULT RecordLine(DisplayEngine*, const LineParams* p) {
    rig->lines.push_back(Line{p->xStart, p->yStart, p->pixelCount, p->majorDelta, p->minorDelta, p->errorTerm,
                              p->octant, p->stylePosition, p->clipRect ? *p->clipRect : RECTL{}});
    return rig->lines.size() == rig->failAt + 1 ? E_INVALIDARG : S_OK;
}

ENGCALLBACKS Callbacks() {
    ENGCALLBACKS callbacks{};
    callbacks.PATHOBJ_vEnumStart = [](PATHOBJ*) {
        rig->next = 0;
        ++rig->starts;
    };
    callbacks.PATHOBJ_bEnum = [](PATHOBJ*, PATHDATA* data) -> BOOL {
        return NextRecord(rig->records, rig->next, data);
    };
    return callbacks;
}

// Strokes the path within each rectangle in turn, stopping at the first
// failure, and returns what was drawn.
struct Stroked {
    std::vector<Line> lines;
    std::vector<bool> results;
    int starts;
};

Stroked Stroke(const std::vector<Record>& records, const std::vector<RECTL>& rects, bool manyRectangles,
               size_t failAt) {
    PathRig r;
    r.records = records;
    r.failAt = failAt;
    rig = &r;
    TestEngine engine;
    const ENGCALLBACKS callbacks = Callbacks();
    PATHOBJ path{};
    LineParams line{};
    line.lineFunction = RecordLine;
    line.styleMask = 0x0F0F3F3Fu;
    Stroked out;
    {
        PathStroker stroker(&engine, &path, callbacks, line, manyRectangles);
        for (const RECTL& rect : rects) {
            const bool drawn = stroker.StrokeWithin(&rect);
            out.results.push_back(drawn);
            if (!drawn) break;
        }
    }
    rig = nullptr;
    out.lines = std::move(r.lines);
    out.starts = r.starts;
    return out;
}

// A random path of at least 300 segments (more than the first block of the
// kept segments holds) over about width x height pixels,
// with some points far beyond.
std::vector<Record> RandomPath(std::mt19937& random, int32_t width, int32_t height) {
    std::vector<Record> records;
    const auto point = [&]() -> POINTFIX {
        switch (random() % 16) {
            case 0: return {static_cast<FIX>(random()), static_cast<FIX>(random())};  // anywhere in 28.4
            case 1: return {static_cast<FIX>(random() % (16 * width)), static_cast<FIX>(random() % (16 * height))};
            default: {
                // Near the previous points: short segments, often aligned.
                const FIX x = static_cast<FIX>(random() % (16 * width));
                return {x - x % (random() % 2 ? 16 : 1), static_cast<FIX>(random() % (16 * height))};
            }
        }
    };
    size_t segments = 0;
    while (segments < 300) {
        Record record;
        const uint32_t pick = random() % 4;
        record.flags = pick == 0 ? PD_BEGINSUBPATH : pick == 1 ? (PD_BEGINSUBPATH | PD_CLOSEFIGURE)
                                                : pick == 2 ? PD_CLOSEFIGURE : 0;
        const size_t n = 1 + random() % 12;
        for (size_t i = 0; i < n; ++i) {
            const POINTFIX p = random() % 8 == 0 && !record.points.empty() ? record.points.back() : point();
            record.points.push_back(p);
        }
        // A record that opens a subpath starts at its first point; one that
        // does not continues from the previous point.
        segments += (record.flags & PD_BEGINSUBPATH ? n - 1 : n) + (record.flags & PD_CLOSEFIGURE ? 1 : 0);
        records.push_back(record);
    }
    return records;
}

std::vector<RECTL> RandomRects(std::mt19937& random, int32_t width, int32_t height) {
    std::vector<RECTL> rects;
    // A grid over the area, then strays.
    for (int32_t top = 0; top < height; top += 7)
        for (int32_t left = 0; left < width; left += 9) rects.push_back(RECTL{left, top, left + 9, top + 7});
    for (int i = 0; i < 30; ++i) {
        const LONG l = static_cast<LONG>(random() % (width + 60)) - 30;
        const LONG t = static_cast<LONG>(random() % (height + 60)) - 30;
        rects.insert(rects.begin() + static_cast<std::ptrdiff_t>(random() % (rects.size() + 1)),
                     RECTL{l, t, l + static_cast<LONG>(random() % 70) - 5, t + static_cast<LONG>(random() % 50) - 5});
    }
    return rects;
}

::testing::AssertionResult SameLines(const Stroked& expected, const Stroked& actual) {
    if (expected.results != actual.results) return ::testing::AssertionFailure() << "results differ";
    const size_t n = std::min(expected.lines.size(), actual.lines.size());
    for (size_t i = 0; i < n; ++i)
        if (!(expected.lines[i] == actual.lines[i]))
            return ::testing::AssertionFailure() << "line " << i << " differs: (" << expected.lines[i].x << ", "
                                                 << expected.lines[i].y << ") expected, (" << actual.lines[i].x
                                                 << ", " << actual.lines[i].y << ") drawn";
    if (expected.lines.size() != actual.lines.size())
        return ::testing::AssertionFailure() << expected.lines.size() << " lines expected, " << actual.lines.size()
                                             << " drawn";
    return ::testing::AssertionSuccess();
}

struct Variant {
    const char* name;
    bool failLine;
    int failAllocation;  // the n-th allocation while the path is kept (0: none)
};

void PrintTo(const Variant& v, std::ostream* os) { *os << v.name; }

class KeptPath : public ::testing::TestWithParam<Variant> {};

TEST_P(KeptPath, DrawsWhatReadingThePathAgainDraws) {
    const Variant& v = GetParam();
    for (uint32_t seed = 1; seed <= 16; ++seed) {
        std::mt19937 random(seed);
        const std::vector<Record> records = RandomPath(random, 120, 90);
        const std::vector<RECTL> rects = RandomRects(random, 120, 90);
        const size_t failAt = v.failLine ? random() % 400 : SIZE_MAX;
        const Stroked expected = Stroke(records, rects, false, failAt);
        ASSERT_EQ(expected.starts, static_cast<int>(expected.results.size())) << "read once per rectangle";
        if (v.failAllocation > 0) kdxplatform::FailNthAllocation(v.failAllocation);
        const Stroked actual = Stroke(records, rects, true, failAt);
        kdxplatform::ClearFailures();
        EXPECT_TRUE(SameLines(expected, actual)) << "seed " << seed;
        // Read for the first rectangle and once more to keep it, unless it
        // could not be kept or the first rectangle failed.
        const int starts = actual.results.size() == 1 && !actual.results[0] ? 1
                           : v.failAllocation > 0                           ? 1 + static_cast<int>(rects.size())
                                                                            : 2;
        if (!v.failLine) {
            EXPECT_EQ(actual.starts, starts) << "seed " << seed;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, KeptPath,
                         ::testing::Values(Variant{"Drawn", false, 0}, Variant{"FailingLine", true, 0},
                                           Variant{"NoMemoryForTheSegments", false, 1},
                                           Variant{"NoMemoryForTheirBounds", false, 2},
                                           Variant{"NoMemoryToGrow", false, 3}),
                         [](const ::testing::TestParamInfo<Variant>& info) { return std::string(info.param.name); });

// A short path is read again for every rectangle, as it costs less than
// keeping it.
TEST(KeptPath, ShortPathIsReadForEveryRectangle) {
    std::vector<Record> records = {{PD_BEGINSUBPATH, {}}};
    for (int32_t i = 0; i < keptPathMinimumSegments; ++i) records[0].points.push_back(Px(i, i % 2 ? 10 : 0));
    const std::vector<RECTL> rects(5, RECTL{0, 0, 100, 100});
    EXPECT_EQ(Stroke(records, rects, true, SIZE_MAX).starts, 5);
    records[0].points.push_back(Px(80, 5));
    EXPECT_EQ(Stroke(records, rects, true, SIZE_MAX).starts, 2);
}

}  // namespace
