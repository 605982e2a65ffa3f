// A pattern brush drawn on surfaces of different depths: the graphics
// subsystem realizes it once per target format, so every destination gets a
// brush in its own format; and a realized brush of another format than the
// destination's, handed to the driver all the same, fails the call before
// anything is read or drawn.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "tests/ddi/blit_reference.h"
#include "tests/ddi/blit_surfaces.h"

namespace {

using namespace blittest;

// An 8 x 8 pattern of 8-bit values with a random table translating them.
struct PatternBrush {
    explicit PatternBrush(std::mt19937& random) : pattern(8, 8, BMF_8BPP) {
        for (int32_t y = 0; y < 8; ++y)
            for (int32_t x = 0; x < 8; ++x) pattern.Set(x, y, random() & 0xFF);
        std::vector<ULONG> values(256);
        for (ULONG& v : values) v = static_cast<ULONG>(random());
        model.kind = blitref::ColourModel::Table;
        model.table.assign(values.begin(), values.end());
        translation.reset(new kdxhost::Translation(kdxhost::Translation::Table(std::move(values))));
        brush = std::make_unique<kdxhost::Brush>(pattern, translation.get());
    }

    // The pattern as it is drawn on a destination of this depth.
    blitref::PatternModel On(int32_t bpp, POINTL origin) const {
        blitref::PatternModel p;
        p.solid = false;
        p.pixels = blitref::RealizedPattern(blitref::Snapshot(pattern.Pixels()), model);
        for (uint32_t& v : p.pixels.values) v &= blitref::DepthMask(bpp);
        p.origin = origin;
        return p;
    }

    kdxhost::Bitmap pattern;
    blitref::ColourModel model;
    std::unique_ptr<kdxhost::Translation> translation;
    std::unique_ptr<kdxhost::Brush> brush;
};

// One brush drawn in turn on surfaces of several depths, each twice: every
// depth is drawn with its own realization, made once.
TEST_F(BlitTest, OneBrushOnEveryDepthIsRealizedPerFormat) {
    std::mt19937 random(71);
    PatternBrush brush(random);
    const Kind order[] = {mono, bpp8, bpp16, screen, bpp24, bpp4, bpp8, mono, screen};
    const int expectedCalls[] = {1, 2, 3, 3, 4, 5, 5, 5, 5};  // the screen is 16 bits like bpp16
    for (size_t i = 0; i < std::size(order); ++i) {
        const Kind& kind = order[i];
        SCOPED_TRACE(std::string(kind.name) + " #" + std::to_string(i));
        Surface dest(display, kind, 37, 21);
        dest.Randomize(random);
        POINTL origin{static_cast<LONG>(i) - 3, 5};
        for (ROP4 rop : {ROP4{0x5A5A}, ROP4{0xF0F0}}) {
            blitref::BlitModel model;
            model.dest = kind.screen ? RECTL{101, 50, 150, 77} : RECTL{3, 2, 33, 19};
            model.rop4 = rop;
            model.pattern = brush.On(dest.Bpp(), origin);
            blitref::Image expected = dest.Snapshot();
            blitref::Apply(expected, model);
            RECTL d = model.dest;
            ASSERT_TRUE(display.DrvBitBlt(dest.Ref(), nullptr, nullptr, nullptr, nullptr, &d, nullptr, nullptr,
                                          brush.brush.get(), &origin, rop));
            EXPECT_TRUE(Matches(expected, dest, rop == 0x5A5A ? "xor" : "copy"));
        }
        EXPECT_EQ(brush.brush->RealizeCalls(), expectedCalls[i]);
        EXPECT_TRUE(brush.brush->RealizationGuardsIntact());
    }
    EXPECT_EQ(brush.brush->RealizationCount(), 5u);
}

// A realization made for one target, given to a drawing call on another:
// accepted only when it is in the destination's brush format (32 bits for a
// 24-bit destination).
struct MismatchCase {
    const char* name;
    Kind realizedFor;
    Kind drawnOn;
    bool accepted;
};
std::ostream& operator<<(std::ostream& out, const MismatchCase& c) { return out << c.name; }

class ForeignRealization : public BlitTest, public ::testing::WithParamInterface<MismatchCase> {};

TEST_P(ForeignRealization, IsRefusedUnlessTheFormatSuits) {
    const MismatchCase& c = GetParam();
    std::mt19937 random(73);
    PatternBrush brush(random);
    Surface target(display, c.realizedFor, 8, 8);
    ASSERT_TRUE(display.DrvRealizeBrush(brush.brush.get(), target.Ref(), &brush.pattern, nullptr,
                                        brush.translation.get(), 0));
    // The realized memory, handed over as a brush record of its own, so that
    // no target switches the realization.
    BRUSHOBJ foreign{0xFFFFFFFFu, brush.brush->Realization()};
    ASSERT_NE(foreign.pvRbrush, nullptr);

    Surface dest(display, c.drawnOn, 30, 20);
    dest.Randomize(random);
    SURFOBJ* surface = dest.Ref().Record();
    surface->dhpdev = display.Device();
    const blitref::Image before = dest.Snapshot();
    const LONG dx = c.drawnOn.screen ? 100 : 0;
    POINTL origin{2, 1};

    for (ROP4 rop : {ROP4{0x5A5A}, ROP4{0xF0F0}, ROP4{0xA0A0}}) {
        SCOPED_TRACE(rop);
        dest.Load(before);
        RECTL d{dx + 1, 2, dx + 25, 17};
        const BOOL result = display.Entries().DrvBitBlt(surface, nullptr, nullptr, nullptr, nullptr, &d, nullptr,
                                                        nullptr, &foreign, &origin, rop);
        if (!c.accepted) {
            EXPECT_FALSE(result);
            EXPECT_TRUE(Matches(before, dest, "unchanged"));
            continue;
        }
        EXPECT_TRUE(result);
        blitref::BlitModel model;
        model.dest = RECTL{dx + 1, 2, dx + 25, 17};
        model.rop4 = rop;
        model.pattern = brush.On(dest.Bpp(), origin);
        blitref::Image expected = before;
        blitref::Apply(expected, model);
        EXPECT_TRUE(Matches(expected, dest, "drawn"));
    }

    // Path filling checks the brush in the same way.
    dest.Load(before);
    kdxhost::Path path;
    path.MoveToPixel(dx + 2, 2).LineToPixel(dx + 20, 4).LineToPixel(dx + 8, 16).Close();
    const BOOL filled = display.Entries().DrvFillPath(surface, path.Record(), nullptr, &foreign, &origin, 13 | 13 << 8, 0);
    EXPECT_EQ(filled, c.accepted ? TRUE : FALSE);
    if (!c.accepted) {
        EXPECT_TRUE(Matches(before, dest, "unfilled"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ForeignRealization,
    ::testing::Values(MismatchCase{"MonoOnBpp8", mono, bpp8, false}, MismatchCase{"Bpp8OnMono", bpp8, mono, false},
                      MismatchCase{"Bpp4OnScreen", bpp4, screen, false},
                      MismatchCase{"Bpp16OnBpp24", bpp16, bpp24, false},
                      MismatchCase{"Bpp24OnBpp32", bpp24, bpp32, true},
                      MismatchCase{"Bpp16OnScreen", bpp16, screen, true},
                      MismatchCase{"Bpp8OnBpp8", bpp8, bpp8, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
