// Which loop the selection steps install for which record, and which records
// they leave exactly as they were.
#include <gtest/gtest.h>

#include "fast_blit_fixtures.h"
#include "raster/blit_selection.h"
#include "raster/fast_blits.h"
#include "raster/glyph_blits.h"
#include "raster/glyph_selection.h"

namespace {

// Runs the blit selection steps on hand-built records and checks which loop each step installs.
// For a table row the test creates 8 by 8 surfaces, fills a BltParams from the row, takes a
// snapshot, passes the record through SelectBlit8 and then SelectBlit16, and compares the result
// with both the row and the snapshot. Installed is the marker for "not selected": a record that
// still holds its address was not taken. Two further tests check that the steps keep to their own
// destination format, and that the glyph step chooses by destination depth.
HRESULT Installed(DisplayEngine*, BltParams*) { return 0; }  // what the record held before selection
ULONG Translate(void*, ULONG value) { return value; }
ULONG translationTable[256];

// Operands of a case; formats are those of the surfaces, None for absent.
constexpr int32_t None = -1;

// One row of the table: the operands that go into the record and the two fields that may come out
// changed. source and mask are int32_t and not PixelFormat so that they can also hold None, which
// is -1; the test has to compare with None before it casts them back.
struct SelectionCase {
    const char* name;
    PixelFormat dest;
    ULONG rop4;
    int32_t source;
    int32_t mask;
    // Whether a brush surface exists. It has no format of its own here, because the test creates
    // it in the destination's format.
    bool brush;
    ULONG fillColor;
    ULONG flags;
    // This flag and the next one put a non-null translation into the record. The functions and the
    // table behind them carry no meaning for the row; what counts is whether the pointers are
    // null.
    bool lookupTable;
    bool convertFunction;
    BlitFunction expected;  // null: the record is left unchanged
    // Compared by itself only when a loop is expected. In rows whose expected is null the whole
    // record, fill colour included, is compared with the snapshot, so those rows simply repeat
    // fillColor here.
    ULONG expectedFillColor;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the same
// namespace as SelectionCase. Without it a failing row would be printed as raw bytes instead of
// its name.
void PrintTo(const SelectionCase& c, std::ostream* os) { *os << c.name; }

// The fill value of a record that has no solid colour. Together with the brush flag it separates
// the cases of one rop4: 0xF0F0 with 0x42 gives FillSolid8, with Pattern and a brush CopyPattern8,
// and with Pattern but no brush the record stays as it was.
constexpr ULONG Pattern = NoSolidColor;
// A 16-bit fill value with just the top five bits set, which is the red field of a 5-6-5 pixel.
constexpr ULONG Red = 0xF800;

// Rows are grouped by rop4, and most groups mix accepted records with near misses that differ in
// one operand. 0x0000 and 0xFFFF replace the fill colour with 0 and 0x00FFFFFF, whatever it held
// before, even Pattern. Translations are refused except when expanding 1 or 4 bits to 8:
// Expand4To8WithTable is taken, Expand1To16WithTable is not. 0xAAF0 picks by mask format, 1 bit
// for the masked fills and 4 bits for glyphs. 0x1CCCC is refused although its low 16 bits are
// those of a plain copy, so the comparison covers the full value.
const SelectionCase selectionCases[] = {
    // name                        dest        rop4    source      mask        brush  fill    flags lut    conv   expected               fill after
    {"Clear8",                     Format8Bpp,  0x0000, None,       None,       false, 0x1234, 0,   false, false, FillSolid8,            0},
    {"Clear16",                    Format16Bpp, 0x0000, None,       None,       false, 0x1234, 0,   false, false, FillSolid16,           0},
    {"Ones8",                      Format8Bpp,  0xFFFF, None,       None,       false, 0x1234, 0,   false, false, FillSolid8,            0x00FFFFFF},
    {"Ones16",                     Format16Bpp, 0xFFFF, None,       None,       false, Pattern,0,   false, false, FillSolid16,           0x00FFFFFF},
    {"SolidFill8",                 Format8Bpp,  0xF0F0, None,       None,       false, 0x42,   0,   false, false, FillSolid8,            0x42},
    {"SolidFill16",                Format16Bpp, 0xF0F0, None,       None,       false, Red,    0,   false, false, FillSolid16,           Red},
    {"PatternFill8",               Format8Bpp,  0xF0F0, None,       None,       true,  Pattern,0,   false, false, CopyPattern8,          Pattern},
    {"PatternFill16",              Format16Bpp, 0xF0F0, None,       None,       true,  Pattern,0,   false, false, nullptr,               Pattern},
    {"PatternFill8WithoutBrush",   Format8Bpp,  0xF0F0, None,       None,       false, Pattern,0,   false, false, nullptr,               Pattern},
    {"Invert8",                    Format8Bpp,  0x5555, None,       None,       false, Pattern,0,   false, false, InvertDest8,           Pattern},
    {"Invert16",                   Format16Bpp, 0x5555, None,       None,       false, Pattern,0,   false, false, InvertDest16,          Pattern},
    {"XorSolid8",                  Format8Bpp,  0x5A5A, None,       None,       false, 0x0F,   0,   false, false, XorSolid8,             0x0F},
    {"XorSolid16",                 Format16Bpp, 0x5A5A, None,       None,       false, Red,    0,   false, false, nullptr,               Red},
    {"XorPattern8",                Format8Bpp,  0x5A5A, None,       None,       true,  Pattern,0,   false, false, XorPattern8,           Pattern},
    {"XorPattern16",               Format16Bpp, 0x5A5A, None,       None,       true,  Pattern,0,   false, false, nullptr,               Pattern},
    {"Copy8",                      Format8Bpp,  0xCCCC, Format8Bpp, None,       false, Pattern,0,   false, false, CopySource8,           Pattern},
    {"Copy16",                     Format16Bpp, 0xCCCC, Format16Bpp,None,       false, Pattern,0,   false, false, CopySource16,          Pattern},
    {"Copy8WithTable",             Format8Bpp,  0xCCCC, Format8Bpp, None,       false, Pattern,0,   true,  false, nullptr,               Pattern},
    {"Copy8WithFunction",          Format8Bpp,  0xCCCC, Format8Bpp, None,       false, Pattern,0,   false, true,  nullptr,               Pattern},
    {"Copy16WithTable",            Format16Bpp, 0xCCCC, Format16Bpp,None,       false, Pattern,0,   true,  false, nullptr,               Pattern},
    {"Copy8From16",                Format8Bpp,  0xCCCC, Format16Bpp,None,       false, Pattern,0,   false, false, nullptr,               Pattern},
    {"Copy16From8",                Format16Bpp, 0xCCCC, Format8Bpp, None,       false, Pattern,0,   false, false, nullptr,               Pattern},
    {"Copy16From16Alt",            Format16Bpp, 0xCCCC, Format16BppAlt,None,    false, Pattern,0,   false, false, nullptr,               Pattern},
    {"Copy16From2",                Format16Bpp, 0xCCCC, Format2Bpp, None,       false, Pattern,0,   false, false, nullptr,               Pattern},
    {"Expand4To8",                 Format8Bpp,  0xCCCC, Format4Bpp, None,       false, Pattern,0,   false, false, Expand4To8,            Pattern},
    {"Expand4To8WithTable",        Format8Bpp,  0xCCCC, Format4Bpp, None,       false, Pattern,0,   true,  false, Expand4To8,            Pattern},
    {"Expand4To16",                Format16Bpp, 0xCCCC, Format4Bpp, None,       false, Pattern,0,   false, false, Expand4To16,           Pattern},
    {"Expand4To16WithFunction",    Format16Bpp, 0xCCCC, Format4Bpp, None,       false, Pattern,0,   false, true,  nullptr,               Pattern},
    {"Expand1To8",                 Format8Bpp,  0xCCCC, Format1Bpp, None,       false, Pattern,0,   false, false, Expand1To8,            Pattern},
    {"Expand1To8WithBoth",         Format8Bpp,  0xCCCC, Format1Bpp, None,       false, Pattern,0,   true,  true,  Expand1To8,            Pattern},
    {"Expand1To16",                Format16Bpp, 0xCCCC, Format1Bpp, None,       false, Pattern,0,   false, false, Expand1To16,           Pattern},
    {"Expand1To16WithTable",       Format16Bpp, 0xCCCC, Format1Bpp, None,       false, Pattern,0,   true,  false, nullptr,               Pattern},
    {"Or8",                        Format8Bpp,  0xEEEE, Format8Bpp, None,       false, Pattern,0,   false, false, OrSource8,             Pattern},
    {"Or16",                       Format16Bpp, 0xEEEE, Format16Bpp,None,       false, Pattern,0,   false, false, OrSource16,            Pattern},
    {"Or8From1",                   Format8Bpp,  0xEEEE, Format1Bpp, None,       false, Pattern,0,   false, false, nullptr,               Pattern},
    {"Or8WithTable",               Format8Bpp,  0xEEEE, Format8Bpp, None,       false, Pattern,0,   true,  false, nullptr,               Pattern},
    {"And8",                       Format8Bpp,  0x8888, Format8Bpp, None,       false, Pattern,0,   false, false, AndSource8,            Pattern},
    {"And16",                      Format16Bpp, 0x8888, Format16Bpp,None,       false, Pattern,0,   false, false, AndSource16,           Pattern},
    {"And16From4",                 Format16Bpp, 0x8888, Format4Bpp, None,       false, Pattern,0,   false, false, nullptr,               Pattern},
    {"Xor8",                       Format8Bpp,  0x6666, Format8Bpp, None,       false, Pattern,0,   false, false, XorSource8,            Pattern},
    {"Xor16",                      Format16Bpp, 0x6666, Format16Bpp,None,       false, Pattern,0,   false, false, XorSource16,           Pattern},
    {"Merge8",                     Format8Bpp,  0xB8B8, Format8Bpp, None,       false, 0x33,   0,   false, false, MergeSolidBySource8,   0x33},
    {"Merge16",                    Format16Bpp, 0xB8B8, Format16Bpp,None,       false, Red,    0,   false, false, MergeSolidBySource16,  Red},
    {"Merge16WithPattern",         Format16Bpp, 0xB8B8, Format16Bpp,None,       true,  Pattern,0,   false, false, nullptr,               Pattern},
    {"Merge8From1",                Format8Bpp,  0xB8B8, Format1Bpp, None,       false, 0x33,   0,   false, false, nullptr,               0x33},
    {"MaskedSolid8",               Format8Bpp,  0xAAF0, None,       Format1Bpp, false, 0x42,   0,   false, false, MaskedSolid8,          0x42},
    {"MaskedSolid16",              Format16Bpp, 0xAAF0, None,       Format1Bpp, false, Red,    0,   false, false, MaskedSolid16,         Red},
    {"MaskedPattern16",            Format16Bpp, 0xAAF0, None,       Format1Bpp, true,  Pattern,0,   false, false, nullptr,               Pattern},
    {"MaskedSolid16WithoutMask",   Format16Bpp, 0xAAF0, None,       None,       false, Red,    0,   false, false, nullptr,               Red},
    {"MaskedSolid16With8BitMask",  Format16Bpp, 0xAAF0, None,       Format8Bpp, false, Red,    0,   false, false, nullptr,               Red},
    {"Glyph8",                     Format8Bpp,  0xAAF0, None,       Format4Bpp, false, 0x42,   0,   false, false, InstallGlyphAlpha8,    0x42},
    {"Glyph16",                    Format16Bpp, 0xAAF0, None,       Format4Bpp, false, Red,    0,   false, false, SelectGlyphAlpha16,    Red},
    {"Glyph16WithoutColor",        Format16Bpp, 0xAAF0, None,       Format4Bpp, false, Pattern,0,   false, false, nullptr,               Pattern},
    {"Glyph16WithTable",           Format16Bpp, 0xAAF0, None,       Format4Bpp, false, Red,    0,   true,  false, nullptr,               Red},
    {"Glyph8WithFunction",         Format8Bpp,  0xAAF0, None,       Format4Bpp, false, 0x42,   0,   false, true,  nullptr,               0x42},
    // The gate: flags, translations and formats that no row takes.
    {"TransparentCopy8",           Format8Bpp,  0xCCCC, Format8Bpp, None,       false, 5,      BltTransparent, false, false, nullptr, 5},
    {"TransparentClear16",         Format16Bpp, 0x0000, None,       None,       false, 0x1234, BltTransparent, false, false, nullptr, 0x1234},
    {"StretchedCopy16",            Format16Bpp, 0xCCCC, Format16Bpp,None,       false, Pattern,BltStretch,     false, false, nullptr, Pattern},
    {"StretchedOnes8",             Format8Bpp,  0xFFFF, None,       None,       false, 0x1234, BltStretch,     false, false, nullptr, 0x1234},
    {"StretchedExpand1To8",        Format8Bpp,  0xCCCC, Format1Bpp, None,       false, Pattern,BltStretch,     false, false, nullptr, Pattern},
    {"OtherFlagsCarried16",        Format16Bpp, 0xF0F0, None,       None,       false, Red,    0x100,          false, false, FillSolid16, Red},
    {"Clear16WithTable",           Format16Bpp, 0x0000, None,       None,       false, 0x1234, 0,   true,  false, nullptr,               0x1234},
    {"Ones16WithFunction",         Format16Bpp, 0xFFFF, None,       None,       false, 0x1234, 0,   false, true,  nullptr,               0x1234},
    {"Clear8WithTable",            Format8Bpp,  0x0000, None,       None,       false, 0x1234, 0,   true,  false, nullptr,               0x1234},
    {"Invert8WithFunction",        Format8Bpp,  0x5555, None,       None,       false, Pattern,0,   false, true,  nullptr,               Pattern},
    {"Clear16Alt",                 Format16BppAlt,0x0000,None,      None,       false, 0x1234, 0,   false, false, nullptr,               0x1234},
    {"Clear24",                    Format24Bpp, 0x0000, None,       None,       false, 0x1234, 0,   false, false, nullptr,               0x1234},
    {"Clear32",                    Format32Bpp, 0xFFFF, None,       None,       false, 0x1234, 0,   false, false, nullptr,               0x1234},
    {"Clear4",                     Format4Bpp,  0x0000, None,       None,       false, 0x1234, 0,   false, false, nullptr,               0x1234},
    {"Copy24",                     Format24Bpp, 0xCCCC, Format24Bpp,None,       false, Pattern,0,   false, false, nullptr,               Pattern},
    {"Rop4ComparedWhole",          Format16Bpp, 0x1CCCC,Format16Bpp,None,       false, Pattern,0,   false, false, nullptr,               Pattern},
    {"OtherRop",                   Format16Bpp, 0x3333, Format16Bpp,None,       false, Pattern,0,   false, false, nullptr,               Pattern},
    {"MixedRopWithMask",           Format8Bpp,  0xCCAA, Format8Bpp, Format1Bpp, false, Pattern,0,   false, false, nullptr,               Pattern},
};

class SelectionTable : public ::testing::TestWithParam<SelectionCase> {};

// Both steps run on every row, whatever its destination format. A 16-bit row therefore also shows
// that SelectBlit8 passes it on untouched, and an 8-bit row that SelectBlit16 does not undo what
// SelectBlit8 installed.
TEST_P(SelectionTable, BothStepsInstallTheRowsLoopOrLeaveTheRecord) {
    const SelectionCase& c = GetParam();
    TestBitmap dest(8, 8, c.dest);
    // Left null for absent operands. The record receives plain pointers from surface(), so these
    // owners are declared at test scope and outlive each use of params.
    std::unique_ptr<TestBitmap> source, mask, brush;
    // The test against None has to come before the cast, since -1 stands for no surface and is not
    // a format.
    if (c.source != None) source = std::make_unique<TestBitmap>(8, 8, static_cast<PixelFormat>(c.source));
    if (c.mask != None) mask = std::make_unique<TestBitmap>(8, 8, static_cast<PixelFormat>(c.mask));
    // Created in the destination's format, so a refused brush row such as PatternFill16 cannot be
    // put down to a brush of a different depth.
    if (c.brush) brush = std::make_unique<TestBitmap>(8, 8, c.dest);
    RECTL destRect{0, 0, 8, 8}, sourceRect{0, 0, 8, 8}, maskRect{0, 0, 8, 8};

    BltParams params = EmptyRecord();
    // A known non-null function, so that "left unchanged" can be told apart from "set to null".
    params.blitFunction = Installed;
    params.dest = dest.surface();
    params.source = source ? source->surface() : nullptr;
    params.mask = mask ? mask->surface() : nullptr;
    params.brush = brush ? brush->surface() : nullptr;
    params.destRect = &destRect;
    // The source and mask rectangles are null exactly when their surfaces are, so a record does
    // not describe an area of an operand it lacks.
    params.sourceRect = source ? &sourceRect : nullptr;
    params.maskRect = mask ? &maskRect : nullptr;
    params.fillColor = c.fillColor;
    params.flags = c.flags;
    params.rop4 = c.rop4;
    params.lookupTable = c.lookupTable ? translationTable : nullptr;
    params.convertFunction = c.convertFunction ? Translate : nullptr;
    // Taken after the last field is filled and before the first step runs. Moved further up, it
    // would report the test's own assignments as changes; moved further down, it would hide those
    // of the steps.
    const BltParams before = params;

    // Both steps return 0 whether or not they take the record, so the return value says nothing
    // about selection. That is why the checks below look at the record itself.
    EXPECT_EQ(SelectBlit8(params), 0);
    EXPECT_EQ(SelectBlit16(params), 0);

    // For a refused row the full record must match, which also catches a step that rewrites the
    // fill colour and then declines. StretchedOnes8, for example, has to keep 0x1234 and not end
    // up with 0x00FFFFFF. The return keeps the checks for accepted rows from running with a null
    // expected function.
    if (c.expected == nullptr) {
        EXPECT_TRUE(SameRecord(params, before)) << "the record was changed";
        return;
    }
    EXPECT_EQ(params.blitFunction, c.expected);
    EXPECT_EQ(params.fillColor, c.expectedFillColor);
    // Nothing else changes.
    BltParams rest = params;
    // The two fields that a step may write are put back in a copy, so that one comparison covers
    // the remaining fields. A field added to BltParams needs no new line here, provided SameRecord
    // compares it.
    rest.blitFunction = before.blitFunction;
    rest.fillColor = before.fillColor;
    EXPECT_TRUE(SameRecord(rest, before)) << "fields other than blitFunction and fillColor changed";
}

// The row's name becomes part of the test name. GoogleTest accepts only letters, digits and
// underscores there and requires the names to be unique, so a new row needs a name that no other
// row has.
INSTANTIATE_TEST_SUITE_P(Cases, SelectionTable, ::testing::ValuesIn(selectionCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Each step acts on its own destination format only: the other one leaves
// a record that the first has not taken.
TEST(SelectionSteps, EachStepActsOnItsOwnFormatOnly) {
    // Each format gets two equal records. One goes to the step for the other format and must keep
    // Installed; the second goes to the matching step and must be taken, which proves that the
    // record was eligible in the first place.
    for (const PixelFormat format : {Format8Bpp, Format16Bpp}) {
        TestBitmap dest(8, 8, format);
        RECTL destRect{0, 0, 8, 8};
        BltParams params = EmptyRecord();
        params.blitFunction = Installed;
        params.dest = dest.surface();
        params.destRect = &destRect;
        // Inverting the destination needs no source, mask, brush or colour, so the fields not set
        // here can stay as EmptyRecord made them, and both formats have a loop for it.
        params.rop4 = 0x5555;
        // Copied before either step has run, so the second step starts from the original record
        // and not from what the first one left.
        BltParams other = params;
        if (format == Format8Bpp) {
            SelectBlit16(params);
            EXPECT_EQ(params.blitFunction, Installed);
            SelectBlit8(other);
            EXPECT_EQ(other.blitFunction, InvertDest8);
        } else {
            SelectBlit8(params);
            EXPECT_EQ(params.blitFunction, Installed);
            SelectBlit16(other);
            EXPECT_EQ(other.blitFunction, InvertDest16);
        }
    }
}

// A row for SelectGlyphBlitByDepth. It has no fields for flags, colour or translations, because
// the test gives those the same values in each row.
struct GlyphDepthCase {
    const char* name;
    PixelFormat dest;
    ULONG rop4;
    int32_t mask;
    BlitFunction expected;  // null: unchanged
};

void PrintTo(const GlyphDepthCase& c, std::ostream* os) { *os << c.name; }

// This step accepts more than the table above: 16BppAlt, 24 and 32 bits have a glyph blit here,
// and both 16-bit formats share one. It also reads rop4 differently. 0x7AAF0 is accepted because
// only its low 16 bits, 0xAAF0, count, whereas 0x1CCCC is refused by the other steps. 0xAACC is
// refused because its low byte differs. Destinations of 1, 2 and 4 bits keep the function they
// had.
const GlyphDepthCase glyphDepthCases[] = {
    {"Dest8", Format8Bpp, 0xAAF0, Format4Bpp, GlyphAlpha8},
    {"Dest16", Format16Bpp, 0xAAF0, Format4Bpp, GlyphAlphaGamma16},
    {"Dest16Alt", Format16BppAlt, 0xAAF0, Format4Bpp, GlyphAlphaGamma16},
    {"Dest24", Format24Bpp, 0xAAF0, Format4Bpp, GlyphAlphaGamma24},
    {"Dest32", Format32Bpp, 0xAAF0, Format4Bpp, GlyphAlphaGamma32},
    {"HighRopBitsIgnored", Format16Bpp, 0x7AAF0, Format4Bpp, GlyphAlphaGamma16},
    {"Dest1", Format1Bpp, 0xAAF0, Format4Bpp, nullptr},
    {"Dest4", Format4Bpp, 0xAAF0, Format4Bpp, nullptr},
    {"Dest2", Format2Bpp, 0xAAF0, Format4Bpp, nullptr},
    {"MaskOf1Bit", Format16Bpp, 0xAAF0, Format1Bpp, nullptr},
    {"NoMask", Format16Bpp, 0xAAF0, None, nullptr},
    {"OtherRop", Format16Bpp, 0xAACC, Format4Bpp, nullptr},
};

class GlyphByDepth : public ::testing::TestWithParam<GlyphDepthCase> {};

// The depth step looks at rop4, the mask and the destination's depth only:
// flags, colour and translations do not matter.
TEST_P(GlyphByDepth, InstallsTheDepthsGlyphBlit) {
    const GlyphDepthCase& c = GetParam();
    TestBitmap dest(8, 8, c.dest);
    std::unique_ptr<TestBitmap> mask;
    if (c.mask != None) mask = std::make_unique<TestBitmap>(8, 8, static_cast<PixelFormat>(c.mask));
    RECTL destRect{0, 0, 8, 8}, maskRect{0, 0, 8, 8};
    BltParams params = EmptyRecord();
    params.blitFunction = Installed;
    params.dest = dest.surface();
    params.mask = mask ? mask->surface() : nullptr;
    params.destRect = &destRect;
    // Set even when the row has no mask. In the NoMask row the null mask pointer alone must make
    // the step decline, not a missing rectangle.
    params.maskRect = &maskRect;
    params.rop4 = c.rop4;
    // Either of these flags, or either of the translations below, is enough to make SelectBlit8
    // and SelectBlit16 refuse a record. They are set in each row here to show that the depth step
    // installs its function regardless.
    params.flags = BltTransparent | BltStretch;
    params.lookupTable = translationTable;
    params.convertFunction = Translate;
    const BltParams before = params;

    EXPECT_EQ(SelectGlyphBlitByDepth(params), 0);

    // Only blitFunction is put back. Unlike in the table test, the fill colour has to survive as
    // well, because this step does not write it.
    BltParams rest = params;
    rest.blitFunction = before.blitFunction;
    EXPECT_TRUE(SameRecord(rest, before));
    // A null in the row stands for "unchanged", which means the marker that was put in above and
    // not a null function in the record.
    EXPECT_EQ(params.blitFunction, c.expected ? c.expected : Installed);
}

INSTANTIATE_TEST_SUITE_P(Cases, GlyphByDepth, ::testing::ValuesIn(glyphDepthCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
