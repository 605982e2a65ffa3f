// A mask placed by a mask point in a stretch that reads a source is walked
// like the source: at the source's scale, over an area of the source
// rectangle's size from the mask point. The subsystem refuses a mask smaller
// than that area without calling the driver, and the driver refuses one
// itself (FALSE, nothing read or drawn) when it is called with it anyway; a
// mask exactly large enough draws the source stretched through the mask
// stretched with it.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "tests/ddi/blit_reference.h"
#include "host/host.h"
#include "tests/support/image_compare.h"

namespace {

constexpr ROP4 sourceWhereSet = 0xAACC;  // the source where the mask is 1, the destination kept elsewhere
constexpr POINTL maskPoint{2, 3};

struct StretchCase {
    const char* name;
    RECTL from;  // on a 24 x 20 source
    RECTL dest;  // on a 40 x 30 destination; swapped edges mirror
};

const StretchCase stretchCases[] = {
    {"Expand", {3, 2, 11, 8}, {4, 5, 24, 20}},
    {"Reduce", {0, 0, 24, 20}, {6, 4, 16, 11}},
    {"ExpandAcrossReduceDown", {1, 0, 9, 20}, {2, 3, 22, 10}},
    {"ReduceAcrossExpandDown", {0, 4, 24, 10}, {5, 1, 15, 16}},
    {"MirrorAcross", {3, 2, 11, 8}, {30, 5, 10, 20}},
    {"MirrorDown", {0, 0, 24, 20}, {6, 20, 16, 13}},
    {"MirrorBoth", {1, 0, 9, 20}, {22, 10, 2, 3}},
};

// How the mask's size relates to the area the walk reads.
enum class Fit { Exact, ColumnShort, RowShort };

struct MaskCase {
    StretchCase stretch;
    bool clipped;
    Fit fit;
};

std::string NameOf(const MaskCase& c) {
    const char* fit = c.fit == Fit::Exact ? "Exact" : c.fit == Fit::ColumnShort ? "ColumnShort" : "RowShort";
    return std::string(c.stretch.name) + (c.clipped ? "Clipped" : "") + fit;
}

std::vector<MaskCase> MaskCases() {
    std::vector<MaskCase> cases;
    for (const StretchCase& s : stretchCases)
        for (bool clipped : {false, true})
            for (Fit fit : {Fit::Exact, Fit::ColumnShort, Fit::RowShort}) cases.push_back({s, clipped, fit});
    return cases;
}

// The clip of the clipped cases: two rectangles that cut every destination
// above, across and beside.
const std::vector<RECTL> clipRects = {RECTL{0, 7, 13, 30}, RECTL{13, 0, 40, 12}};

// The destination after the stretch: destination pixel i, j of the walk
// (mirrored where the destination's edges are swapped) takes source pixel
// and mask pixel StretchSource(i), StretchSource(j) from their corners.
blitref::Image Expected(const blitref::Image& before, const blitref::Image& source, const blitref::Image& mask,
                        const MaskCase& c) {
    blitref::Image out = before;
    const RECTL& d = c.stretch.dest;
    const RECTL& from = c.stretch.from;
    const bool mirrorX = d.right < d.left;
    const bool mirrorY = d.bottom < d.top;
    const int32_t dw = mirrorX ? d.left - d.right : d.right - d.left;
    const int32_t dh = mirrorY ? d.top - d.bottom : d.bottom - d.top;
    const int32_t sw = from.right - from.left;
    const int32_t sh = from.bottom - from.top;
    for (int32_t j = 0; j < dh; ++j) {
        const int32_t y = mirrorY ? d.top - 1 - j : d.top + j;
        for (int32_t i = 0; i < dw; ++i) {
            const int32_t x = mirrorX ? d.left - 1 - i : d.left + i;
            bool inClip = !c.clipped;
            for (const RECTL& r : clipRects) inClip = inClip || (c.clipped && blitref::Inside(r, x, y));
            if (!inClip) continue;
            const int32_t u = blitref::StretchSource(i, sw, dw);
            const int32_t v = blitref::StretchSource(j, sh, dh);
            if (mask.Get(maskPoint.x + u, maskPoint.y + v)) out.Set(x, y, source.Get(from.left + u, from.top + v));
        }
    }
    return out;
}

// Whole-surface comparison of a bitmap, its guard bands included.
::testing::AssertionResult Holds(const kdxhost::Bitmap& bitmap, const blitref::Image& expected,
                                 const std::string& name) {
    ::testing::AssertionResult same = PixelValuesEqual(expected.values, kdxhost::ValuesOf(bitmap.Pixels()),
                                                       expected.width, expected.height,
                                                       kdxhost::DefaultPixelToRgb(16), name);
    if (same && !bitmap.GuardsIntact()) return ::testing::AssertionFailure() << name << ": guard bands changed";
    return same;
}

// The two ways in: through the subsystem's checks, and straight at the driver.
struct Way {
    const char* name;
    bool checked;
};
constexpr Way ways[] = {{"subsystem", true}, {"driver", false}};

kdxhost::DisplayOptions OptionsFor(const Way& way) {
    return way.checked ? kdxhost::DisplayOptions{} : kdxhost::RawCallOptions();
}

class StretchMask : public ::testing::TestWithParam<MaskCase> {};

TEST_P(StretchMask, IsReadAtTheSourcesScaleAndRefusedWhenSmaller) {
    const MaskCase& c = GetParam();
    const int32_t sw = c.stretch.from.right - c.stretch.from.left;
    const int32_t sh = c.stretch.from.bottom - c.stretch.from.top;
    const int32_t maskWidth = maskPoint.x + sw - (c.fit == Fit::ColumnShort ? 1 : 0);
    const int32_t maskHeight = maskPoint.y + sh - (c.fit == Fit::RowShort ? 1 : 0);

    std::mt19937 random(17);
    kdxhost::Bitmap source(24, 20, BMF_16BPP);
    for (int32_t y = 0; y < 20; ++y)
        for (int32_t x = 0; x < 24; ++x) source.Set(x, y, random() & 0xFFFF);
    kdxhost::Bitmap mask(maskWidth, maskHeight, BMF_1BPP);
    for (int32_t y = 0; y < maskHeight; ++y)
        for (int32_t x = 0; x < maskWidth; ++x) mask.Set(x, y, random() & 1);

    for (const Way& way : ways) {
        kdxhost::Display display(OptionsFor(way));
        ASSERT_TRUE(display.Open()) << display.Error();
        kdxhost::Bitmap dest(40, 30, BMF_16BPP);
        for (int32_t y = 0; y < 30; ++y)
            for (int32_t x = 0; x < 40; ++x) dest.Set(x, y, random() & 0xFFFF);
        const blitref::Image before = blitref::Snapshot(dest.Pixels());
        RECTL d = c.stretch.dest;
        RECTL from = c.stretch.from;
        POINTL at = maskPoint;
        std::unique_ptr<kdxhost::ClipRegion> clip;
        if (c.clipped) clip = std::make_unique<kdxhost::ClipRegion>(clipRects);
        const BOOL drawn = display.DrvAnyBlt(&dest, &source, &mask, clip.get(), nullptr, nullptr, &d, &from, &at,
                                             nullptr, nullptr, sourceWhereSet, 0, 0);
        const std::string name = "stretch-mask." + NameOf(c) + "." + way.name;
        if (c.fit == Fit::Exact) {
            EXPECT_EQ(drawn, TRUE) << way.name;
            EXPECT_TRUE(Holds(dest, Expected(before, blitref::Snapshot(source.Pixels()),
                                             blitref::Snapshot(mask.Pixels()), c),
                              name));
        } else {
            EXPECT_EQ(drawn, FALSE) << way.name;
            EXPECT_TRUE(Holds(dest, before, name));
            if (way.checked) {
                const kdxhost::CallRefusal& refused = display.Refused();
                EXPECT_EQ(refused.reason, kdxhost::CallRefusal::Reason::Mask);
                EXPECT_EQ(refused.area.left, maskPoint.x);
                EXPECT_EQ(refused.area.top, maskPoint.y);
                EXPECT_EQ(refused.area.Width(), sw);
                EXPECT_EQ(refused.area.Height(), sh);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, StretchMask, ::testing::ValuesIn(MaskCases()),
                         [](const ::testing::TestParamInfo<MaskCase>& info) { return NameOf(info.param); });

// The review's example: a 16 x 64 source reduced to 16 x 16 through a 16 x 16
// device-bitmap mask at (0, 0). The walk would read 64 rows of a mask that
// has 16, past the end of the mask's memory: the subsystem refuses the call
// and says why, and the driver, called with it anyway, refuses it and draws
// nothing.
TEST(StretchMaskExample, ReducingThroughAMaskOfTheDestinationsSizeIsRefused) {
    std::mt19937 random(5);
    kdxhost::Bitmap source(16, 64, BMF_16BPP);
    for (int32_t y = 0; y < 64; ++y)
        for (int32_t x = 0; x < 16; ++x) source.Set(x, y, random() & 0xFFFF);
    for (const Way& way : ways) {
        kdxhost::Display display(OptionsFor(way));
        ASSERT_TRUE(display.Open()) << display.Error();
        std::unique_ptr<kdxhost::DeviceBitmap> mask = display.CreateDeviceBitmap(16, 16, BMF_1BPP);
        ASSERT_NE(mask, nullptr) << way.name;
        mask->Fill(1);
        const blitref::Image before = blitref::Snapshot(display.ScreenPixels());
        RECTL dest{100, 100, 116, 116};
        RECTL from{0, 0, 16, 64};
        POINTL at{0, 0};
        EXPECT_EQ(display.DrvAnyBlt(display.Screen(), &source, mask.get(), nullptr, nullptr, nullptr, &dest, &from,
                                    &at, nullptr, nullptr, sourceWhereSet, 0, 0),
                  FALSE)
            << way.name;
        EXPECT_TRUE(PixelValuesEqual(before.values, kdxhost::ValuesOf(display.ScreenPixels()), before.width,
                                     before.height, kdxhost::DefaultPixelToRgb(16),
                                     std::string("stretch-mask.review-example.") + way.name));
        if (way.checked) {
            EXPECT_EQ(display.Refused().reason, kdxhost::CallRefusal::Reason::Mask);
            EXPECT_EQ(display.Refused().message,
                      "DrvAnyBlt: the mask area (0, 0) to (16, 64) (the source's size, at the mask point) is not "
                      "inside the mask surface (16 x 16)");
        }
    }
}

}  // namespace
