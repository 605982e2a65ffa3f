// Single-value colour conversions between RGB, BGR and bit-field pixels, and
// the choice of convert function by palette types.
#include "engine/color_convert.h"

#include <gtest/gtest.h>

#include "engine/bit_ops.h"
#include "engine/nearest_colour_map.h"
#include "tests/support/case_name.h"

namespace {

// Checks single-value colour conversions against results worked out by hand. MakeChannelLayout
// turns channel masks into shifts, a BitfieldConverter pairs a source and a destination layout,
// and each convert function receives that pair as its state together with one colour value. The
// shift helpers come first because a zero mask leads to a shift by 32. Later tests cover the
// background match, the distance and brightness measures, and the table that maps a pair of
// palette types to a convert function.
constexpr ULONG Rgb(uint32_t r, uint32_t g, uint32_t b) { return r | (g << 8) | (b << 16); }

// The order matters: functions that read bit fields use the first layout and those that write them
// use the second. A side that is not made of bit fields gets none.
BitfieldConverter Converter(ChannelLayout source, ChannelLayout destination) { return {source, destination}; }

const ChannelLayout rgb565 = MakeChannelLayout(PAL_BITFIELDS, 0xF800, 0x07E0, 0x001F);
const ChannelLayout rgb555 = MakeChannelLayout(PAL_BITFIELDS, 0x7C00, 0x03E0, 0x001F);
const ChannelLayout xrgb8888 = MakeChannelLayout(PAL_BITFIELDS, 0x00FF0000, 0x0000FF00, 0x000000FF);
// For the side of a conversion that has no masks. Its zero masks give shifts of 32, so when it is
// used as a bit-field layout each channel comes out as 0, as the "zero layouts" case shows.
const ChannelLayout none = MakeChannelLayout(PAL_RGB, 0, 0, 0);

// In C++ a 32-bit shift by 32 or more is undefined, and x86 takes the count modulo 32, which would
// leave the value as it was. The helpers have to return 0 instead, because layouts with a zero
// mask depend on it.
TEST(BitOps, ShiftsOfTheFullWidthOrMoreGiveZero) {
    EXPECT_EQ(ShiftLeft(0xFFFFFFFF, 31), 0x80000000u);
    EXPECT_EQ(ShiftLeft(0xFFFFFFFF, 32), 0u);
    EXPECT_EQ(ShiftLeft(1, 200), 0u);
    EXPECT_EQ(ShiftRight(0xFFFFFFFF, 31), 1u);
    EXPECT_EQ(ShiftRight(0xFFFFFFFF, 32), 0u);
    EXPECT_EQ(ShiftRight(0xFFFFFFFF, 255), 0u);
    EXPECT_EQ(BitLength(0), 0u);
    EXPECT_EQ(BitLength(1), 1u);
    EXPECT_EQ(BitLength(0x07E0), 11u);
    EXPECT_EQ(BitLength(0xFFFFFFFF), 32u);
}

// The shift is 32 minus the mask's bit length. 0xF800 is 16 bits long and gives 16, 0x07E0 is 11
// bits long and gives 21, 0x001F is 5 bits long and gives 27.
TEST(ChannelLayout, ShiftsBringEachMasksTopBitToBit31) {
    EXPECT_EQ(rgb565.shifts[0], 16);
    EXPECT_EQ(rgb565.shifts[1], 21);
    EXPECT_EQ(rgb565.shifts[2], 27);
    // The two ends of the range: a zero mask has length 0 and gives 32, while a mask that reaches
    // bit 31 gives 0, however many bits lie below it.
    const ChannelLayout odd = MakeChannelLayout(PAL_BITFIELDS, 0, 0xFFFFFFFF, 0x80000000);
    EXPECT_EQ(odd.shifts[0], 32) << "a zero mask";
    EXPECT_EQ(odd.shifts[1], 0);
    EXPECT_EQ(odd.shifts[2], 0);
}

struct ConvertCase {
    const char* what;
    ConvertFunction function;
    ChannelLayout source;
    ChannelLayout destination;
    ULONG value;
    ULONG expected;
};

class Convert : public ::testing::TestWithParam<ConvertCase> {};

TEST_P(Convert, WorkedValue) {
    const ConvertCase c = GetParam();
    // A local, non-const object, because the convert functions take their state by address. It is
    // passed in every case, even to SwapRedBlue, which works without state.
    BitfieldConverter state = Converter(c.source, c.destination);
    EXPECT_EQ(c.function(&state, c.value), c.expected) << c.what;
}

// Channels are cut or padded with zero bits and not scaled, so 5-6-5 white becomes F8/FC/F8 and
// not FF/FF/FF. For RGB 56/34/12 the red 0x56 keeps its top five bits, 10, the green 0x34 its top
// six, 13, and the blue 0x12 its top five, 2; 10 << 11, 13 << 5 and 2 combine to 0x51A2. RGB
// 07/03/07 has bits only below those cuts and gives 0.
INSTANTIATE_TEST_SUITE_P(
    Functions, Convert,
    ::testing::Values(
        ConvertCase{"565 white to RGB", BitfieldsToRgb, rgb565, none, 0xFFFF, Rgb(0xF8, 0xFC, 0xF8)},
        ConvertCase{"565 red to RGB", BitfieldsToRgb, rgb565, none, 0xF800, Rgb(0xF8, 0, 0)},
        ConvertCase{"565 green to RGB", BitfieldsToRgb, rgb565, none, 0x07E0, Rgb(0, 0xFC, 0)},
        ConvertCase{"565 blue to RGB", BitfieldsToRgb, rgb565, none, 0x001F, Rgb(0, 0, 0xF8)},
        ConvertCase{"565 ignores bits outside the masks", BitfieldsToRgb, rgb565, none, 0xFFFF0001,
                    Rgb(0, 0, 0x08)},
        ConvertCase{"565 red to BGR", BitfieldsToBgr, rgb565, none, 0xF800, 0xF80000},
        ConvertCase{"565 mixed to BGR", BitfieldsToBgr, rgb565, none, 0x0821, 0x080408},
        ConvertCase{"RGB white to 565", RgbToBitfields, none, rgb565, 0x00FFFFFF, 0xFFFF},
        ConvertCase{"RGB 56/34/12 to 565", RgbToBitfields, none, rgb565, Rgb(0x56, 0x34, 0x12), 0x51A2},
        ConvertCase{"RGB keeps only the top bits", RgbToBitfields, none, rgb565, Rgb(0x07, 0x03, 0x07), 0},
        ConvertCase{"BGR red to 565", BgrToBitfields, none, rgb565, 0xFF0000, 0xF800},
        ConvertCase{"BGR blue to 565", BgrToBitfields, none, rgb565, 0x0000FF, 0x001F},
        ConvertCase{"565 to 555 white", BitfieldsToBitfields, rgb565, rgb555, 0xFFFF, 0x7FFF},
        ConvertCase{"565 to 555 green", BitfieldsToBitfields, rgb565, rgb555, 0x07E0, 0x03E0},
        ConvertCase{"565 to 8888 red", BitfieldsToBitfields, rgb565, xrgb8888, 0xF800, 0xF80000},
        ConvertCase{"8888 to 565", BitfieldsToBitfields, xrgb8888, rgb565, 0x00123456, 0x11AA},
        // A zero mask shifts by 32: the channel is 0 and nothing is undefined.
        ConvertCase{"missing blue channel to RGB", BitfieldsToRgb,
                    MakeChannelLayout(PAL_BITFIELDS, 0xF800, 0x07E0, 0), none, 0xFFFF, Rgb(0xF8, 0xFC, 0)},
        ConvertCase{"RGB to a layout without green", RgbToBitfields, none,
                    MakeChannelLayout(PAL_BITFIELDS, 0xF800, 0, 0x001F), 0x00FFFFFF, 0xF81F},
        ConvertCase{"zero layouts", BitfieldsToBitfields, none, none, 0xFFFFFFFF, 0},
        // A mask of all 32 bits needs no shift at all.
        ConvertCase{"32-bit red mask to RGB", BitfieldsToRgb,
                    MakeChannelLayout(PAL_BITFIELDS, 0xFFFFFFFF, 0, 0), none, 0xAB123456, 0xAB},
        ConvertCase{"RGB to a 32-bit red mask", RgbToBitfields, none,
                    MakeChannelLayout(PAL_BITFIELDS, 0xFFFFFFFF, 0, 0), 0x000000AB, 0xAB000000},
        ConvertCase{"swap", SwapRedBlue, none, none, 0x11223344, 0x11443322}),
    [](const auto& info) { return kdxtest::CaseName(info.param.what); });

// All 32 bits take part in the comparison: 0x80000007 differs from 7 in the top bit alone and does
// not match.
TEST(MatchBackground, OneForTheStoredColourOnly) {
    ULONG background = 7;
    EXPECT_EQ(MatchBackground(&background, 7), 1u);
    EXPECT_EQ(MatchBackground(&background, 6), 0u);
    EXPECT_EQ(MatchBackground(&background, 0x80000007), 0u);
}

// The distance is the sum of the squared channel differences, without a root: from 1/2/3 to 4/0/3
// it is 9 + 4 + 0. The brightness key adds the channels after dropping 4, 3 and 5 low bits, so
// white gives 15 + 31 + 7 = 53, the largest key.
TEST(ColourMeasures, DistanceAndBrightnessKey) {
    EXPECT_EQ(ColourDistance(0, 0x00FFFFFF), 3u * 255 * 255);
    EXPECT_EQ(ColourDistance(Rgb(1, 2, 3), Rgb(4, 0, 3)), 9u + 4u);
    EXPECT_EQ(ColourDistance(0xFF000000, 0), 0u) << "byte 3 does not count";
    EXPECT_EQ(BrightnessKey(0), 0u);
    EXPECT_EQ(BrightnessKey(0x00FFFFFF), 53u);
    EXPECT_EQ(BrightnessKey(Rgb(0x10, 0x10, 0x10)), 1u + 2u + 0u);
    EXPECT_EQ(BrightnessKey(Rgb(0xF0, 0xF0, 0xF0)), 15u + 30u + 7u);
}

// Rows are the source types bit fields, RGB and BGR; columns are the destinations indexed, bit
// fields, RGB and BGR. Equal types need no function, except bit fields, whose masks can differ
// between the two sides.
TEST(ConverterByType, TableRows) {
    const ConvertFunction expected[12] = {
        NearestIndex, BitfieldsToBitfields, BitfieldsToRgb, BitfieldsToBgr,  //
        NearestIndex, RgbToBitfields,       nullptr,        SwapRedBlue,     //
        NearestIndex, BgrToBitfields,       SwapRedBlue,    nullptr,
    };
    for (int i = 0; i < 12; ++i) EXPECT_EQ(converterByType[i], expected[i]) << "entry " << i;
}

TEST(ConverterByType, OnlyPaletteTypesIndexTheTable) {
    const USHORT types[] = {PAL_INDEXED, PAL_BITFIELDS, PAL_RGB, PAL_BGR};
    for (int s = 0; s < 4; ++s)
        for (int d = 0; d < 4; ++d) {
            // The table has no row for an indexed source, hence the -4: bit fields to indexed is 4
            // * 1 + 0 - 4 = 0 and BGR to BGR is 4 * 3 + 3 - 4 = 11. With s = 0 the index would be
            // negative, so that case is answered before the table is read.
            const ConvertFunction expected = s == 0 ? nullptr : converterByType[4 * s + d - 4];
            EXPECT_EQ(ConverterForTypes(types[s], types[d]), expected) << types[s] << " to " << types[d];
        }
    // The valid types are the single bits 1, 2, 4 and 8. The list holds no bit, sums of several
    // such as 3, 6, 7 and 9, and values above the range, each tried on both sides.
    for (USHORT bad : {USHORT{0}, USHORT{3}, USHORT{6}, USHORT{7}, USHORT{9}, USHORT{16}, USHORT{0xFFFF}}) {
        EXPECT_EQ(ConverterForTypes(bad, PAL_RGB), nullptr) << "source type " << bad;
        EXPECT_EQ(ConverterForTypes(PAL_RGB, bad), nullptr) << "destination type " << bad;
    }
}

}  // namespace
