// Colour translations through DrvBitBlt whose results depend on more than the
// pixel at hand: index tables reused across translations (the cache slot and
// the spare entry), bit-field channels wider than 8 bits, and palettes the
// subsystem cannot read. Each result is the whole destination.
#include <gtest/gtest.h>

#include <iomanip>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "host/host.h"
#include "tests/support/image_compare.h"

namespace {

using namespace kdxhost;

constexpr ROP4 copySource = 0xCCCC;
constexpr ULONG rgbBlack = 0x000000, rgbWhite = 0xFFFFFF, rgbRed = 0x0000FF;

// Red, green and blue masks of 10-10-10 pixels.
const std::vector<ULONG> masks101010 = {0x3FF00000, 0x000FFC00, 0x000003FF};

class ColourTranslationResults : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(display.Open()) << display.Error(); }

    // Copies a one-row source, pixel i = values[i], into a fresh destination
    // of the given format (filled with `background`) and returns the
    // destination's pixels; the blit must return `result`.
    std::vector<uint32_t> Copy(ULONG sourceFormat, const std::vector<uint32_t>& values, ULONG destFormat,
                               Translation& translation, BOOL result = TRUE, uint32_t background = 0x5A5A5A5A) {
        const int32_t width = static_cast<int32_t>(values.size());
        Bitmap source(width, 1, sourceFormat);
        for (int32_t x = 0; x < width; ++x) source.Set(x, 0, values[static_cast<size_t>(x)]);
        Bitmap dest(width, 1, destFormat);
        dest.Fill(background);
        RECTL rect{0, 0, width, 1};
        POINTL origin{0, 0};
        EXPECT_EQ(display.DrvBitBlt(dest, source, nullptr, nullptr, &translation, &rect, &origin, nullptr, nullptr,
                                    nullptr, copySource),
                  result);
        std::vector<uint32_t> pixels;
        for (int32_t x = 0; x < width; ++x) pixels.push_back(dest.Get(x, 0));
        return pixels;
    }

    Display display;
};

std::string Hex(const std::vector<uint32_t>& values) {
    std::ostringstream out;
    for (uint32_t v : values) out << std::hex << std::setw(4) << std::setfill('0') << v << ' ';
    return out.str();
}

::testing::AssertionResult SameRow(const std::vector<uint32_t>& expected, const std::vector<uint32_t>& actual,
                                   const std::string& name) {
    return PixelValuesEqual(expected, actual, static_cast<int>(expected.size()), 1,
                            [](uint32_t v) { return v & 0xFFFFFFu; }, name);
}

// How the earlier translation and the one under test meet in one entry.
struct StaleCase {
    const char* name;
    bool cacheable;          // false: iUniq 0, built into the spare entry each time
    int earlierCount;        // earlier translations, red 16-entry palettes
    std::vector<ULONG> palette;  // the 4-bit source palette under test
};

void PrintTo(const StaleCase& c, std::ostream* os) { *os << c.name; }

const StaleCase staleCases[] = {
    // Four earlier translations fill the index-table cache; the fifth
    // recycles the slot of the first.
    {"RecycledCacheSlot", true, 4, {rgbBlack, rgbWhite}},
    {"SpareEntry", false, 1, {rgbBlack, rgbWhite}},
    {"EmptyPaletteInRecycledSlot", true, 4, {}},
    {"EmptyPaletteInSpareEntry", false, 1, {}},
    {"Alone", true, 0, {rgbBlack, rgbWhite}},
};

class StaleIndexTables : public ColourTranslationResults, public ::testing::WithParamInterface<StaleCase> {};

// A 4-bit source whose palette is shorter than 16 entries: pixel values past
// the palette translate to 0, whatever an earlier translation left. A palette
// that reports no entries cannot be read (that is how the subsystem answers a
// failure): the blit fails and leaves the destination as it was.
TEST_P(StaleIndexTables, ValuesPastThePaletteAreZero) {
    const StaleCase& c = GetParam();
    const std::vector<ULONG> masks565 = {0xF800, 0x07E0, 0x001F};
    const std::vector<uint32_t> values = {0, 1, 2, 3, 15};
    for (int i = 0; i < c.earlierCount; ++i) {
        Translation red(PAL_INDEXED, std::vector<ULONG>(16, rgbRed), PAL_BITFIELDS, masks565);
        if (!c.cacheable) red.SetUniq(0);
        ASSERT_TRUE(SameRow({0xF800, 0xF800, 0xF800, 0xF800, 0xF800}, Copy(BMF_4BPP, values, BMF_16BPP, red),
                            std::string(c.name) + ".red"));
    }
    Translation tested(PAL_INDEXED, c.palette, PAL_BITFIELDS, masks565);
    if (!c.cacheable) tested.SetUniq(0);
    const bool readable = !c.palette.empty();
    std::vector<uint32_t> expected(values.size(), readable ? 0 : 0x5A5A);
    if (c.palette.size() == 2) expected[1] = 0xFFFF;
    const std::vector<uint32_t> actual = Copy(BMF_4BPP, values, BMF_16BPP, tested, readable ? TRUE : FALSE);
    EXPECT_TRUE(SameRow(expected, actual, c.name)) << Hex(actual);
}

INSTANTIATE_TEST_SUITE_P(Cases, StaleIndexTables, ::testing::ValuesIn(staleCases),
                         [](const ::testing::TestParamInfo<StaleCase>& info) { return std::string(info.param.name); });

// 10-10-10 pixels lose the low two bits of each channel; no channel reaches
// into its neighbour's byte.
TEST_F(ColourTranslationResults, WideBitFieldsKeepTheTopEightBitsOfEachChannel) {
    const std::vector<uint32_t> source = {
        0x3FF00000,  // red
        0x000FFC00,  // green
        0x000003FF,  // blue
        0x3FFFFFFF,  // white
        0x155AAD57,  // red 0x155, green 0x2AB, blue 0x157
        0x00300C03,  // only the low two bits of each channel
    };
    struct Case {
        const char* name;
        USHORT destType;
        std::vector<uint32_t> expected;
    };
    const Case cases[] = {
        {"ToRgb", PAL_RGB, {0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF, 0x55AA55, 0x000000}},
        {"ToBgr", PAL_BGR, {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x55AA55, 0x000000}},
    };
    for (const Case& c : cases) {
        Translation translation(PAL_BITFIELDS, masks101010, c.destType, {});
        const std::vector<uint32_t> actual = Copy(BMF_32BPP, source, BMF_24BPP, translation);
        EXPECT_TRUE(SameRow(c.expected, actual, std::string("WideBitFields.") + c.name)) << Hex(actual);
    }
}

// RGB and BGR colours into 10-10-10 pixels: each byte fills the top 8 bits of
// its channel and the two bits below stay 0, as the 8-bit channels above
// lose their low two bits the other way; no byte reaches into a neighbour's
// channel. The same through a blit and through DrvRealizeColor.
struct WideChannelCase {
    const char* name;
    ULONG colour;    // RGB: red in byte 0; BGR: blue in byte 0
    ULONG fromRgb;   // the 10-10-10 pixel of the colour read as RGB
    ULONG fromBgr;   // ... and read as BGR
};

const WideChannelCase wideChannelCases[] = {
    {"ByteZero", 0x0000FF, 0x3FC00000, 0x000003FC},
    {"ByteOne", 0x00FF00, 0x000FF000, 0x000FF000},
    {"ByteTwo", 0xFF0000, 0x000003FC, 0x3FC00000},
    {"White", 0xFFFFFF, 0x3FCFF3FC, 0x3FCFF3FC},
    {"Mixed", 0x123456, 0x15834048, 0x04834158},
    {"LowBits", 0x030303, 0x00C0300C, 0x00C0300C},
};

// A 10-10-10 pixel as 0x00RRGGBB for the comparison images.
uint32_t Pixel101010ToRgb(uint32_t v) { return ((v >> 22) & 0xFF) << 16 | ((v >> 12) & 0xFF) << 8 | ((v >> 2) & 0xFF); }

TEST_F(ColourTranslationResults, WideBitFieldsTakeEachByteIntoTheirTopBitsOnly) {
    std::vector<uint32_t> colours, fromRgb, fromBgr;
    for (const WideChannelCase& c : wideChannelCases) {
        colours.push_back(c.colour);
        fromRgb.push_back(c.fromRgb);
        fromBgr.push_back(c.fromBgr);
    }
    Translation rgb(PAL_RGB, {}, PAL_BITFIELDS, masks101010);
    const std::vector<uint32_t> blitRgb = Copy(BMF_24BPP, colours, BMF_32BPP, rgb);
    EXPECT_TRUE(PixelValuesEqual(fromRgb, blitRgb, static_cast<int>(colours.size()), 1, Pixel101010ToRgb,
                                 "WideFromRgb"))
        << Hex(blitRgb);
    Translation bgr(PAL_BGR, {}, PAL_BITFIELDS, masks101010);
    const std::vector<uint32_t> blitBgr = Copy(BMF_24BPP, colours, BMF_32BPP, bgr);
    EXPECT_TRUE(PixelValuesEqual(fromBgr, blitBgr, static_cast<int>(colours.size()), 1, Pixel101010ToRgb,
                                 "WideFromBgr"))
        << Hex(blitBgr);

    // An indexed source whose palette holds the colours: its index table.
    std::vector<uint32_t> indices;
    for (size_t i = 0; i < colours.size(); ++i) indices.push_back(static_cast<uint32_t>(i));
    Translation indexed(PAL_INDEXED, std::vector<ULONG>(colours.begin(), colours.end()), PAL_BITFIELDS,
                        masks101010);
    const std::vector<uint32_t> blitIndexed = Copy(BMF_8BPP, indices, BMF_32BPP, indexed);
    EXPECT_TRUE(PixelValuesEqual(fromRgb, blitIndexed, static_cast<int>(colours.size()), 1, Pixel101010ToRgb,
                                 "WideFromIndexed"))
        << Hex(blitIndexed);

    std::vector<ULONG> masks = masks101010;
    for (const WideChannelCase& c : wideChannelCases) {
        EXPECT_EQ(display.DrvRealizeColor(PAL_BITFIELDS, 3, masks.data(), c.colour), c.fromRgb)
            << c.name << std::hex << ": 0x" << c.colour;
    }
}

TEST_F(ColourTranslationResults, UnrealizeTakesTheTopEightBitsOfEachChannel) {
    struct Case {
        std::vector<ULONG> masks;
        ULONG value;
        ULONG expected;
    };
    const Case cases[] = {
        {masks101010, 0x000FFC00, 0x00FF00},  // pure green
        {masks101010, 0x3FF00000, 0x0000FF},
        {masks101010, 0x000003FF, 0xFF0000},
        {masks101010, 0x3FFFFFFF, 0xFFFFFF},
        {masks101010, 0x155AAD57, 0x55AA55},
        {masks101010, 0x00300C03, 0x000000},
        // Narrower channels are as before.
        {{0xF800, 0x07E0, 0x001F}, 0xFFFF, 0xF8FCF8},
        {{0x00FF0000, 0x0000FF00, 0x000000FF}, 0x00123456, 0x563412},
        // A fourth mask takes the top byte.
        {{0x3FF00000, 0x000FFC00, 0x000003FF, 0xC0000000}, 0xFFFFFFFF, 0xC0FFFFFF},
    };
    for (const Case& c : cases) {
        std::vector<ULONG> masks = c.masks;
        EXPECT_EQ(display.DrvUnrealizeColor(PAL_BITFIELDS, static_cast<ULONG>(masks.size()), masks.data(), c.value),
                  c.expected)
            << std::hex << "value 0x" << c.value << " with " << masks.size() << " masks, first 0x" << masks[0];
    }
}

// A palette the subsystem fails to give (XLATEOBJ_cGetPalette fails) leaves a
// translation that cannot be built: the blit fails and draws nothing. The
// same blit afterwards draws as one whose palettes were always read: the
// failed build is not kept.
struct FailedReadCase {
    const char* name;
    ULONG sourceFormat;
    USHORT sourceType;
    std::vector<ULONG> sourcePalette;
    ULONG destFormat;
    USHORT destType;
    std::vector<ULONG> destPalette;
    std::vector<uint32_t> values;  // the source row
};

void PrintTo(const FailedReadCase& c, std::ostream* os) { *os << c.name; }

const std::vector<ULONG> masks565 = {0xF800, 0x07E0, 0x001F};
const std::vector<ULONG> greys = {0x000000, 0x555555, 0xAAAAAA, 0xFFFFFF};

const FailedReadCase failedReadCases[] = {
    {"IndexTableToBitFields", BMF_8BPP, PAL_INDEXED, greys, BMF_16BPP, PAL_BITFIELDS, masks565, {0, 1, 2, 3}},
    {"IndexTableToIndexed", BMF_8BPP, PAL_INDEXED, greys, BMF_8BPP, PAL_INDEXED, {0xFFFFFF, 0, 0x505050}, {0, 1, 3}},
    {"NearestColourMap", BMF_16BPP, PAL_BITFIELDS, masks565, BMF_8BPP, PAL_INDEXED, greys, {0, 0xFFFF, 0x8410}},
    {"BitFieldConverter", BMF_16BPP, PAL_BITFIELDS, masks565, BMF_32BPP, PAL_BITFIELDS, masks101010,
     {0, 0xFFFF, 0xF800, 0x07E0}},
};

class FailedPaletteRead : public ColourTranslationResults, public ::testing::WithParamInterface<FailedReadCase> {};

TEST_P(FailedPaletteRead, FailsTheBlitAndIsBuiltWholeAfterwards) {
    const FailedReadCase& c = GetParam();
    Translation reference(c.sourceType, c.sourcePalette, c.destType, c.destPalette);
    ResetCallLog();
    const std::vector<uint32_t> expected = Copy(c.sourceFormat, c.values, c.destFormat, reference);
    const uint64_t reads = CallCount(Callback::XLATEOBJ_cGetPalette);
    ASSERT_GT(reads, 0u);
    const std::vector<uint32_t> untouched(c.values.size(), 0x5A5A5A5Au & (c.destFormat == BMF_8BPP ? 0xFF
                                                                          : c.destFormat == BMF_16BPP ? 0xFFFF
                                                                                                      : 0xFFFFFFFF));
    for (uint64_t n = 1; n <= reads; ++n) {
        const std::string name = std::string(c.name) + ".read" + std::to_string(n);
        Translation tested(c.sourceType, c.sourcePalette, c.destType, c.destPalette);
        FailCallback(Callback::XLATEOBJ_cGetPalette, static_cast<int>(n));
        EXPECT_TRUE(SameRow(untouched, Copy(c.sourceFormat, c.values, c.destFormat, tested, FALSE), name));
        ClearCallbackFailures();
        EXPECT_TRUE(SameRow(expected, Copy(c.sourceFormat, c.values, c.destFormat, tested), name + ".again"));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, FailedPaletteRead, ::testing::ValuesIn(failedReadCases),
                         [](const ::testing::TestParamInfo<FailedReadCase>& info) {
                             return std::string(info.param.name);
                         });

// A pattern brush whose translation cannot be built cannot be realized: the
// blit that asks for it fails and draws nothing, and the brush is realized
// whole by the next blit.
TEST_F(ColourTranslationResults, BrushWhosePaletteCannotBeReadFailsItsBlit) {
    Bitmap pattern(8, 8, BMF_8BPP);
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x) pattern.Set(x, y, static_cast<uint32_t>((x + y) % 4));
    Translation indexed(PAL_INDEXED, greys, PAL_BITFIELDS, masks565);
    Brush brush(pattern, &indexed);
    Bitmap dest(16, 8, BMF_16BPP);
    dest.Fill(0x5A5A);
    const std::vector<uint32_t> before = ValuesOf(dest.Pixels());
    RECTL rect{0, 0, 16, 8};
    FailCallback(Callback::XLATEOBJ_cGetPalette, 1);
    EXPECT_EQ(display.DrvBitBlt(&dest, nullptr, nullptr, nullptr, nullptr, &rect, nullptr, nullptr, &brush, nullptr,
                                0xF0F0),
              FALSE);
    ClearCallbackFailures();
    EXPECT_TRUE(PixelValuesEqual(before, ValuesOf(dest.Pixels()), 16, 8, DefaultPixelToRgb(16), "brush.failed"));
    EXPECT_FALSE(brush.IsRealized());

    EXPECT_EQ(display.DrvBitBlt(&dest, nullptr, nullptr, nullptr, nullptr, &rect, nullptr, nullptr, &brush, nullptr,
                                0xF0F0),
              TRUE);
    std::vector<uint32_t> painted;
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 16; ++x) {
            const ULONG grey = greys[static_cast<size_t>((x + y) % 4)] & 0xFF;
            painted.push_back(((grey >> 3) << 11) | ((grey >> 2) << 5) | (grey >> 3));
        }
    EXPECT_TRUE(PixelValuesEqual(painted, ValuesOf(dest.Pixels()), 16, 8, DefaultPixelToRgb(16), "brush.again"));
}

}  // namespace
