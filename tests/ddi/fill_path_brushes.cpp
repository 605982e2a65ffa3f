// What DrvFillPath paints with: solid and pattern brushes (the pattern
// aligned to the brush origin), every mix through the two-operand table, the
// brush realized even for mixes that ignore it, and mixes whose two bytes
// differ, which need a mask a fill does not have.
#include <gtest/gtest.h>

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

// A self-intersecting figure and a rectangle overlapping it, on a 37 x 29
// surface.
const std::vector<Figure> figures = {
    {{20, 30}, {560, 70}, {90, 440}, {500, 400}, {300, 8}},
    {{16 * 20, 16 * 10}, {16 * 35, 16 * 10}, {16 * 35, 16 * 27}, {16 * 20, 16 * 27}},
};
constexpr int32_t width = 37;
constexpr int32_t height = 29;

int32_t Phase(int64_t value, int32_t period) { return static_cast<int32_t>(((value % period) + period) % period); }

class FillBrushes : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(display.Open()) << display.Error(); }
    void TearDown() override {
        ClearCallbackFailures();
        EXPECT_EQ(kdxplatform::MisuseCount(), 0u) << kdxplatform::MisuseLog();
    }
    Display display;
};

struct PatternCase {
    const char* name;
    ULONG format;
    int32_t patternWidth;
    int32_t patternHeight;
};

const PatternCase patternCases[] = {
    {"1bpp8x8", BMF_1BPP, 8, 8},   {"4bpp8x8", BMF_4BPP, 8, 8},   {"8bpp8x8", BMF_8BPP, 8, 8},
    {"8bpp5x3", BMF_8BPP, 5, 3},   {"16bpp8x8", BMF_16BPP, 8, 8}, {"16bpp5x3", BMF_16BPP, 5, 3},
    {"24bpp8x8", BMF_24BPP, 8, 8}, {"32bpp8x8", BMF_32BPP, 8, 8}, {"32bpp3x7", BMF_32BPP, 3, 7},
};

// A pattern brush passes its realization to every span: the pattern shows in
// the fill, pattern pixel ((x - ox) mod w, (y - oy) mod h) at pixel (x, y),
// and the brush is realized once.
TEST_F(FillBrushes, PatternIsAlignedToTheBrushOrigin) {
    POINTL origins[] = {{0, 0}, {3, 5}, {-7, 2}, {1000003, -999}};
    for (const PatternCase& c : patternCases) {
        for (int o = -1; o < 4; ++o) {
            POINTL* origin = o < 0 ? nullptr : &origins[o];
            const std::string name = std::string(c.name) + (origin ? " origin " + std::to_string(origin->x) + "," +
                                                                         std::to_string(origin->y)
                                                                   : " no origin");
            Bitmap pattern(c.patternWidth, c.patternHeight, c.format);
            FillRandom(pattern.Pixels(), 31);
            Bitmap target(width, height, c.format);
            FillRandom(target.Pixels(), 32);
            const Picture before = Snapshot(target.Pixels());
            Brush brush(pattern);
            Path path;
            AddFigures(path, figures);
            ResetCallLog();
            ASSERT_EQ(display.DrvFillPath(&target, &path, nullptr, &brush, origin, copyPen, 0), TRUE) << name;
            EXPECT_EQ(brush.RealizeCalls(), 1) << name;
            EXPECT_EQ(CallCount(Callback::BRUSHOBJ_pvGetRbrush), 1u) << name;
            const int64_t ox = origin ? origin->x : 0;
            const int64_t oy = origin ? origin->y : 0;
            Picture want = before;
            for (int32_t y = 0; y < height; ++y) {
                for (int32_t x = 0; x < width; ++x) {
                    if (!Inside(figures, x, y)) continue;
                    want[size_t(y) * width + x] =
                        pattern.Get(Phase(x - ox, c.patternWidth), Phase(y - oy, c.patternHeight));
                }
            }
            EXPECT_TRUE(SurfaceIs(target.Pixels(), want, name)) << name;
            EXPECT_TRUE(target.GuardsIntact() && target.PaddingIntact()) << name;
        }
    }
}

// The same on the screen, with a pattern already realized for it by an
// earlier fill: the realization is reused, not made again.
TEST_F(FillBrushes, PatternOnTheScreenIsRealizedOnce) {
    Bitmap pattern(8, 8, BMF_16BPP);
    FillRandom(pattern.Pixels(), 41);
    Brush brush(pattern);
    POINTL origin{-3, 11};
    const PixelView screen = display.ScreenPixels();
    for (int pass = 0; pass < 2; ++pass) {
        FillRandom(screen, 42 + pass);
        const Picture before = Snapshot(screen);
        Path path;
        AddFigures(path, {{{160, 100}, {4000, 900}, {2500, 3500}, {40, 3000}}});
        ASSERT_EQ(display.DrvFillPath(display.Screen(), &path, nullptr, &brush, &origin, copyPen, 0), TRUE);
        Picture want = before;
        for (int32_t y = 0; y < panelHeight; ++y) {
            for (int32_t x = 0; x < panelWidth; ++x) {
                if (Inside({{{160, 100}, {4000, 900}, {2500, 3500}, {40, 3000}}}, x, y)) {
                    want[size_t(y) * panelWidth + x] = pattern.Get(Phase(x + 3, 8), Phase(y - 11, 8));
                }
            }
        }
        EXPECT_TRUE(SurfaceIs(screen, want, "pass" + std::to_string(pass))) << "pass " << pass;
        EXPECT_EQ(brush.RealizeCalls(), 1) << "pass " << pass;
    }
}

// Every mix through the two-operand table, with a solid brush (never
// realized) and with a pattern brush (realized also when the mix ignores
// it). A mix whose background byte differs from its foreground byte makes a
// four-operand operation that needs a mask; a fill has none, so the span
// blit refuses it, nothing is painted and the call fails.
TEST_F(FillBrushes, MixesCombineBrushAndDestination) {
    const struct {
        const char* name;
        MIX mix;
        BOOL result;
        uint32_t (*paint)(uint32_t d, uint32_t p, uint32_t ones);
    } mixes[] = {
        {"R2_COPYPEN both: 0xF0F0", 0x0D0D, TRUE, [](uint32_t, uint32_t p, uint32_t) { return p; }},
        {"R2_WHITE both: 0xFFFF", 0x1010, TRUE, [](uint32_t, uint32_t, uint32_t ones) { return ones; }},
        {"R2_BLACK both", 0x0101, TRUE, [](uint32_t, uint32_t, uint32_t) { return 0u; }},
        {"R2_NOT both", 0x0606, TRUE, [](uint32_t d, uint32_t, uint32_t ones) { return ~d & ones; }},
        {"R2_XORPEN both", 0x0707, TRUE, [](uint32_t d, uint32_t p, uint32_t) { return d ^ p; }},
        {"R2_NOP both", 0x0B0B, TRUE, [](uint32_t d, uint32_t, uint32_t) { return d; }},
        {"R2_MASKPEN both", 0x0909, TRUE, [](uint32_t d, uint32_t p, uint32_t) { return d & p; }},
        {"R2_MERGEPEN both", 0x0F0F, TRUE, [](uint32_t d, uint32_t p, uint32_t) { return d | p; }},
        {"R2_NOTCOPYPEN both", 0x0404, TRUE, [](uint32_t, uint32_t p, uint32_t ones) { return ~p & ones; }},
        {"bits above 11 ignored", 0xFFFFED0D, TRUE, [](uint32_t, uint32_t p, uint32_t) { return p; }},
        {"R2_COPYPEN over background 0: 0xFFF0", 0x000D, FALSE, [](uint32_t d, uint32_t, uint32_t) { return d; }},
        {"R2_XORPEN over R2_NOP: 0xAA5A", 0x0B07, FALSE, [](uint32_t d, uint32_t, uint32_t) { return d; }},
    };
    const ULONG formats[] = {BMF_1BPP, BMF_4BPP, BMF_8BPP, BMF_16BPP, BMF_24BPP, BMF_32BPP};
    for (const ULONG format : formats) {
        Bitmap pattern(8, 8, format);
        FillRandom(pattern.Pixels(), 51);
        for (const bool patterned : {false, true}) {
            for (const auto& m : mixes) {
                const std::string name = std::string(m.name) + (patterned ? ", pattern" : ", solid") + ", format " +
                                         std::to_string(format);
                Bitmap target(width, height, format);
                FillRandom(target.Pixels(), 52);
                const Picture before = Snapshot(target.Pixels());
                const uint32_t ones = PixelMask(target.BitsPerPixel());
                const uint32_t colour = 0x5A3C96E1u & ones;
                std::unique_ptr<Brush> brush =
                    patterned ? std::make_unique<Brush>(pattern) : std::make_unique<Brush>(colour);
                Path path;
                AddFigures(path, figures);
                ResetCallLog();
                EXPECT_EQ(display.DrvFillPath(&target, &path, nullptr, brush.get(), nullptr, m.mix, 0), m.result)
                    << name;
                EXPECT_EQ(brush->RealizeCalls(), patterned ? 1 : 0) << name;
                Picture want = before;
                for (int32_t y = 0; y < height; ++y) {
                    for (int32_t x = 0; x < width; ++x) {
                        if (!Inside(figures, x, y)) continue;
                        const uint32_t p = patterned ? pattern.Get(x % 8, y % 8) : colour;
                        uint32_t& d = want[size_t(y) * width + x];
                        d = m.paint(d, p, ones);
                    }
                }
                EXPECT_TRUE(SurfaceIs(target.Pixels(), want, name)) << name;
            }
        }
    }
}

// R2_XORPEN twice gives the picture back: every covered pixel is painted
// exactly once per fill, where figures overlap with a winding of 2 or more
// and across the rectangles of a complex clip too.
TEST_F(FillBrushes, XorFilledTwiceRestores) {
    std::mt19937 random(61);
    const std::vector<RECTL> rects = {{0, 0, 20, 12}, {20, 0, 37, 5}, {3, 12, 30, 29}, {30, 20, 37, 29}};
    struct Target {
        const char* name;
        std::unique_ptr<Bitmap> bitmap;  // null: the screen
    };
    std::vector<Target> targets;
    for (const ULONG format : {BMF_1BPP, BMF_4BPP, BMF_16BPP, BMF_24BPP}) {
        targets.push_back({"bitmap", std::make_unique<Bitmap>(width, height, format, format == BMF_4BPP)});
    }
    targets.push_back({"screen", nullptr});
    for (Target& t : targets) {
        const PixelView view = t.bitmap ? t.bitmap->Pixels() : display.ScreenPixels();
        SurfaceRef surface = t.bitmap ? SurfaceRef(t.bitmap.get()) : SurfaceRef(display.Screen());
        for (int round = 0; round < 6; ++round) {
            const std::string name = std::string(t.name) + " " + std::to_string(view.bitsPerPixel) + "bpp round " +
                                     std::to_string(round);
            FillRandom(view, 62 + round);
            const Picture before = Snapshot(view);
            const std::vector<Figure> random_figures =
                RandomFigures(random, -40, -40, 16 * width + 40, 16 * height + 40);
            const uint32_t colour = random() & PixelMask(view.bitsPerPixel);
            Brush brush(colour);
            ClipRegion clip(rects);
            for (int pass = 0; pass < 2; ++pass) {
                Path path;
                AddFigures(path, random_figures);
                ASSERT_EQ(display.DrvFillPath(surface, &path, &clip, &brush, nullptr, xorPen, 0), TRUE) << name;
                const Picture once = Painted(
                    before, view.width,
                    [&](int32_t x, int32_t y) {
                        bool inClip = false;
                        for (const RECTL& r : rects) inClip = inClip || InRect(r, x, y);
                        return inClip && Inside(random_figures, x, y);
                    },
                    [&](uint32_t d) { return d ^ colour; });
                EXPECT_TRUE(SurfaceIs(view, pass == 0 ? once : before, name + " pass " + std::to_string(pass)))
                    << name << " pass " << pass;
            }
        }
    }
}

// A pattern brush that cannot be realized: nothing is drawn and the path is
// not read.
TEST_F(FillBrushes, UnrealizablePatternDrawsNothing) {
    Bitmap pattern(8, 8, BMF_16BPP);
    Bitmap runLength(8, 8, 7);  // a pattern the driver cannot convert
    const struct {
        const char* name;
        Bitmap* pattern;
        bool failCallback;
    } cases[] = {
        {"realization refused by the subsystem", &pattern, true},
        {"pattern the driver cannot realize", &runLength, false},
    };
    for (const auto& c : cases) {
        Bitmap target(width, height, BMF_16BPP);
        FillRandom(target.Pixels(), 71);
        const Picture before = Snapshot(target.Pixels());
        Brush brush(*c.pattern);
        Path path;
        AddFigures(path, figures);
        ResetCallLog();
        if (c.failCallback) FailCallback(Callback::BRUSHOBJ_pvGetRbrush, 1);
        EXPECT_EQ(display.DrvFillPath(&target, &path, nullptr, &brush, nullptr, copyPen, 0), FALSE) << c.name;
        EXPECT_EQ(CallCount(Callback::BRUSHOBJ_pvGetRbrush), 1u) << c.name;
        EXPECT_EQ(CallCount(Callback::PATHOBJ_vEnumStart), 0u) << c.name;
        EXPECT_TRUE(SurfaceIs(target.Pixels(), before, c.name)) << c.name;
        ClearCallbackFailures();
    }
}

}  // namespace
