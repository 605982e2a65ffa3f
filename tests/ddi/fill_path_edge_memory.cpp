// The edge array of a fill on the local heap: sized from the path's curve
// count, grown by 200 edges whenever a path has more segments, and when it
// cannot grow, the edges gathered so far are still filled, the call fails and
// nothing stays allocated.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/host.h"
#include "platform_control.h"
#include "tests/ddi/fill_test_support.h"

using namespace filltest;
using namespace kdxhost;

namespace {

class FillEdgeMemory : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(display.Open()) << display.Error();
        baseline = kdxplatform::LiveAllocations();
    }
    void TearDown() override {
        kdxplatform::ClearFailures();
        EXPECT_EQ(kdxplatform::LiveAllocations(), baseline);
        EXPECT_EQ(kdxplatform::MisuseCount(), 0u) << kdxplatform::MisuseLog();
    }
    Display display;
    size_t baseline = 0;
};

// A zigzag of 450 points between two rows near the top and bottom of a
// 64 x 64 bitmap: every one of its 450 edges (the closing one included)
// crosses row centres, so each takes room in the edge array.
std::vector<Figure> Zigzag() {
    Figure zigzag;
    for (int64_t i = 0; i < 450; ++i) zigzag.push_back({32 + 2 * i, i % 2 ? 1000 : 8});
    return {zigzag};
}

TEST_F(FillEdgeMemory, EdgeArrayGrowsByTwoHundredEdges) {
    const std::vector<Figure> zigzag = Zigzag();
    const struct {
        const char* name;
        ULONG curves;  // the path's cCurves
        uint64_t allocations;
        uint64_t reallocations;
    } cases[] = {
        {"a curve count for every edge", 450, 1, 0},
        {"one edge more than the curve count", 449, 1, 1},
        {"200 edges more than the curve count", 250, 1, 1},
        {"a curve count of 1: 1, 201, 401, 601", 1, 1, 3},
        {"no curve count: the first edge allocates 200, then 400, 600", 0, 1, 2},
    };
    for (const auto& c : cases) {
        Bitmap bitmap(64, 64, BMF_8BPP);
        FillRandom(bitmap.Pixels(), 3);
        const Picture before = Snapshot(bitmap.Pixels());
        Path path;
        AddFigures(path, zigzag);
        ASSERT_EQ(path.Record()->cCurves, 450u);
        path.Record()->cCurves = c.curves;
        Brush brush(0x3C);
        kdxplatform::ResetCallCounts();
        EXPECT_EQ(display.DrvFillPath(&bitmap, &path, nullptr, &brush, nullptr, copyPen, 0), TRUE) << c.name;
        EXPECT_EQ(kdxplatform::CallCount("LocalAlloc"), c.allocations) << c.name;
        EXPECT_EQ(kdxplatform::CallCount("LocalReAlloc"), c.reallocations) << c.name;
        EXPECT_EQ(kdxplatform::CallCount("LocalFree"), 1u) << c.name;
        EXPECT_EQ(kdxplatform::LiveAllocations(), baseline) << c.name;
        EXPECT_TRUE(SurfaceIs(bitmap.Pixels(),
                              Painted(before, 64, [&](int32_t x, int32_t y) { return Inside(zigzag, x, y); },
                                      [](uint32_t) { return 0x3Cu; }),
                              c.name))
            << c.name;
    }
}

// Four figures one below the other, one record each, of 200 edges that take
// room in the edge array and one that does not: a first, horizontal edge
// (it crosses no row centre, but is offered and needs room like any other),
// then 199 teeth between the figure's top and bottom and the closing edge.
std::vector<Figure> StackedFigures() {
    std::vector<Figure> figures;
    for (int k = 0; k < 4; ++k) {
        const int64_t x0 = 16 * 2 + 5 * k, y0 = 16 * (1 + 8 * k) + 4, y1 = 16 * (7 + 8 * k) + 9;
        Figure figure = {{x0, y0}};
        for (int64_t i = 1; i <= 200; ++i) figure.push_back({x0 + 16 + 2 * i, i % 2 ? y0 : y1});
        figures.push_back(figure);
    }
    return figures;
}

// AddEdge out of memory: the record being read is finished (its later edges
// find room again), enumeration stops after it, what was gathered is
// filled, and the call fails. A lost edge that crosses rows leaves those
// rows unbalanced: the fill stops at the first of them.
TEST_F(FillEdgeMemory, EdgesGatheredBeforeAnAllocationFailureAreStillFilled) {
    const std::vector<Figure> figures = StackedFigures();
    const struct {
        const char* name;
        const char* service;
        int n;         // the n-th call of the service fails
        ULONG curves;  // the path's cCurves
        uint64_t recordsRead;
        size_t figuresPainted;
        int unbalanced;  // the figure that lost a crossing edge, or -1
        BOOL result;
    } cases[] = {
        {"growth for the second figure fails", "LocalReAlloc", 1, 200, 2, 2, -1, FALSE},
        {"growth for the third figure fails", "LocalReAlloc", 2, 200, 3, 3, -1, FALSE},
        {"the first edge of the path finds no room", "LocalAlloc", 1, 0, 1, 1, -1, FALSE},
        {"the table's own allocation fails; growth takes over", "LocalAlloc", 1, 800, 4, 4, -1, TRUE},
        {"the last edge of the first figure is lost", "LocalReAlloc", 1, 199, 1, 0, 0, FALSE},
        {"a tooth of the second figure is lost", "LocalReAlloc", 1, 201, 2, 1, 1, FALSE},
    };
    for (const auto& c : cases) {
        Bitmap bitmap(40, 36, BMF_16BPP);
        FillRandom(bitmap.Pixels(), 5);
        const Picture before = Snapshot(bitmap.Pixels());
        Path path;
        AddFigures(path, figures);
        ASSERT_EQ(path.Records().size(), 4u);
        path.Record()->cCurves = c.curves;
        Brush brush(0xFFE0);
        ResetCallLog();
        ASSERT_TRUE(kdxplatform::FailNthCall(c.service, c.n));
        EXPECT_EQ(display.DrvFillPath(&bitmap, &path, nullptr, &brush, nullptr, copyPen, 0), c.result) << c.name;
        kdxplatform::ClearFailures();
        EXPECT_EQ(CallCount(Callback::PATHOBJ_bEnum), c.recordsRead) << c.name;
        const std::vector<Figure> painted(figures.begin(), figures.begin() + c.figuresPainted);
        Picture expected = Painted(before, 40, [&](int32_t x, int32_t y) { return Inside(painted, x, y); },
                                   [](uint32_t) { return 0xFFE0u; });
        if (c.unbalanced >= 0) {
            // The fill stops in the first row of the unbalanced figure; the
            // spans of that row drawn before the winding failed stay, and
            // nothing below it is drawn.
            const int32_t row = static_cast<int32_t>((figures[c.unbalanced][0].y + 15) / 16);
            for (int32_t x = 0; x < 40; ++x) expected[size_t(row) * 40 + x] = bitmap.Get(x, row);
        }
        EXPECT_TRUE(SurfaceIs(bitmap.Pixels(), expected, c.name)) << c.name;
        EXPECT_EQ(kdxplatform::LiveAllocations(), baseline) << c.name;
    }
}

}  // namespace
