// The table of inner loops: which loop a request gets, row by row, and that
// a request failing any one condition of a specialised row falls through to
// the next row that fits.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "fast_blit_fixtures.h"
#include "raster/blit_walk.h"
#include "raster/gamma_blend_table.h"
#include "raster/inner_loops.h"
#include "raster/line_params.h"

namespace {

// A 16-bit scene of screen-like surfaces: a destination, a source of its own
// and an 8 x 8 brush, and a record that starts as ROP3 0xB8 from the source
// through the brush.
struct BlitScene {
    TestBitmap dest{64, 16, Format16Bpp};
    TestBitmap source{64, 16, Format16Bpp};
    TestBitmap brush{8, 8, Format16Bpp};
    TestBitmap mask{64, 16, Format1Bpp};
    // Both rectangles are 48 x 8, so the scene starts without stretching, and a case that wants
    // another size or a mirrored one changes only the rectangles.
    RECTL destRect{2, 1, 50, 9};
    RECTL sourceRect{3, 2, 51, 10};
    RECTL clip{0, 0, 64, 16};
    BltParams record = EmptyRecord();

    // The record points at this scene's own bitmaps and rectangles, so a case edits the scene in
    // place by reference. A copied scene would still point into the one it was copied from.
    BlitScene() {
        record.dest = dest.surface();
        record.source = source.surface();
        record.brush = brush.surface();
        record.destRect = &destRect;
        record.sourceRect = &sourceRect;
        // Both bytes hold the same ROP3, so the result does not depend on a mask.
        record.rop4 = 0xB8B8;
    }

    // Prepares the walk as a blit would and asks the table for a loop, without running it. Gives
    // "none" when there is nothing to walk. The request points at the local walk, so the name is
    // copied into a string before the walk goes.
    std::string Chosen() {
        BlitWalk walk;
        HRESULT status = S_OK;
        if (!PrepareBlitWalk(nullptr, record, walk, status)) return "none";
        LoopRequest request{LoopKind::Blit};
        request.blit = &record;
        request.walk = &walk;
        return ChooseInnerLoop(request).name;
    }
};

struct BlitCase {
    const char* name;
    std::function<void(BlitScene&)> change;
    const char* loop;
};

TEST(InnerLoopTable, BlitsGetTheFirstRowThatFits) {
    // Turns the scene into a plain source copy of 30 x 7 pixels onto 60 x 14, twice the size each
    // way. The stretch cases build on it and then break one condition each.
    const auto stretch = [](BlitScene& s) {
        s.record.rop4 = 0xCCCC;
        s.record.brush = nullptr;
        s.record.flags = BltStretch;
        s.destRect = {0, 0, 60, 14};
        s.sourceRect = {0, 0, 30, 7};
    };
    const BlitCase cases[] = {
        {"Rop3WithPatternAndSource", [](BlitScene&) {}, "rop3 words"},
        {"EightBitDestination", [](BlitScene& s) {
             s.dest = TestBitmap(64, 16, Format8Bpp);
             s.source = TestBitmap(64, 16, Format8Bpp);
             s.brush = TestBitmap(8, 8, Format8Bpp);
             // The bitmaps were replaced, so the record has to take their surfaces again.
             s.record.dest = s.dest.surface();
             s.record.source = s.source.surface();
             s.record.brush = s.brush.surface();
         }, "rop3 words"},
        {"ThirtyTwoBitDestination", [](BlitScene& s) {
             s.dest = TestBitmap(64, 16, Format32Bpp);
             s.record.dest = s.dest.surface();
             s.record.source = nullptr;
             s.record.brush = nullptr;
             // 0x5A combines the pattern with the destination and reads no source, which is why
             // the source can be left out.
             s.record.rop4 = 0x5A5A;
         }, "pixel walk"},
        {"Masked", [](BlitScene& s) {
             s.record.mask = s.mask.surface();
             s.record.maskRect = &s.sourceRect;
             // The two ROP3 bytes now differ: 0xB8 on one side of the mask and 0xAA, which leaves
             // the destination alone, on the other. The mask therefore decides each pixel.
             s.record.rop4 = 0xAAB8;
         }, "pixel walk"},
        {"ColourKey", [](BlitScene& s) { s.record.flags = BltTransparent; }, "pixel walk"},
        {"Translated", [](BlitScene& s) {
             // One entry for each 16-bit value. It is static because the record keeps the pointer
             // after the lambda returns, and because 256 KB is much for a stack.
             static ULONG table[65536];
             s.record.lookupTable = table;
         }, "pixel walk"},
        {"SourceOfAnotherFormat", [](BlitScene& s) {
             s.source = TestBitmap(64, 16, Format8Bpp);
             s.record.source = s.source.surface();
         }, "pixel walk"},
        {"Mirrored", [](BlitScene& s) { std::swap(s.destRect.left, s.destRect.right); }, "pixel walk"},
        {"SourceBeyondItsRow", [](BlitScene& s) { s.sourceRect = {20, 2, 68, 10}; }, "pixel walk"},
        {"SourceRowIsTheDestinationRow", [](BlitScene& s) {
             s.record.source = s.dest.surface();
             // Source and destination share row 1 and overlap in it: columns 4 to 51 are read
             // while columns 2 to 49 are written.
             s.sourceRect = {4, 1, 52, 9};
         }, "pixel walk"},
        {"SourceRowsAboveTheDestinationRows", [](BlitScene& s) {
             s.record.source = s.dest.surface();
             s.sourceRect = {4, 0, 52, 8};
             // Rows 0 to 7 are copied onto rows 1 to 8, so the walk must go bottom up: row 7 is
             // read into row 8 before row 6 overwrites it. No row is its own source, so the word
             // loop still fits.
             s.record.topToBottom = 0;
         }, "rop3 words"},
        {"StretchedCopy", stretch, "stretched copy"},
        {"StretchedCopyClipped", [&](BlitScene& s) {
             stretch(s);
             s.record.clipRect = &s.clip;
             s.clip = {5, 3, 40, 9};
         }, "stretched copy"},
        {"StretchedCopyWithColourKey", [&](BlitScene& s) {
             stretch(s);
             // Added with |= so that the stretch flag set just before stays.
             s.record.flags |= BltTransparent;
         }, "pixel walk"},
        {"StretchedRop3", [&](BlitScene& s) {
             stretch(s);
             // 0x66 xors the source with the destination, so it is not a plain copy.
             s.record.rop4 = 0x6666;
         }, "pixel walk"},
        {"StretchedCopyOntoItself", [&](BlitScene& s) {
             stretch(s);
             s.record.source = s.dest.surface();
         }, "pixel walk"},
    };
    for (const BlitCase& c : cases) {
        // A fresh scene for each case keeps one case's changes out of the next.
        BlitScene scene;
        c.change(scene);
        EXPECT_EQ(scene.Chosen(), c.loop) << c.name;
    }
}

struct LineCase {
    const char* name;
    PixelFormat format;
    // Two ROP2 codes, one per byte: 0x0D copies the pen, 0x07 xors it and 0x0B leaves the
    // destination. Codes run from 1 to 16, so the 0x11 of the invalid case is none of them.
    uint16_t mix;
    uint32_t styleMask;
    int32_t padding;  // bytes added to every row
    int32_t minorDelta;
    // Has to lie in [-majorDelta, 0) for a sloping line, here -10 to -1, so -5 fits and 2 does
    // not. With a minorDelta of 0 it does not matter, as the horizontal case with 7 shows.
    int32_t errorTerm;
    const char* loop;
};

TEST(InnerLoopTable, LinesGetTheFirstRowThatFits) {
    const LineCase cases[] = {
        {"CopyPen16", Format16Bpp, 0x0D0D, 0, 0, 3, -5, "solid line"},
        {"XorPen32", Format32Bpp, 0x0707, 0, 0, 3, -5, "solid line"},
        {"Horizontal8", Format8Bpp, 0x0D0D, 0, 0, 0, 7, "solid line"},
        {"BackgroundOfEveryPixel", Format16Bpp, 0x0B0D, 0xFFFFFFFF, 0, 3, -5, "solid line"},
        {"Styled", Format16Bpp, 0x0B0D, 0xAAAAAAAA, 0, 3, -5, "word-cached line"},
        {"InvalidOperation", Format16Bpp, 0x1111, 0, 0, 3, -5, "word-cached line"},
        {"PixelsAtOddAddresses", Format16Bpp, 0x0D0D, 0, 1, 3, -5, "word-cached line"},
        {"ErrorTermOutOfRange", Format16Bpp, 0x0D0D, 0, 0, 3, 2, "word-cached line"},
        {"FourBit", Format4Bpp, 0x0D0D, 0, 0, 3, -5, "word-cached line"},
        {"ThreeByte", Format24Bpp, 0x0D0D, 0, 0, 3, -5, "three-byte line"},
    };
    for (const LineCase& c : cases) {
        // One byte of padding makes the stride of 16-bit rows odd, so in every other row the
        // pixels start at odd addresses.
        TestBitmap dest(40, 20, c.format, c.padding);
        LineParams line{};
        line.dest = dest.surface();
        line.mix = c.mix;
        line.styleMask = c.styleMask;
        line.pixelCount = 10;
        line.majorDelta = 10;
        line.minorDelta = c.minorDelta;
        line.errorTerm = c.errorTerm;
        LoopRequest request{LoopKind::Line};
        request.line = &line;
        request.bitsPerPixel = BitsPerPixel(c.format);
        EXPECT_EQ(std::string(ChooseInnerLoop(request).name), c.loop) << c.name;
    }
}

TEST(InnerLoopTable, GlyphsUseTheTableOnlyAlongRowsWithATable) {
    // Left zeroed, since the cases turn only on whether a table is given and on byAddress.
    GammaBlendLookup lookup{};
    struct GlyphCase {
        const char* name;
        bool byAddress;
        const GammaBlendLookup* lookup;
        const char* loop;
    };
    const GlyphCase cases[] = {
        {"RowsAndTable", false, &lookup, "table blend"},
        {"RowsWithoutTable", false, nullptr, "pixel blend"},
        {"ByAddress", true, nullptr, "pixel blend"},
        {"ByAddressWithTable", true, &lookup, "pixel blend"},
    };
    for (const GlyphCase& c : cases) {
        LoopRequest request{LoopKind::Glyph16};
        request.byAddress = c.byAddress;
        request.lookup = c.lookup;
        EXPECT_EQ(std::string(ChooseInnerLoop(request).name), c.loop) << c.name;
    }
}

}  // namespace
