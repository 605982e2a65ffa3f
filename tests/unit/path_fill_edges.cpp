// Scan conversion of edge tables: the painted pixels are exactly those whose
// centres have a non-zero winding number, left and top boundaries inside.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform_control.h"
#include "raster/edge_table.h"

namespace {

struct Point {
    int64_t x, y;
};
using Polygon = std::vector<Point>;  // closed: the last point joins the first

constexpr int kWidth = 64;
constexpr int kHeight = 48;

// Where the spans went: a coverage count per pixel and the calls made.
struct Canvas {
    std::vector<int> hits = std::vector<int>(kWidth * kHeight, 0);
    int calls = 0;
    HRESULT result = S_OK;
};

Canvas* current = nullptr;

HRESULT RecordSpan(DisplayEngine*, BltParams* params) {
    const RECTL& r = *params->destRect;
    EXPECT_EQ(r.bottom, r.top + 1);
    EXPECT_LT(r.left, r.right);
    for (LONG x = r.left; x < r.right; ++x) {
        if (x >= 0 && x < kWidth && r.top >= 0 && r.top < kHeight) current->hits[r.top * kWidth + x] += 1;
    }
    ++current->calls;
    return current->result;
}

// The independent rule: the winding number at pixel centre (16 px, 16 py)
// counts the edges with yTop <= Y < yBottom whose exact crossing lies at or
// left of the centre.
std::vector<int> ReferenceFill(const std::vector<Polygon>& figures, const RECTL* clip) {
    std::vector<int> expected(kWidth * kHeight, 0);
    for (int py = 0; py < kHeight; ++py) {
        for (int px = 0; px < kWidth; ++px) {
            if (clip && (px < clip->left || px >= clip->right || py < clip->top || py >= clip->bottom)) continue;
            const int64_t X = 16 * px, Y = 16 * py;
            int winding = 0;
            for (const Polygon& poly : figures) {
                for (size_t i = 0; i < poly.size(); ++i) {
                    Point a = poly[i], b = poly[(i + 1) % poly.size()];
                    int dir = 1;
                    if (a.y >= b.y) std::swap(a, b), dir = -1;
                    if (a.y == b.y || Y < a.y || Y >= b.y) continue;
                    // crossing x <= X  <=>  (X - ax) * dy >= (Y - ay) * dx
                    const int64_t lhs = static_cast<int64_t>(X - a.x) * (b.y - a.y);
                    const int64_t rhs = static_cast<int64_t>(Y - a.y) * (b.x - a.x);
                    if (lhs >= rhs) winding += dir;
                }
            }
            expected[py * kWidth + px] = winding != 0 ? 1 : 0;
        }
    }
    return expected;
}

std::string DescribeDifference(const std::vector<int>& expected, const std::vector<int>& actual) {
    int count = 0;
    std::string first;
    for (int i = 0; i < kWidth * kHeight; ++i) {
        if (expected[i] != actual[i]) {
            if (count++ == 0) {
                first = "first at (" + std::to_string(i % kWidth) + ", " + std::to_string(i / kWidth) +
                        "): expected " + std::to_string(expected[i]) + ", painted " + std::to_string(actual[i]);
            }
        }
    }
    return std::to_string(count) + " pixels differ; " + first;
}

class EdgeTableFill : public ::testing::Test {
protected:
    void SetUp() override {
        InitEdgeTable(&table, 4);
        params.blitFunction = RecordSpan;
        current = &canvas;
    }
    void TearDown() override {
        FreeEdgeTable(&table);
        current = nullptr;
    }
    void Add(const std::vector<Polygon>& figures) {
        for (const Polygon& poly : figures) {
            for (size_t i = 0; i < poly.size(); ++i) {
                const Point& a = poly[i];
                const Point& b = poly[(i + 1) % poly.size()];
                ASSERT_EQ(AddEdge(&table, static_cast<FIX>(a.x), static_cast<FIX>(a.y), static_cast<FIX>(b.x),
                                  static_cast<FIX>(b.y)),
                          S_OK);
            }
        }
    }
    EdgeTable table{};
    BltParams params{};
    Canvas canvas;
};

TEST_F(EdgeTableFill, SquareFillsLeftAndTopBoundariesOnly) {
    Add({{{0, 0}, {160, 0}, {160, 160}, {0, 160}}});
    ASSERT_EQ(FillEdges(&table, &params, nullptr, nullptr), S_OK);
    std::vector<int> expected(kWidth * kHeight, 0);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) expected[y * kWidth + x] = 1;
    EXPECT_EQ(canvas.hits, expected) << DescribeDifference(expected, canvas.hits);
    EXPECT_EQ(canvas.calls, 10);
}

TEST_F(EdgeTableFill, FigureBetweenRowCentresFillsNothing) {
    Add({{{16, 1}, {300, 8}, {40, 15}}});
    EXPECT_EQ(table.edgeCount, 0);
    EXPECT_EQ(FillEdges(&table, &params, nullptr, nullptr), S_OK);
    EXPECT_EQ(canvas.calls, 0);
}

TEST_F(EdgeTableFill, OverlapOfFiguresInOneDirectionIsFilledOnce) {
    // Two squares drawn the same way round: their overlap has winding 2.
    Add({{{0, 0}, {320, 0}, {320, 320}, {0, 320}}, {{160, 160}, {480, 160}, {480, 480}, {160, 480}}});
    ASSERT_EQ(FillEdges(&table, &params, nullptr, nullptr), S_OK);
    const auto expected = ReferenceFill({{{0, 0}, {320, 0}, {320, 320}, {0, 320}},
                                         {{160, 160}, {480, 160}, {480, 480}, {160, 480}}},
                                        nullptr);
    EXPECT_EQ(canvas.hits, expected) << DescribeDifference(expected, canvas.hits);
    EXPECT_EQ(canvas.hits[15 * kWidth + 15], 1);
}

TEST_F(EdgeTableFill, MissingEdgeIsReportedAsUnbalancedWinding) {
    ASSERT_EQ(AddEdge(&table, 0, 0, 0, 160), S_OK);
    EXPECT_EQ(FillEdges(&table, &params, nullptr, nullptr), E_INVALIDARG);
}

TEST_F(EdgeTableFill, BlitFailureEndsTheFill) {
    Add({{{0, 0}, {160, 0}, {160, 160}, {0, 160}}});
    canvas.result = E_OUTOFMEMORY;
    EXPECT_EQ(FillEdges(&table, &params, nullptr, nullptr), E_OUTOFMEMORY);
    EXPECT_EQ(canvas.calls, 1);
}

// The spans are handed over through the record's destination rectangle; the
// record gets its own rectangle back on every return, so it never keeps the
// address of a span that no longer exists.
TEST_F(EdgeTableFill, RecordGetsItsRectangleBack) {
    Add({{{0, 0}, {160, 0}, {160, 160}, {0, 160}}});
    RECTL own{1, 2, 3, 4};
    const RECTL clip{0, 0, 64, 48};
    const struct {
        const char* name;
        HRESULT blit;
        const RECTL* clip;
        HRESULT result;
    } cases[] = {
        {"filled", S_OK, nullptr, S_OK},
        {"clipped", S_OK, &clip, S_OK},
        {"failing blit", E_OUTOFMEMORY, nullptr, E_OUTOFMEMORY},
    };
    for (const auto& c : cases) {
        for (RECTL* before : {static_cast<RECTL*>(nullptr), &own}) {
            params.destRect = before;
            canvas.result = c.blit;
            EXPECT_EQ(FillEdges(&table, &params, c.clip, nullptr), c.result) << c.name;
            EXPECT_EQ(params.destRect, before) << c.name;
        }
    }
    EdgeTable empty;
    InitEdgeTable(&empty, 1);
    params.destRect = &own;
    EXPECT_EQ(FillEdges(&empty, &params, nullptr, nullptr), S_OK);
    EXPECT_EQ(params.destRect, &own);
    FreeEdgeTable(&empty);
}

TEST_F(EdgeTableFill, EmptyClipRectanglePaintsNothing) {
    Add({{{0, 0}, {640, 0}, {640, 640}, {0, 640}}});
    for (const RECTL clip : {RECTL{5, 5, 5, 20}, RECTL{5, 5, 20, 5}, RECTL{20, 5, 5, 20}, RECTL{5, 20, 20, 5}}) {
        EXPECT_EQ(FillEdges(&table, &params, &clip, nullptr), S_OK);
    }
    EXPECT_EQ(canvas.calls, 0);
}

// Random polygons, self-intersecting and in several figures, with fractional
// 28.4 points, filled with and without clip rectangles; several clip
// rectangles reuse the same edge lists.
TEST(EdgeTableFillProperty, MatchesNonZeroWindingPointTest) {
    std::mt19937 random(20261222);
    for (int round = 0; round < 300; ++round) {
        std::vector<Polygon> figures(1 + random() % 3);
        for (Polygon& poly : figures) {
            poly.resize(3 + random() % 6);
            for (Point& p : poly) {
                p.x = static_cast<int64_t>(random() % (16 * (kWidth + 8))) - 64;
                p.y = static_cast<int64_t>(random() % (16 * (kHeight + 8))) - 64;
            }
        }
        std::vector<RECTL> clips;
        const int clipCount = static_cast<int>(random() % 4);
        for (int i = 0; i < clipCount; ++i) {
            const LONG l = random() % kWidth, t = random() % kHeight;
            clips.push_back(RECTL{l, t, l + 1 + LONG(random() % 30), t + 1 + LONG(random() % 30)});
        }

        EdgeTable table;
        InitEdgeTable(&table, 2);
        for (const Polygon& poly : figures) {
            for (size_t i = 0; i < poly.size(); ++i) {
                const Point& a = poly[i];
                const Point& b = poly[(i + 1) % poly.size()];
                ASSERT_EQ(AddEdge(&table, FIX(a.x), FIX(a.y), FIX(b.x), FIX(b.y)), S_OK);
            }
        }
        BltParams params{};
        params.blitFunction = RecordSpan;
        Canvas canvas;
        current = &canvas;
        std::vector<int> expected(kWidth * kHeight, 0);
        if (clips.empty()) {
            ASSERT_EQ(FillEdges(&table, &params, nullptr, nullptr), S_OK);
            expected = ReferenceFill(figures, nullptr);
        } else {
            for (const RECTL& clip : clips) {
                ASSERT_EQ(FillEdges(&table, &params, &clip, nullptr), S_OK);
                const auto part = ReferenceFill(figures, &clip);
                for (size_t i = 0; i < part.size(); ++i) expected[i] += part[i];
            }
        }
        FreeEdgeTable(&table);
        current = nullptr;
        ASSERT_EQ(canvas.hits, expected) << "round " << round << ": " << DescribeDifference(expected, canvas.hits);
    }
}

// Large coordinates: the same figure far out in the 28.4 range, clipped back
// to the same pixels, gives exactly what the reference gives.
TEST(EdgeTableFillProperty, LargeCoordinatesStayExact) {
    const int64_t far = int64_t{1} << 30;
    // A thin sliver whose edges run from far away into the canvas.
    const std::vector<Polygon> figures = {{{-far, -far / 3}, {16 * 40 + 5, 16 * 20 + 3}, {16 * 10, 16 * 45 + 9}}};
    EdgeTable table;
    InitEdgeTable(&table, 3);
    for (size_t i = 0; i < 3; ++i) {
        const Point& a = figures[0][i];
        const Point& b = figures[0][(i + 1) % 3];
        ASSERT_EQ(AddEdge(&table, FIX(a.x), FIX(a.y), FIX(b.x), FIX(b.y)), S_OK);
    }
    BltParams params{};
    params.blitFunction = RecordSpan;
    Canvas canvas;
    current = &canvas;
    const RECTL clip{0, 0, kWidth, kHeight};
    // Skip the rows far above the canvas by filling only the last rows the
    // clip can see: the table still walks them, which is what is checked.
    ASSERT_EQ(FillEdges(&table, &params, &clip, nullptr), S_OK);
    FreeEdgeTable(&table);
    current = nullptr;
    const auto expected = ReferenceFill(figures, &clip);
    EXPECT_EQ(canvas.hits, expected) << DescribeDifference(expected, canvas.hits);
}

TEST(EdgeTableGrowth, GrowsByTwoHundredEdgesThroughTheLocalHeap) {
    kdxplatform::ResetCallCounts();
    EdgeTable table;
    InitEdgeTable(&table, 1);
    ASSERT_EQ(table.capacity, 1);
    for (int i = 0; i < 202; ++i) ASSERT_EQ(AddEdge(&table, 0, 16 * i, 16, 16 * i + 32), S_OK);
    EXPECT_EQ(table.edgeCount, 202);
    EXPECT_EQ(table.capacity, 401);
    EXPECT_EQ(kdxplatform::CallCount("LocalReAlloc"), 2u);
    FreeEdgeTable(&table);
}

TEST(EdgeTableGrowth, FailedGrowthLeavesTheTableUnchanged) {
    EdgeTable table;
    InitEdgeTable(&table, 1);
    ASSERT_EQ(AddEdge(&table, 0, 0, 16, 32), S_OK);
    kdxplatform::FailNthCall("LocalReAlloc", 1);
    EXPECT_EQ(AddEdge(&table, 0, 0, 16, 32), E_OUTOFMEMORY);
    EXPECT_EQ(table.edgeCount, 1);
    EXPECT_EQ(table.capacity, 1);
    FreeEdgeTable(&table);
    kdxplatform::ClearFailures();
}

// Growth whose byte size cannot be asked of the local heap fails without
// asking it, and leaves the table as it was.
TEST(EdgeTableGrowth, GrowthWhoseByteSizeOverflowsFailsWithoutAllocating) {
    for (const int32_t capacity : {INT32_MAX - 100, INT32_MAX, 60000000}) {
        kdxplatform::ResetCallCounts();
        EdgeTable table{};
        table.capacity = capacity;
        table.edgeCount = capacity;
        EXPECT_EQ(AddEdge(&table, 0, 0, 16, 32), E_OUTOFMEMORY) << capacity;
        EXPECT_EQ(table.capacity, capacity);
        EXPECT_EQ(table.edgeCount, capacity);
        EXPECT_EQ(table.edges, nullptr);
        EXPECT_EQ(kdxplatform::CallCount("LocalAlloc"), 0u);
        EXPECT_EQ(kdxplatform::CallCount("LocalReAlloc"), 0u);
    }
}

TEST(EdgeTableGrowth, CountsWhoseByteSizeOverflowsAllocateNothing) {
    EdgeTable table;
    InitEdgeTable(&table, 0xFFFFFFFFu);
    EXPECT_EQ(table.capacity, 0);
    EXPECT_EQ(table.edges, nullptr);
    FreeEdgeTable(&table);
}

}  // namespace
