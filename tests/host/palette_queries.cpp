// Palettes the driver reads: XLATEOBJ_cGetPalette of a translation's source
// and destination palettes, and PALOBJ_cGetColors.
#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <vector>

#include "host/engine_callbacks.h"
#include "host/palette.h"
#include "host/translation.h"

using namespace kdxhost;

namespace {

// Calls the host's callbacks through the same function table a driver receives, on records taken
// from Translation and Palette objects. Destination buffers are filled with 0xEEEEEEEE beforehand,
// so a comparison of the whole buffer checks the copied values and also that nothing was written
// past them. The case tables vary the range, the count and the buffer, and separate tests cover
// record fields and foreign records.
const ENGCALLBACKS callbacks = EngineCallbacks();

// When buffer is false a null pointer is passed. copied lists just the entries that must be
// written; the test pads it to the buffer's length.
struct XlateCase {
    const char* name;
    ULONG which;
    ULONG count;
    bool buffer;
    ULONG result;
    std::vector<ULONG> copied;
};
// GoogleTest finds this by argument-dependent lookup and prints the case name instead of raw
// bytes.
void PrintTo(const XlateCase& c, std::ostream* os) { *os << c.name; }

class TranslationPalette : public testing::TestWithParam<XlateCase> {};

// Source: three indexed entries. Destination: the screen's bit fields.
TEST_P(TranslationPalette, CountsAndCopies) {
    const XlateCase& c = GetParam();
    Translation xlate(PAL_INDEXED, {0x000000, 0xFF0000, 0x00FF00}, PAL_BITFIELDS, {0xF800, 0x07E0, 0x001F});
    std::vector<ULONG> buffer(8, 0xEEEEEEEE);
    const ULONG result =
        callbacks.XLATEOBJ_cGetPalette(xlate.Record(), c.which, c.count, c.buffer ? buffer.data() : nullptr);
    EXPECT_EQ(result, c.result);
    std::vector<ULONG> expected = c.copied;
    // For SourcePart the expected buffer is 0x000000, 0xFF0000 and then six untouched 0xEEEEEEEE
    // values.
    expected.resize(8, 0xEEEEEEEE);
    EXPECT_EQ(buffer, expected);
}

// A count of 0 without a buffer asks for the size and gives 3. With a buffer, 0 means copy
// nothing, and a count without a buffer also gives 0. Too large a count is cut to what exists: 10
// becomes 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, TranslationPalette,
    testing::Values(XlateCase{"SourceSize", XO_SRCPALETTE, 0, false, 3, {}},
                    XlateCase{"DestinationSize", XO_DESTPALETTE, 0, false, 3, {}},
                    XlateCase{"SourcePart", XO_SRCPALETTE, 2, true, 2, {0x000000, 0xFF0000}},
                    XlateCase{"SourceMoreThanThere", XO_SRCPALETTE, 10, true, 3, {0x000000, 0xFF0000, 0x00FF00}},
                    XlateCase{"DestinationMasks", XO_DESTPALETTE, 3, true, 3, {0xF800, 0x07E0, 0x001F}},
                    XlateCase{"ZeroIntoBuffer", XO_SRCPALETTE, 0, true, 0, {}},
                    XlateCase{"CountWithoutBuffer", XO_SRCPALETTE, 3, false, 0, {}},
                    XlateCase{"UnknownPalette", 3, 0, false, 0, {}}),
    [](const testing::TestParamInfo<XlateCase>& info) { return std::string(info.param.name); });

TEST(TranslationRecord, KindsAndIdentity) {
    Translation trivial = Translation::Trivial();
    EXPECT_EQ(trivial.Record()->flXlate, XO_TRIVIAL);

    Translation table = Translation::Table({5, 6, 7});
    EXPECT_EQ(table.Record()->flXlate, XO_TABLE);
    ASSERT_NE(table.Record()->pulXlate, nullptr);
    // The table is indexed by the source value, so source index 2 maps to 7.
    EXPECT_EQ(table.Record()->pulXlate[2], 7u);

    Translation mono = Translation::ToMono(0x123456);
    EXPECT_EQ(mono.Record()->flXlate, XO_TO_MONO);
    // A translation to monochrome has no table to index; its single value is the colour given to
    // ToMono.
    EXPECT_EQ(mono.Record()->pulXlate[0], 0x123456u);

    Translation rgb(PAL_RGB, {}, PAL_BGR, {});
    EXPECT_EQ(rgb.Record()->iSrcType, PAL_RGB);
    EXPECT_EQ(rgb.Record()->iDstType, PAL_BGR);
    // RGB and BGR palettes are described by their type alone and have no entries to count.
    EXPECT_EQ(callbacks.XLATEOBJ_cGetPalette(rgb.Record(), XO_DESTPALETTE, 0, nullptr), 0u);

    // Drivers may cache work under iUniq, and by convention 0 means not to cache. Distinct nonzero
    // values keep one translation's cached data from being used for another.
    EXPECT_NE(trivial.Record()->iUniq, 0u);
    EXPECT_NE(trivial.Record()->iUniq, table.Record()->iUniq);
    rgb.SetUniq(42);
    EXPECT_EQ(rgb.Record()->iUniq, 42u);
}

// start is the index of the first colour wanted, and result is the number actually copied.
struct ColorsCase {
    const char* name;
    ULONG start;
    ULONG count;
    ULONG result;
    std::vector<ULONG> copied;
};
void PrintTo(const ColorsCase& c, std::ostream* os) { *os << c.name; }

class PaletteColors : public testing::TestWithParam<ColorsCase> {};

TEST_P(PaletteColors, CopiesWhatExists) {
    const ColorsCase& c = GetParam();
    // The first component lands in the lowest byte, so PaletteEntry(1, 2, 3) reads as 0x030201.
    Palette palette({PaletteEntry(1, 2, 3), PaletteEntry(4, 5, 6), PaletteEntry(7, 8, 9), PaletteEntry(10, 11, 12)});
    std::vector<ULONG> buffer(6, 0xEEEEEEEE);
    EXPECT_EQ(callbacks.PALOBJ_cGetColors(palette.Record(), c.start, c.count, buffer.data()), c.result);
    std::vector<ULONG> expected = c.copied;
    expected.resize(6, 0xEEEEEEEE);
    EXPECT_EQ(buffer, expected);
}

// The count is limited to the colours after start: 4 entries from index 2 leave 2, although 10 are
// asked for. A start equal to the size is valid and yields nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, PaletteColors,
    testing::Values(ColorsCase{"All", 0, 4, 4, {0x030201, 0x060504, 0x090807, 0x0C0B0A}},
                    ColorsCase{"Middle", 1, 2, 2, {0x060504, 0x090807}},
                    ColorsCase{"PastTheEnd", 2, 10, 2, {0x090807, 0x0C0B0A}},
                    ColorsCase{"StartAtEnd", 4, 1, 0, {}}, ColorsCase{"NoColours", 0, 0, 0, {}}),
    [](const testing::TestParamInfo<ColorsCase>& info) { return std::string(info.param.name); });

TEST(PaletteColors, UnknownRecordOrNoBufferGivesZero) {
    Palette palette({1, 2});
    ULONG buffer[2] = {};
    EXPECT_EQ(callbacks.PALOBJ_cGetColors(palette.Record(), 0, 2, nullptr), 0u);
    // This record does not belong to a Palette, so the host has no colours for it and must return
    // 0 rather than read beyond the record.
    PALOBJ foreign{};
    EXPECT_EQ(callbacks.PALOBJ_cGetColors(&foreign, 0, 2, buffer), 0u);
}

}  // namespace
