// DrvFillPath paints exactly the pixels whose centres have a non-zero winding
// number, left and top boundaries inside, right and bottom outside: random
// figures (self-intersecting, several per path, fractional points) on bitmaps
// of every depth, a device bitmap and the screen, unclipped and clipped by
// one or many rectangles, checked against an independent point test.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "host/host.h"
#include "platform_control.h"
#include "tests/ddi/fill_test_support.h"

using namespace filltest;
using namespace kdxhost;

namespace {

enum class ClipKind { None, Trivial, Rect, FewRects, ManyRects };

const char* ClipName(ClipKind kind) {
    switch (kind) {
        case ClipKind::None: return "no clip";
        case ClipKind::Trivial: return "trivial clip";
        case ClipKind::Rect: return "one rectangle";
        case ClipKind::FewRects: return "a few rectangles";
        case ClipKind::ManyRects: return "more than 50 rectangles";
    }
    return "?";
}

// Non-overlapping rectangles: the cells of a grid (cell sizes drawn from the
// ranges), each kept with probability one half, in shuffled order.
std::vector<RECTL> GridRects(std::mt19937& random, int32_t width, int32_t height, int32_t cellW0, int32_t cellW1,
                             int32_t cellH0, int32_t cellH1) {
    const int32_t cw = cellW0 + static_cast<int32_t>(random() % static_cast<uint32_t>(cellW1 - cellW0 + 1));
    const int32_t ch = cellH0 + static_cast<int32_t>(random() % static_cast<uint32_t>(cellH1 - cellH0 + 1));
    std::vector<RECTL> rects;
    for (int32_t top = 0; top < height; top += ch) {
        for (int32_t left = 0; left < width; left += cw) {
            if (random() % 2) rects.push_back(RECTL{left, top, std::min(width, left + cw), std::min(height, top + ch)});
        }
    }
    std::shuffle(rects.begin(), rects.end(), random);
    return rects;
}

class FillWinding : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(display.Open()) << display.Error(); }
    void TearDown() override { EXPECT_EQ(kdxplatform::MisuseCount(), 0u) << kdxplatform::MisuseLog(); }

    // Random rounds on one surface: random pixels, random figures, one of
    // the clip kinds in turn, a random colour; the whole surface is compared
    // after each fill and `intact` checks what lies around its pixels.
    void RandomRounds(SurfaceRef surface, const PixelView& view, uint32_t seed, int rounds,
                      const std::function<::testing::AssertionResult()>& intact) {
        std::mt19937 random(seed);
        const int32_t w = view.width;
        const int32_t h = view.height;
        const ClipKind kinds[] = {ClipKind::None, ClipKind::Rect, ClipKind::FewRects, ClipKind::ManyRects,
                                  ClipKind::Trivial};
        for (int round = 0; round < rounds; ++round) {
            const ClipKind kind = kinds[round % 5];
            FillRandom(view, seed + static_cast<uint32_t>(round));
            const Picture before = Snapshot(view);

            // Unclipped figures stay on the surface, as the subsystem
            // guarantees for a trivial clip; clipped ones reach beyond it.
            const bool clipped = kind == ClipKind::Rect || kind == ClipKind::FewRects || kind == ClipKind::ManyRects;
            const int64_t margin = clipped ? 64 : 0;
            const std::vector<Figure> figures = RandomFigures(random, -margin, -margin, 16 * w + margin, 16 * h + margin);

            std::vector<RECTL> rects;
            std::unique_ptr<ClipRegion> clip;
            switch (kind) {
                case ClipKind::None: break;
                case ClipKind::Trivial: clip = std::make_unique<ClipRegion>(); break;
                case ClipKind::Rect: {
                    const LONG l = random() % w, t = random() % h;
                    rects = {RECTL{l, t, l + 1 + LONG(random() % (w - l)), t + 1 + LONG(random() % (h - t))}};
                    clip = std::make_unique<ClipRegion>(rects[0]);
                    break;
                }
                case ClipKind::FewRects:
                    rects = GridRects(random, w, h, std::max(1, w / 4), std::max(1, w / 2), std::max(1, h / 4),
                                      std::max(1, h / 2));
                    clip = std::make_unique<ClipRegion>(rects);
                    break;
                case ClipKind::ManyRects:
                    do {
                        rects = GridRects(random, w, h, std::max(1, w / 24), std::max(2, w / 16), std::max(1, h / 24),
                                          std::max(2, h / 16));
                    } while (rects.size() <= ENUMRECTS_MAX);
                    clip = std::make_unique<ClipRegion>(rects);
                    break;
            }

            const PathShape shape{random() % 2 == 0, std::vector<size_t>{0, 0, 1, 2, 3, 5}[random() % 6]};
            Path path;
            AddFigures(path, figures, shape);
            const FLONG options = std::vector<FLONG>{0, alternateFill, windingFill}[random() % 3];
            const uint32_t colour = random() & PixelMask(view.bitsPerPixel);
            Brush brush(colour);

            ResetCallLog();
            ASSERT_EQ(display.DrvFillPath(surface, &path, clip.get(), &brush, nullptr, copyPen, options), TRUE)
                << "round " << round;

            const Picture expected = Painted(
                before, w,
                [&](int32_t x, int32_t y) {
                    if (clipped && std::none_of(rects.begin(), rects.end(),
                                                [&](const RECTL& r) { return InRect(r, x, y); })) {
                        return false;
                    }
                    return Inside(figures, x, y);
                },
                [&](uint32_t) { return colour; });
            ASSERT_TRUE(SurfaceIs(view, expected, "round" + std::to_string(round)))
                << "round " << round << ", " << ClipName(kind) << ", " << figures.size() << " figures, records of "
                << shape.split << " points" << (shape.close ? ", closed" : ", left open");
            ASSERT_TRUE(intact()) << "round " << round;
            if (kind == ClipKind::FewRects || kind == ClipKind::ManyRects) {
                const uint64_t batches = std::max<uint64_t>(1, (rects.size() + ENUMRECTS_MAX - 1) / ENUMRECTS_MAX);
                EXPECT_EQ(CallCount(Callback::CLIPOBJ_bEnum), batches) << "round " << round;
            } else {
                EXPECT_EQ(CallCount(Callback::CLIPOBJ_bEnum), 0u) << "round " << round;
            }
        }
    }

    Display display;
};

struct BitmapCase {
    const char* name;
    ULONG format;
    bool bottomUp;
};

void PrintTo(const BitmapCase& c, std::ostream* os) { *os << c.name; }

const BitmapCase bitmapCases[] = {
    {"1bpp", BMF_1BPP, false},   {"1bppBottomUp", BMF_1BPP, true}, {"2bpp", BMF_2BPP, false},
    {"4bpp", BMF_4BPP, false},   {"4bppBottomUp", BMF_4BPP, true}, {"8bpp", BMF_8BPP, false},
    {"16bpp", BMF_16BPP, false}, {"16bppBottomUp", BMF_16BPP, true}, {"24bpp", BMF_24BPP, false},
    {"32bpp", BMF_32BPP, false}, {"32bppBottomUp", BMF_32BPP, true},
};

class FillWindingOnBitmaps : public FillWinding, public ::testing::WithParamInterface<BitmapCase> {};

TEST_P(FillWindingOnBitmaps, PaintsExactlyTheNonZeroWindingPixels) {
    // An odd size, so rows end inside bytes and words.
    Bitmap bitmap(53, 37, GetParam().format, GetParam().bottomUp);
    RandomRounds(&bitmap, bitmap.Pixels(), 7000 + GetParam().format * 10 + GetParam().bottomUp, 60, [&] {
        if (!bitmap.GuardsIntact()) return ::testing::AssertionFailure() << "guard bands changed";
        if (!bitmap.PaddingIntact()) return ::testing::AssertionFailure() << "row padding changed";
        return ::testing::AssertionSuccess();
    });
}

INSTANTIATE_TEST_SUITE_P(Formats, FillWindingOnBitmaps, ::testing::ValuesIn(bitmapCases),
                         [](const ::testing::TestParamInfo<BitmapCase>& info) { return info.param.name; });

TEST_F(FillWinding, PaintsExactlyTheNonZeroWindingPixelsOnTheScreen) {
    RandomRounds(display.Screen(), display.ScreenPixels(), 8100, 15, [] { return ::testing::AssertionSuccess(); });
}

TEST_F(FillWinding, PaintsExactlyTheNonZeroWindingPixelsOnADeviceBitmap) {
    auto bitmap = display.CreateDeviceBitmap(45, 31, BMF_16BPP);
    ASSERT_TRUE(bitmap);
    RandomRounds(bitmap.get(), bitmap->Pixels(), 8200, 25, [] { return ::testing::AssertionSuccess(); });
}

// The boundary rules and the path forms, each with the pixels it must paint.
TEST_F(FillWinding, EdgeCasesPaintTheirPixels) {
    const std::vector<Figure> triangle = {{{40, 30}, {300, 90}, {70, 250}}};
    const Figure a = PixelRect(2, 2, 12, 12);
    const Figure b = PixelRect(7, 6, 17, 16);
    const Figure bReversed(b.rbegin(), b.rend());
    const struct {
        const char* name;
        std::function<void(Path&)> build;
        std::function<bool(int32_t, int32_t)> painted;
        FLONG options;
    } cases[] = {
        {"square 0-160 fills pixels 0-9", [](Path& p) { AddFigures(p, {PixelRect(0, 0, 10, 10)}); },
         [](int32_t x, int32_t y) { return x < 10 && y < 10; }, 0},
        {"fractional square: centres at the top-left edge inside", [](Path& p) {
             AddFigures(p, {{{32, 16}, {81, 16}, {81, 49}, {32, 49}}});
         }, [](int32_t x, int32_t y) { return x >= 2 && x <= 5 && y >= 1 && y <= 3; }, 0},
        {"triangle between two row centres fills nothing",
         [](Path& p) { AddFigures(p, {{{16, 1}, {300, 8}, {40, 15}}}); }, [](int32_t, int32_t) { return false; }, 0},
        {"overlap in one direction is inside, also when alternate filling is asked",
         [&](Path& p) { AddFigures(p, {a, b}); },
         [&](int32_t x, int32_t y) { return Inside({a}, x, y) || Inside({b}, x, y); }, alternateFill},
        {"overlap in opposite directions winds to 0", [&](Path& p) { AddFigures(p, {a, bReversed}); },
         [&](int32_t x, int32_t y) { return Inside({a}, x, y) != Inside({b}, x, y); }, windingFill},
        {"figure without PD_CLOSEFIGURE is closed", [&](Path& p) { AddFigures(p, triangle, PathShape{false, 0}); },
         [&](int32_t x, int32_t y) { return Inside(triangle, x, y); }, 0},
        {"figure of one-point records", [&](Path& p) { AddFigures(p, triangle, PathShape{true, 1}); },
         [&](int32_t x, int32_t y) { return Inside(triangle, x, y); }, 0},
        {"path that does not begin a subpath starts its figure at its first point",
         [](Path& p) {
             p.AddRecord(0, {{40, 30}, {300, 90}});
             p.AddRecord(PD_ENDSUBPATH, {{70, 250}});
         },
         [&](int32_t x, int32_t y) { return Inside(triangle, x, y); }, 0},
        {"figure continued over records without flags",
         [](Path& p) {
             p.AddRecord(PD_BEGINSUBPATH, {{40, 30}});
             p.AddRecord(0, {{300, 90}});
             p.AddRecord(PD_ENDSUBPATH, {{70, 250}});
         },
         [&](int32_t x, int32_t y) { return Inside(triangle, x, y); }, 0},
        {"empty path paints nothing", [](Path&) {}, [](int32_t, int32_t) { return false; }, 0},
    };
    Bitmap bitmap(24, 20, BMF_16BPP);
    for (const auto& c : cases) {
        FillRandom(bitmap.Pixels(), 99);
        const Picture before = Snapshot(bitmap.Pixels());
        Path path;
        c.build(path);
        Brush brush(0xF81F);
        EXPECT_EQ(display.DrvFillPath(&bitmap, &path, nullptr, &brush, nullptr, copyPen, c.options), TRUE) << c.name;
        EXPECT_TRUE(SurfaceIs(bitmap.Pixels(), Painted(before, 24, c.painted, [](uint32_t) { return 0xF81Fu; }),
                              c.name))
            << c.name;
    }
}

// Edges from 28.4 points near +-2^30 into the bitmap, clipped to it: the
// edge arithmetic spans the whole range and stays exact.
TEST_F(FillWinding, LargeCoordinatesClippedToTheBitmapAreExact) {
    constexpr int32_t w = 40, h = 30;
    constexpr int64_t far = int64_t{1} << 30;
    Bitmap bitmap(w, h, BMF_16BPP);
    std::mt19937 random(4242);
    const std::vector<RECTL> whole = {RECTL{0, 0, w, h}};
    const std::vector<RECTL> halves = {RECTL{0, 0, 17, h}, RECTL{17, 0, w, h}};
    for (int round = 0; round < 4; ++round) {
        // Far points anywhere in +-2^30, near ones on the bitmap; kept only
        // when the bitmap is partly inside and partly outside.
        std::vector<Figure> figures;
        Picture expected;
        FillRandom(bitmap.Pixels(), 500 + round);
        const Picture before = Snapshot(bitmap.Pixels());
        for (;;) {
            Figure figure(3 + random() % 3);
            for (size_t i = 0; i < figure.size(); ++i) {
                if (i % 2 == 0) {
                    figure[i] = {static_cast<int64_t>(random() % (2 * far + 1)) - far,
                                 static_cast<int64_t>(random() % (2 * far + 1)) - far};
                } else {
                    figure[i] = {static_cast<int64_t>(random() % (16 * w)), static_cast<int64_t>(random() % (16 * h))};
                }
            }
            figures = {figure};
            int inside = 0;
            for (int32_t y = 0; y < h; ++y)
                for (int32_t x = 0; x < w; ++x) inside += Inside(figures, x, y);
            if (inside > 0 && inside < w * h) break;
        }
        expected = Painted(before, w, [&](int32_t x, int32_t y) { return Inside(figures, x, y); },
                           [](uint32_t) { return 0x07E0u; });
        const std::vector<RECTL>& rects = round == 3 ? halves : whole;
        ClipRegion clip = rects.size() == 1 ? ClipRegion(rects[0]) : ClipRegion(rects);
        Path path;
        AddFigures(path, figures);
        Brush brush(0x07E0);
        ASSERT_EQ(display.DrvFillPath(&bitmap, &path, &clip, &brush, nullptr, copyPen, 0), TRUE) << round;
        EXPECT_TRUE(SurfaceIs(bitmap.Pixels(), expected, "round" + std::to_string(round))) << "round " << round;
        EXPECT_TRUE(bitmap.GuardsIntact());
    }
}

}  // namespace

namespace {

// Figures whose corners lie near the ends of the 28.4 range, +-2^31, with one
// corner on the bitmap, filled under 60 clip rectangles: every rectangle
// starts at its own top row, some 2^27 rows below the figure's top, and its
// pixels are exactly those of the point test.
TEST_F(FillWinding, FarCornersUnderManyClipRectanglesAreExact) {
    constexpr int32_t w = 40, h = 30;
    constexpr int64_t nearMax = INT32_MAX, nearMin = INT32_MIN;
    Bitmap bitmap(w, h, BMF_16BPP);
    std::vector<RECTL> cells;
    for (int32_t y = 0; y < h; y += 5)
        for (int32_t x = 0; x < w; x += 4) cells.push_back(RECTL{x, y, x + 4, y + 5});
    std::mt19937 random(31);
    std::shuffle(cells.begin(), cells.end(), random);
    ASSERT_EQ(cells.size(), 60u);
    const struct {
        const char* name;
        Figure figure;
    } cases[] = {
        {"top left and top right far, one corner on the bitmap",
         {{nearMin, nearMin + 7}, {nearMax - 3, nearMin}, {16 * 25 + 5, 16 * 20 + 9}}},
        {"bottom corners far",
         {{16 * 3 + 1, 16 * 4 + 2}, {nearMax, nearMax - 11}, {nearMin + 5, nearMax}}},
        {"far on the left, above and below",
         {{nearMin, nearMin}, {16 * 30 + 7, 16 * 15 + 3}, {nearMin + 1, nearMax}}},
        {"a sliver from the far top right",
         {{nearMax, nearMin}, {16 * 10, 16 * 28 + 4}, {16 * 12 + 15, 16 * 28 + 4}}},
    };
    for (const auto& c : cases) {
        const std::vector<Figure> figures = {c.figure};
        int inside = 0;
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) inside += Inside(figures, x, y);
        ASSERT_GT(inside, 0) << c.name;
        ASSERT_LT(inside, w * h) << c.name;

        FillRandom(bitmap.Pixels(), 77);
        const Picture expected = Painted(Snapshot(bitmap.Pixels()), w,
                                         [&](int32_t x, int32_t y) { return Inside(figures, x, y); },
                                         [](uint32_t) { return 0x001Fu; });
        ClipRegion clip(cells);
        Path path;
        AddFigures(path, figures);
        Brush brush(0x001F);
        ASSERT_EQ(display.DrvFillPath(&bitmap, &path, &clip, &brush, nullptr, copyPen, 0), TRUE) << c.name;
        EXPECT_TRUE(SurfaceIs(bitmap.Pixels(), expected, c.name)) << c.name;
        EXPECT_TRUE(bitmap.GuardsIntact()) << c.name;
    }
}

// The fill rule row by row, for figures of very many edges: on each row every
// edge that crosses it adds its direction from the first pixel centre at or
// right of its crossing on, and a running sum gives each pixel's winding.
// The crossing column is the least c with (16c - a.x) dy >= (Y - a.y) dx.
std::vector<bool> InsideByRows(const std::vector<Figure>& figures, int32_t width, int32_t height) {
    std::vector<bool> inside(static_cast<size_t>(width) * height, false);
    std::vector<int> change(static_cast<size_t>(width) + 1);
    for (int32_t row = 0; row < height; ++row) {
        std::fill(change.begin(), change.end(), 0);
        const int64_t Y = 16 * int64_t{row};
        for (const Figure& figure : figures) {
            for (size_t i = 0; i < figure.size(); ++i) {
                Point a = figure[i];
                Point b = figure[(i + 1) % figure.size()];
                int direction = 1;
                if (a.y > b.y) std::swap(a, b), direction = -1;
                if (a.y == b.y || Y < a.y || Y >= b.y) continue;
                const int64_t dy = b.y - a.y;
                const int64_t n = a.x * dy + (Y - a.y) * (b.x - a.x);
                const int64_t column = n / (16 * dy) + (n % (16 * dy) > 0 ? 1 : 0);
                change[static_cast<size_t>(std::clamp<int64_t>(column, 0, width))] += direction;
            }
        }
        int winding = 0;
        for (int32_t x = 0; x < width; ++x) {
            winding += change[static_cast<size_t>(x)];
            inside[static_cast<size_t>(row) * width + x] = winding != 0;
        }
    }
    return inside;
}

// A zig-zag of 100 000 points across a bitmap, in records of a few points
// each, as a subsystem hands a long path over: every edge crosses nearly every row, all of them
// start on the same row, and they are ordered and filled in a time that grows
// with n log n, not n^2.
TEST_F(FillWinding, ZigzagOfAHundredThousandPoints) {
    constexpr int32_t w = 48, h = 20;
    constexpr int64_t n = 100000;
    Figure zigzag;
    for (int64_t i = 0; i < n; ++i) zigzag.push_back({i * 16 * w / n, i % 2 ? 16 * 18 + 3 : 16 * 1 + 5});
    zigzag.push_back({16 * w, 16 * h - 8});
    zigzag.push_back({0, 16 * h - 8});
    const std::vector<Figure> figures = {zigzag};
    const std::vector<bool> inside = InsideByRows(figures, w, h);
    ASSERT_GT(std::count(inside.begin(), inside.end(), true), 0);
    ASSERT_GT(std::count(inside.begin(), inside.end(), false), 0);

    Bitmap bitmap(w, h, BMF_8BPP);
    FillRandom(bitmap.Pixels(), 5);
    const Picture expected = Painted(Snapshot(bitmap.Pixels()), w,
                                     [&](int32_t x, int32_t y) { return inside[static_cast<size_t>(y) * w + x]; },
                                     [](uint32_t) { return 0xA5u; });
    Path path;
    AddFigures(path, figures, PathShape{true, 7});
    Brush brush(0xA5);
    ASSERT_EQ(display.DrvFillPath(&bitmap, &path, nullptr, &brush, nullptr, copyPen, 0), TRUE);
    EXPECT_TRUE(SurfaceIs(bitmap.Pixels(), expected, "zigzag"));
}

}  // namespace
