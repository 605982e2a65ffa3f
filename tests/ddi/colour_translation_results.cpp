// Colour translations through DrvBitBlt whose results depend on more than the
// pixel at hand: index tables reused across translations (the cache slot and
// the spare entry), and bit-field channels wider than 8 bits. Each result is
// the whole destination.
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
    // destination's pixels.
    std::vector<uint32_t> Copy(ULONG sourceFormat, const std::vector<uint32_t>& values, ULONG destFormat,
                               Translation& translation, uint32_t background = 0x5A5A5A5A) {
        const int32_t width = static_cast<int32_t>(values.size());
        Bitmap source(width, 1, sourceFormat);
        for (int32_t x = 0; x < width; ++x) source.Set(x, 0, values[static_cast<size_t>(x)]);
        Bitmap dest(width, 1, destFormat);
        dest.Fill(background);
        RECTL rect{0, 0, width, 1};
        POINTL origin{0, 0};
        EXPECT_TRUE(display.DrvBitBlt(dest, source, nullptr, nullptr, &translation, &rect, &origin, nullptr, nullptr,
                                      nullptr, copySource));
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
// the palette translate to 0, whatever an earlier translation left.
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
    std::vector<uint32_t> expected = {0, 0, 0, 0, 0};
    if (c.palette.size() == 2) expected[1] = 0xFFFF;
    const std::vector<uint32_t> actual = Copy(BMF_4BPP, values, BMF_16BPP, tested);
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

}  // namespace
