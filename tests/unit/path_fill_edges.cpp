// Scan conversion of edge tables: the painted pixels are exactly those whose
// centres have a non-zero winding number, left and top boundaries inside.
#include <gtest/gtest.h>

#include <algorithm>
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
    // The clip starts far below the figure's top: the edges are put at their
    // x on the clip's top row in one step, and must land exactly there.
    ASSERT_EQ(FillEdges(&table, &params, &clip, nullptr), S_OK);
    FreeEdgeTable(&table);
    current = nullptr;
    const auto expected = ReferenceFill(figures, &clip);
    EXPECT_EQ(canvas.hits, expected) << DescribeDifference(expected, canvas.hits);
}

// The row walk as plainly as it can be written, on copies of the table's
// edges: all edges linked by first and by end row (each in front of the first
// with a greater or equal key), each row activating, retiring, bubble-sorting
// with strictly-greater swaps and pairing edges by winding, from the table's
// first row whatever the clip. It records every span it would paint.
struct ModelSpan {
    LONG top, left, right;
    bool operator==(const ModelSpan&) const = default;
};

std::vector<ModelSpan> ModelSpans(const EdgeTable& table, const RECTL* clip) {
    std::vector<Edge> edges(table.edges, table.edges + table.edgeCount);
    std::vector<Edge*> byStart, byEnd, active;
    for (Edge& e : edges) {
        auto at = byStart.begin();
        while (at != byStart.end() && (*at)->firstRow < e.firstRow) ++at;
        byStart.insert(at, &e);
        at = byEnd.begin();
        while (at != byEnd.end() && (*at)->endRow < e.endRow) ++at;
        byEnd.insert(at, &e);
    }
    std::vector<ModelSpan> spans;
    if (edges.empty()) return spans;
    size_t starting = 0, ending = 0;
    for (int32_t row = byStart.front()->firstRow; row < byEnd.back()->endRow && (!clip || row < clip->bottom);
         ++row) {
        for (; starting < byStart.size() && byStart[starting]->firstRow <= row; ++starting) {
            Edge* e = byStart[starting];
            e->x = e->startX;
            e->error = e->startError;
            auto at = active.begin();
            while (at != active.end() && (*at)->x < e->x) ++at;
            active.insert(at, e);
        }
        for (; ending < byEnd.size() && byEnd[ending]->endRow <= row; ++ending) {
            active.erase(std::find(active.begin(), active.end(), byEnd[ending]));
        }
        for (bool swapped = true; swapped;) {
            swapped = false;
            for (size_t i = 0; i + 1 < active.size(); ++i) {
                if (active[i]->x > active[i + 1]->x) std::swap(active[i], active[i + 1]), swapped = true;
            }
        }
        if (!clip || row >= clip->top) {
            for (size_t i = 0; i < active.size();) {
                size_t j = i;
                for (int winding = active[j]->direction; winding != 0; winding += active[j]->direction) ++j;
                LONG left = static_cast<LONG>((active[i]->x + 15) >> 4);
                LONG right = static_cast<LONG>((active[j]->x + 15) >> 4);
                if (clip) left = std::max(left, clip->left), right = std::min(right, clip->right);
                if (left < right) spans.push_back({row, left, right});
                i = j + 1;
            }
        }
        for (Edge* e : active) {
            e->x += e->stepX;
            e->error += e->stepRemainder;
            if (e->stepRemainder < 0 && e->error <= -e->height) {
                e->error += e->height, e->x -= 1;
            } else if (e->stepRemainder >= 0 && e->error > 0) {
                e->error -= e->height, e->x += 1;
            }
        }
    }
    return spans;
}

std::vector<ModelSpan> spansSeen;

HRESULT RecordSpanInOrder(DisplayEngine*, BltParams* params) {
    const RECTL& r = *params->destRect;
    spansSeen.push_back({r.top, r.left, r.right});
    return S_OK;
}

std::vector<int> HitsOf(const std::vector<ModelSpan>& spans) {
    std::vector<int> hits(kWidth * kHeight, 0);
    for (const ModelSpan& s : spans) {
        for (LONG x = s.left; x < s.right; ++x) {
            if (x >= 0 && x < kWidth && s.top >= 0 && s.top < kHeight) hits[s.top * kWidth + x] += 1;
        }
    }
    return hits;
}

// Figures full of ties: points on a coarse grid, shared corners, edges run
// twice (in both directions, or twice the same way), many edges starting and
// ending on the same rows and crossing at the same x. The fill hands over
// the very spans, in the very order, that the plain row walk gives, as long
// as it starts where the walk starts; a clip rectangle lower down starts the
// walk at its own top row and paints the same pixels.
TEST(EdgeTableFillProperty, SpansAreThoseOfThePlainRowWalk) {
    std::mt19937 random(1222);
    int clippedBelowTheTop = 0;
    for (int round = 0; round < 400; ++round) {
        const int64_t grid = std::vector<int64_t>{16, 8, 4, 1}[round % 4];
        std::vector<Polygon> figures(1 + random() % 4);
        for (Polygon& poly : figures) {
            poly.resize(3 + random() % 7);
            for (Point& p : poly) {
                p.x = grid * static_cast<int64_t>(random() % (16 * (kWidth + 8) / grid)) - 64;
                p.y = grid * static_cast<int64_t>(random() % (16 * (kHeight + 8) / grid)) - 64;
            }
        }
        if (random() % 2) figures.push_back(figures[0]);
        if (random() % 2) figures.push_back(Polygon(figures[0].rbegin(), figures[0].rend()));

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
        params.blitFunction = RecordSpanInOrder;
        const LONG l = static_cast<LONG>(random() % kWidth) - 4, t = static_cast<LONG>(random() % kHeight) - 4;
        const RECTL clip{l, t, l + 1 + LONG(random() % 40), t + 1 + LONG(random() % 40)};
        for (const RECTL* c : {static_cast<const RECTL*>(nullptr), &clip}) {
            spansSeen.clear();
            ASSERT_EQ(FillEdges(&table, &params, c, nullptr), S_OK) << "round " << round;
            const std::vector<ModelSpan> expected = ModelSpans(table, c);
            if (!c || c->top <= table.firstRow) {
                ASSERT_EQ(spansSeen, expected) << "round " << round << (c ? ", clipped" : "");
            } else {
                ++clippedBelowTheTop;
                const auto expectedHits = HitsOf(expected);
                const auto hits = HitsOf(spansSeen);
                ASSERT_EQ(hits, expectedHits) << "round " << round << ", clipped below the top: "
                                              << DescribeDifference(expectedHits, hits);
            }
        }
        FreeEdgeTable(&table);
    }
    EXPECT_GT(clippedBelowTheTop, 100);
}

// Tables whose edges all fit 32 bits on every row step them in 32-bit
// arithmetic; the same tables stepped in 64 bits give the very same spans in
// the same order. Tables with an edge beyond those bounds take 64 bits.
TEST(EdgeTableFillProperty, NarrowStepsGiveTheSpansOfWideSteps) {
    std::mt19937 random(1223);
    for (int round = 0; round < 300; ++round) {
        Polygon poly(3 + random() % 12);
        for (Point& p : poly) {
            p.x = static_cast<int64_t>(random() % (16 * (kWidth + 8))) - 64;
            p.y = static_cast<int64_t>(random() % (16 * (kHeight + 8))) - 64;
        }
        EdgeTable table;
        InitEdgeTable(&table, 2);
        for (size_t i = 0; i < poly.size(); ++i) {
            const Point& a = poly[i];
            const Point& b = poly[(i + 1) % poly.size()];
            ASSERT_EQ(AddEdge(&table, FIX(a.x), FIX(a.y), FIX(b.x), FIX(b.y)), S_OK);
        }
        BltParams params{};
        params.blitFunction = RecordSpanInOrder;
        spansSeen.clear();
        ASSERT_EQ(FillEdges(&table, &params, nullptr, nullptr), S_OK);
        if (table.edgeCount > 0) {
            ASSERT_TRUE(table.narrowSteps) << "round " << round;
        }
        const std::vector<ModelSpan> narrow = spansSeen;
        table.narrowSteps = false;
        spansSeen.clear();
        ASSERT_EQ(FillEdges(&table, &params, nullptr, nullptr), S_OK);
        ASSERT_EQ(spansSeen, narrow) << "round " << round;
        FreeEdgeTable(&table);
    }

    // An edge whose x leaves the 32-bit bounds on its way down.
    EdgeTable table;
    InitEdgeTable(&table, 2);
    ASSERT_EQ(AddEdge(&table, 0, 0, 0, 16 * 10), S_OK);
    ASSERT_EQ(AddEdge(&table, 0x7FFFFFF0, 16 * 10, 16, 0), S_OK);
    BltParams params{};
    params.blitFunction = RecordSpanInOrder;
    spansSeen.clear();
    ASSERT_EQ(FillEdges(&table, &params, nullptr, nullptr), S_OK);
    EXPECT_FALSE(table.narrowSteps);
    FreeEdgeTable(&table);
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
