// KeptSpans against the walk it stands in for, FillEdges for each clip
// rectangle: for long random paths (edges that meet at one x, figures that
// overlap, sub-pixel coordinates) and random batches of clip rectangles
// (bands split between batches, overlapping, out of order, empty, beside the
// path, a bounding rectangle that holds them or not), every rectangle gets
// the same spans in the same order through the same blit calls, with the same
// status. So do a blit that fails, a row whose winding does not return to 0,
// a store that runs out of memory and rows the store cannot hold.
#include "raster/kept_spans.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform_control.h"
#include "raster/edge_table.h"

namespace {

// What the blit function saw: every span, and the status it returned.
struct Recording {
    std::vector<RECTL> spans;
    size_t failAt = SIZE_MAX;  // the call (from 0) that fails
};
Recording* recording = nullptr;

HRESULT RecordSpan(DisplayEngine*, BltParams* params) {
    recording->spans.push_back(*params->destRect);
    return recording->spans.size() == recording->failAt + 1 ? E_INVALIDARG : S_OK;
}

// The spans and statuses of painting every rectangle of the batches, in
// order, until the first failure (as the fill stops there).
struct Result {
    std::vector<RECTL> spans;
    std::vector<HRESULT> statuses;
};

using Batches = std::vector<std::vector<RECTL>>;

template <typename Paint>
Result PaintAll(const Batches& batches, size_t failAt, Paint paint) {
    Recording r;
    r.failAt = failAt;
    recording = &r;
    Result result;
    for (const std::vector<RECTL>& batch : batches) {
        bool failed = false;
        for (ULONG i = 0; i < batch.size() && !failed; ++i) {
            const HRESULT status = paint(batch, i);
            result.statuses.push_back(status);
            failed = FAILED(status);
        }
        if (failed) break;
    }
    recording = nullptr;
    result.spans = std::move(r.spans);
    return result;
}

std::string Describe(const RECTL& r) {
    return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.right) + ", " +
           std::to_string(r.bottom) + ")";
}

::testing::AssertionResult SameResult(const Result& expected, const Result& actual) {
    if (expected.statuses != actual.statuses)
        return ::testing::AssertionFailure() << "statuses differ: " << expected.statuses.size() << " rectangles, "
                                             << actual.statuses.size() << " painted";
    const size_t n = std::min(expected.spans.size(), actual.spans.size());
    for (size_t i = 0; i < n; ++i) {
        const RECTL& e = expected.spans[i];
        const RECTL& a = actual.spans[i];
        if (e.left != a.left || e.top != a.top || e.right != a.right || e.bottom != a.bottom)
            return ::testing::AssertionFailure() << "span " << i << ": expected " << Describe(e) << ", got "
                                                 << Describe(a);
    }
    if (expected.spans.size() != actual.spans.size())
        return ::testing::AssertionFailure() << expected.spans.size() << " spans expected, " << actual.spans.size()
                                             << " painted";
    return ::testing::AssertionSuccess();
}

// A table of random figures over a width x height area: zig-zags whose
// points often share an x, polygons on a coarse grid (many equal x and
// rows), and polygons at sub-pixel points. `dropEvery` leaves out every n-th
// edge (0: none), so that rows' windings need not return to 0.
void AddFigures(EdgeTable* table, std::mt19937& random, int32_t width, int32_t height, int dropEvery) {
    int edges = 0;
    const auto add = [&](FIX x0, FIX y0, FIX x1, FIX y1) {
        if (dropEvery == 0 || ++edges % dropEvery != 0) {
            ASSERT_EQ(AddEdge(table, x0, y0, x1, y1), S_OK);
        }
    };
    const auto figure = [&](const std::vector<POINTFIX>& points) {
        for (size_t i = 0; i < points.size(); ++i) {
            const POINTFIX& a = points[i];
            const POINTFIX& b = points[(i + 1) % points.size()];
            add(a.x, a.y, b.x, b.y);
        }
    };
    std::uniform_int_distribution<int32_t> kind(0, 2);
    for (int f = 0; f < 6; ++f) {
        std::vector<POINTFIX> points;
        switch (kind(random)) {
            case 0: {  // zig-zag: a few distinct x for many points
                const int32_t n = 60 + static_cast<int32_t>(random() % 80);
                for (int32_t i = 0; i < n; ++i)
                    points.push_back({static_cast<FIX>((i / 3) * 16 * width / (n / 3 + 1)),
                                      static_cast<FIX>(i % 2 ? 16 * height - 5 : 7)});
                break;
            }
            case 1: {  // coarse grid
                const int32_t n = 8 + static_cast<int32_t>(random() % 30);
                for (int32_t i = 0; i < n; ++i)
                    points.push_back({static_cast<FIX>(16 * (width / 8) * static_cast<int32_t>(random() % 9)),
                                      static_cast<FIX>(16 * (height / 6) * static_cast<int32_t>(random() % 7))});
                break;
            }
            default: {  // anywhere, sub-pixel, a little beyond the area
                const int32_t n = 5 + static_cast<int32_t>(random() % 40);
                for (int32_t i = 0; i < n; ++i)
                    points.push_back({static_cast<FIX>(random() % (16 * width + 160)) - 80,
                                      static_cast<FIX>(random() % (16 * height + 160)) - 80});
                break;
            }
        }
        figure(points);
    }
}

// Random batches: bands of rectangles across the area (split between
// batches at random places), then stray rectangles that overlap them, lie
// beside the area, are empty or inverted, shuffled among them.
Batches RandomBatches(std::mt19937& random, int32_t width, int32_t height) {
    std::vector<RECTL> rects;
    for (int32_t top = -2; top < height + 2;) {
        const int32_t bottom = top + 1 + static_cast<int32_t>(random() % 9);
        for (int32_t left = -3; left < width + 3;) {
            const int32_t right = left + 1 + static_cast<int32_t>(random() % 17);
            rects.push_back(RECTL{left, top, right, bottom});
            left = right;
        }
        top = bottom;
    }
    const size_t strays = random() % 40;
    for (size_t i = 0; i < strays; ++i) {
        const LONG l = static_cast<LONG>(random() % (width + 40)) - 20;
        const LONG t = static_cast<LONG>(random() % (height + 40)) - 20;
        const RECTL stray{l, t, l + static_cast<LONG>(random() % 60) - 5, t + static_cast<LONG>(random() % 40) - 5};
        rects.insert(rects.begin() + static_cast<std::ptrdiff_t>(random() % (rects.size() + 1)), stray);
    }
    Batches batches;
    for (size_t i = 0; i < rects.size();) {
        const size_t n = std::min<size_t>(rects.size() - i, 1 + random() % ENUMRECTS_MAX);
        batches.emplace_back(rects.begin() + static_cast<std::ptrdiff_t>(i),
                             rects.begin() + static_cast<std::ptrdiff_t>(i + n));
        i += n;
    }
    return batches;
}

RECTL BoundsOf(const Batches& batches) {
    RECTL b{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (const auto& batch : batches)
        for (const RECTL& r : batch) {
            b.left = std::min(b.left, r.left);
            b.top = std::min(b.top, r.top);
            b.right = std::max(b.right, r.right);
            b.bottom = std::max(b.bottom, r.bottom);
        }
    return b;
}

class EdgeTableHolder {
public:
    EdgeTableHolder() { InitEdgeTable(&table, 16); }
    ~EdgeTableHolder() { FreeEdgeTable(&table); }
    EdgeTable table;
};

// FillEdges for each rectangle, and KeptSpans, on the same table.
::testing::AssertionResult PaintsLikeFillEdges(EdgeTable* table, const Batches& batches, const RECTL& bounds,
                                              size_t failAt = SIZE_MAX, int failAllocation = 0) {
    BltParams blit{};
    blit.blitFunction = RecordSpan;
    const Result expected = PaintAll(batches, failAt, [&](const std::vector<RECTL>& batch, ULONG i) {
        return FillEdges(table, &blit, &batch[i], nullptr);
    });
    if (failAllocation > 0) kdxplatform::FailNthAllocation(failAllocation);
    KeptSpans kept(table, &blit, nullptr, bounds);
    const Result actual = PaintAll(batches, failAt, [&](const std::vector<RECTL>& batch, ULONG i) {
        return kept.Fill(batch.data(), static_cast<ULONG>(batch.size()), i);
    });
    kdxplatform::ClearFailures();
    if (blit.destRect != nullptr) return ::testing::AssertionFailure() << "the record kept a span's address";
    return SameResult(expected, actual);
}

struct Variant {
    const char* name;
    int dropEvery;       // edges left out (unbalanced windings)
    bool failBlit;       // a blit call fails partway
    int failAllocation;  // the n-th allocation of the store fails (0: none)
    bool trueBounds;     // the bounds hold every rectangle
};

void PrintTo(const Variant& v, std::ostream* os) { *os << v.name; }

class KeptSpansRandom : public ::testing::TestWithParam<Variant> {};

TEST_P(KeptSpansRandom, PaintEveryRectangleAsFillEdgesDoes) {
    const Variant& v = GetParam();
    constexpr int32_t width = 96, height = 72;
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        std::mt19937 random(seed);
        EdgeTableHolder edges;
        AddFigures(&edges.table, random, width, height, v.dropEvery);
        ASSERT_GE(edges.table.edgeCount, keptSpansMinimumEdges) << "seed " << seed;
        const Batches batches = RandomBatches(random, width, height);
        const RECTL bounds = v.trueBounds ? BoundsOf(batches) : RECTL{10, 10, 20, 20};
        const size_t failAt = v.failBlit ? 1 + random() % 2000 : SIZE_MAX;
        EXPECT_TRUE(PaintsLikeFillEdges(&edges.table, batches, bounds, failAt, v.failAllocation)) << "seed " << seed;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, KeptSpansRandom,
                         ::testing::Values(Variant{"Balanced", 0, false, 0, true},
                                           Variant{"BoundsThatDoNotHoldTheRectangles", 0, false, 0, false},
                                           Variant{"UnbalancedRows", 37, false, 0, true},
                                           Variant{"FailingBlit", 0, true, 0, true},
                                           Variant{"RowsWithoutMemory", 0, false, 1, true},
                                           Variant{"SpansWithoutMemory", 0, false, 2, true},
                                           Variant{"GrowthWithoutMemory", 0, false, 3, true}),
                         [](const ::testing::TestParamInfo<Variant>& info) { return std::string(info.param.name); });

// A band of rectangles taller than the store holds rows for, over a long
// path: FillEdges paints them.
TEST(KeptSpans, RowsBeyondTheStoreArePaintedByFillEdges) {
    EdgeTableHolder edges;
    const int32_t rows = static_cast<int32_t>(keptSpansMaximumRows) + 10;
    for (int32_t i = 0; i < keptSpansMinimumEdges; ++i) {
        const FIX x = 16 * (2 * i);
        ASSERT_EQ(AddEdge(&edges.table, x, 0, x, 16 * rows), S_OK);
        ASSERT_EQ(AddEdge(&edges.table, x + 16, 16 * rows, x + 16, 0), S_OK);
    }
    const Batches batches = {{RECTL{0, 0, 40, rows}, RECTL{40, 0, 130, rows}}};
    EXPECT_TRUE(PaintsLikeFillEdges(&edges.table, batches, RECTL{0, 0, 130, rows}));
}

}  // namespace
