// DrvSetPalette: at most 256 colours, fetched from the palette record and
// handed to the engine, whose range check on the panel decides the result.
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "host/host.h"

using namespace kdxhost;

namespace {

class SetPaletteEntry : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(display.Open()) << display.Error(); }
    void TearDown() override { ClearCallbackFailures(); }

    // A palette that delivers every colour asked for in the ranges used here.
    static std::vector<ULONG> Colours(size_t count) {
        std::vector<ULONG> colours(count);
        std::iota(colours.begin(), colours.end(), ULONG{0x00102030});
        return colours;
    }

    Display display;
};

TEST_F(SetPaletteEntry, MoreThan256ColoursRefusedWithoutAskingThePalette) {
    Palette palette(Colours(512));
    ResetCallLog();
    EXPECT_EQ(display.DrvSetPalette(&palette, 0, 0, 257), FALSE);
    EXPECT_EQ(display.DrvSetPalette(&palette, 0, 0, 0xFFFFFFFF), FALSE);
    EXPECT_EQ(CallCount(Callback::PALOBJ_cGetColors), 0u);
}

struct PaletteCase {
    const char* name;
    ULONG first, count;
    BOOL result;
};
std::ostream& operator<<(std::ostream& out, const PaletteCase& c) { return out << c.name; }

class SetPaletteRange : public SetPaletteEntry, public ::testing::WithParamInterface<PaletteCase> {};

// The colours are fetched for (first, count) as given; the engine sees first
// and the delivered count, both cut to 16 bits, and accepts first + count up
// to 256.
TEST_P(SetPaletteRange, ResultFollowsThePanelsRangeCheck) {
    const PaletteCase& c = GetParam();
    Palette palette(Colours(0x10000 + 512));
    ResetCallLog();
    EXPECT_EQ(display.DrvSetPalette(&palette, 0, c.first, c.count), c.result);
    EXPECT_EQ(CallCount(Callback::PALOBJ_cGetColors), 1u);
    EXPECT_EQ(LastArgument(Callback::PALOBJ_cGetColors, 0), reinterpret_cast<uintptr_t>(palette.Record()));
    EXPECT_EQ(LastArgument(Callback::PALOBJ_cGetColors, 1), c.first);
    EXPECT_EQ(LastArgument(Callback::PALOBJ_cGetColors, 2), c.count);
}

INSTANTIATE_TEST_SUITE_P(Ranges, SetPaletteRange,
                         ::testing::Values(PaletteCase{"Whole", 0, 256, TRUE},
                                           PaletteCase{"LastSix", 250, 6, TRUE},
                                           PaletteCase{"OnePastTheEnd", 250, 7, FALSE},
                                           PaletteCase{"OneColour", 255, 1, TRUE},
                                           PaletteCase{"NoColours", 0, 0, FALSE},
                                           // first is cut to 16 bits: 0x10000 + 250 is 250.
                                           PaletteCase{"FirstCutLastSix", 0x10000 + 250, 6, TRUE},
                                           PaletteCase{"FirstCutOnePast", 0x10000 + 250, 7, FALSE},
                                           PaletteCase{"FirstCutToZero", 0x10000, 256, TRUE}),
                         [](const auto& info) { return std::string(info.param.name); });

// A palette that delivers nothing gives FALSE.
TEST_F(SetPaletteEntry, NoColoursDeliveredIsFalse) {
    Palette shortPalette(Colours(10));
    EXPECT_EQ(display.DrvSetPalette(&shortPalette, 0, 20, 5), FALSE);  // start past the end
    Palette palette(Colours(256));
    FailCallback(Callback::PALOBJ_cGetColors, 1);
    EXPECT_EQ(display.DrvSetPalette(&palette, 0, 0, 16), FALSE);
    EXPECT_EQ(display.DrvSetPalette(&palette, 0, 0, 16), TRUE);
}

// The engine is told how many colours arrived, not how many were asked for:
// 6 of 10 asked from 250 fit.
TEST_F(SetPaletteEntry, DeliveredCountReachesTheEngine) {
    Palette palette(Colours(256));
    EXPECT_EQ(display.DrvSetPalette(&palette, 0, 250, 10), TRUE);
}

}  // namespace
