// Copies, fills and raster operations through DrvBitBlt between every pair of
// drawable surface kinds (bitmaps of 1, 2, 4, 8, 16, 24 and 32 bits per pixel,
// top-down and bottom-up, and the screen), at positions that start and end
// inside bytes, with colour translations where the formats differ, solid and
// pattern brushes, 1-bit masks and clips. Every result is the whole
// destination compared with the reference model: nothing outside the
// rectangle, the clip, the guard bands or the row padding may change.
#include <gtest/gtest.h>

#include "tests/ddi/blit_reference.h"
#include "tests/ddi/blit_surfaces.h"

namespace {

using namespace blittest;

// None passes a null brush to the driver, so it belongs only with codes whose result does not
// depend on the pattern.
enum class BrushUse { None, Solid, Pattern };
// None passes a null clip. Rect and Complex are built relative to the destination corner inside
// the test.
enum class ClipUse { None, Rect, Complex };

struct RopCase {
    const char* name;
    // The low byte applies where the mask is 1 and the high byte where it is 0. In each byte, bit
    // P*4 + S*2 + D holds the result for those pattern, source and destination bits. 0xE2 has bits
    // 1, 5, 6 and 7 set, so it gives P where S is 1 and D where S is 0.
    ROP4 rop4;
    BrushUse brush;
    bool mask;
    ClipUse clip;
};

// Rows without a mask repeat one byte in both halves; rows with a mask have two different halves.
// In 0xAAF0, set mask bits paint the pattern (F0) and clear ones keep the destination (AA).
constexpr RopCase ropCases[] = {
    {"Copy", 0xCCCC, BrushUse::None, false, ClipUse::None},
    {"CopyRectClip", 0xCCCC, BrushUse::None, false, ClipUse::Rect},
    {"CopyComplexClip", 0xCCCC, BrushUse::None, false, ClipUse::Complex},
    {"XorSource", 0x6666, BrushUse::None, false, ClipUse::None},
    {"AndSource", 0x8888, BrushUse::None, false, ClipUse::None},
    {"OrSource", 0xEEEE, BrushUse::None, false, ClipUse::Complex},
    {"NotSource", 0x3333, BrushUse::None, false, ClipUse::None},
    {"SourceAndNotDest", 0x4444, BrushUse::None, false, ClipUse::None},
    {"NotSourceOrDest", 0x1111, BrushUse::None, false, ClipUse::None},
    {"DestAndNotSource", 0x2222, BrushUse::None, false, ClipUse::None},
    {"NotSourceOrDestKept", 0xBBBB, BrushUse::None, false, ClipUse::None},
    {"Invert", 0x5555, BrushUse::None, false, ClipUse::Rect},
    {"Zeros", 0x0000, BrushUse::None, false, ClipUse::None},
    {"Ones", 0xFFFF, BrushUse::None, false, ClipUse::Complex},
    {"Keep", 0xAAAA, BrushUse::None, false, ClipUse::None},
    {"SolidFill", 0xF0F0, BrushUse::Solid, false, ClipUse::None},
    {"PatternFill", 0xF0F0, BrushUse::Pattern, false, ClipUse::Complex},
    {"SolidXor", 0x5A5A, BrushUse::Solid, false, ClipUse::None},
    {"PatternXor", 0x5A5A, BrushUse::Pattern, false, ClipUse::Rect},
    {"MergeSolid", 0xB8B8, BrushUse::Solid, false, ClipUse::None},
    {"MergePattern", 0xB8B8, BrushUse::Pattern, false, ClipUse::None},
    {"SourceAndPattern", 0xC0C0, BrushUse::Pattern, false, ClipUse::None},
    {"SelectBySource", 0xE2E2, BrushUse::Pattern, false, ClipUse::None},
    {"SelectByPattern", 0xACAC, BrushUse::Solid, false, ClipUse::None},
    {"PatternOrNotSourceOrDest", 0xFBFB, BrushUse::Pattern, false, ClipUse::None},
    {"BitwiseA", 0x9696, BrushUse::Pattern, false, ClipUse::None},
    {"BitwiseB", 0x1B1B, BrushUse::Pattern, false, ClipUse::Complex},
    {"MaskedSolid", 0xAAF0, BrushUse::Solid, true, ClipUse::None},
    {"MaskedCopyWhereClear", 0xCCAA, BrushUse::None, true, ClipUse::None},
    {"MaskedCopyWhereSet", 0xAACC, BrushUse::None, true, ClipUse::Complex},
    {"MaskedCopyOrInvert", 0x55CC, BrushUse::None, true, ClipUse::None},
    {"MaskedPatternOrSource", 0xCCF0, BrushUse::Pattern, true, ClipUse::Rect},
    {"MaskedBitwise", 0x1B96, BrushUse::Pattern, true, ClipUse::None},
};

struct Pair {
    Kind dest;
    Kind source;
    // Applies to the mask and the pattern as well as to both surfaces.
    bool bottomUp;
};

// Test names must be unique and alphanumeric for GoogleTest, so the suffix is what separates the
// two orientations of a pair.
std::string PairName(const Pair& p) {
    return std::string(p.dest.name) + "From" + p.source.name + (p.bottomUp ? "BottomUp" : "");
}
std::ostream& operator<<(std::ostream& out, const Pair& p) { return out << PairName(p); }

std::vector<Pair> AllPairs() {
    std::vector<Pair> pairs;
    for (const Kind& d : allKinds) {
        for (const Kind& s : allKinds) {
            pairs.push_back(Pair{d, s, false});
            // Row order is a property of bitmaps, so screen to screen is listed once, while a pair
            // with one bitmap gets both orders.
            if (!(d.screen && s.screen)) pairs.push_back(Pair{d, s, true});
        }
    }
    return pairs;
}

class FormatPair : public BlitTest, public ::testing::WithParamInterface<Pair> {};

// Rectangles: 13 x 9 at an odd column of a bitmap 37 pixels wide (rows end
// inside a word), or in the middle of the screen; the source and mask start
// at other odd offsets.
TEST_P(FormatPair, EveryRopMatchesTheModel) {
    const Pair& pair = GetParam();
    // The seed depends only on the pair, so a failing pair repeats with the same data. Adding or
    // moving a random draw changes all the data after it.
    std::mt19937 random(static_cast<uint32_t>(pair.dest.code * 131 + pair.source.code * 17 + pair.dest.screen * 7 +
                                              pair.source.screen * 3 + pair.bottomUp));
    Surface dest(display, pair.dest, 37, 17, pair.bottomUp);
    Surface source(display, pair.source, 41, 19, pair.bottomUp);
    // Both Surface objects then stand for the same pixels, which changes how the source is
    // prepared, modelled and checked below.
    const bool sameSurface = pair.dest.screen && pair.source.screen;

    RECTL destRect = pair.dest.screen ? RECTL{101, 57, 114, 66} : RECTL{3, 2, 16, 11};
    // The 13 x 9 area stays inside a bitmap source (columns 5 to 17 of 41, rows 3 to 11 of 19). On
    // the screen it starts at column 203, clear of the destination's columns 101 to 113, so the
    // copy does not overlap itself.
    POINTL sourcePoint = pair.source.screen ? POINTL{203, 131} : POINTL{5, 3};
    POINTL maskPoint{6, 1};
    // The negative row makes tiling start above the surface: destination pixel (3, 2) takes
    // pattern column (3 - 2) mod 6 = 1 and row (2 + 3) mod 5 = 0.
    POINTL brushOrigin{2, -3};
    const LONG l = destRect.left;
    const LONG t = destRect.top;

    kdxhost::Bitmap mask(33, 15, BMF_1BPP, pair.bottomUp);
    for (int32_t y = 0; y < mask.Height(); ++y)
        for (int32_t x = 0; x < mask.Width(); ++x) mask.Set(x, y, random() & 1);
    const blitref::Image maskImage = blitref::Snapshot(mask.Pixels());

    // The pattern has the source's format and goes through the same
    // translation when it is realized for the destination.
    const ULONG patternCode = pair.source.screen ? BMF_16BPP : pair.source.code;
    kdxhost::Bitmap pattern(6, 5, patternCode, pair.bottomUp);
    for (int32_t y = 0; y < pattern.Height(); ++y)
        for (int32_t x = 0; x < pattern.Width(); ++x) pattern.Set(x, y, static_cast<uint32_t>(random()));
    const blitref::Image patternImage = blitref::Snapshot(pattern.Pixels());

    source.Randomize(random);
    const blitref::Image sourceImage = source.Snapshot();
    // Taken from inside the copied area, so at least one source pixel has the background colour.
    // The source must therefore be filled before the translation is chosen.
    const uint32_t background = sourceImage.Get(sourcePoint.x + 1, sourcePoint.y);
    TranslationChoice translation = TranslationFor(source.Bpp(), dest.Bpp(), random, background);
    // The brush is given a raw pointer to the record that translation owns, so translation is
    // declared first and outlives it.
    kdxhost::Brush patternBrush(pattern, translation.record.get());

    for (const RopCase& c : ropCases) {
        SCOPED_TRACE(std::string(c.name) + ", translation " + translation.name);
        dest.Randomize(random);
        if (sameSurface) source.Load(sourceImage);  // the screen again, with the source area as before
        blitref::Image expected = dest.Snapshot();
        // A copy, because Apply changes expected in place while the model still reads source
        // pixels through a pointer.
        const blitref::Image sourceBefore = sameSurface ? expected : sourceImage;

        // Clearing the top bit keeps the colour from being 0xFFFFFFFF, which marks a brush as not
        // solid in the DDI.
        uint32_t solid = static_cast<uint32_t>(random()) & 0x7FFFFFFF;
        kdxhost::Brush solidBrush(solid);
        kdxhost::Brush* brush = c.brush == BrushUse::Solid     ? &solidBrush
                                : c.brush == BrushUse::Pattern ? &patternBrush
                                                               : nullptr;

        std::unique_ptr<kdxhost::ClipRegion> clip;
        std::vector<RECTL> clipRects;
        if (c.clip == ClipUse::Rect) {
            // For the bitmap destination this is (5, 1) to (12, 8), which leaves 7 x 6 of the 13 x
            // 9 pixels to draw.
            clipRects = {RECTL{l + 2, t - 1, l + 9, t + 6}};
            clip = std::make_unique<kdxhost::ClipRegion>(clipRects[0]);
        } else if (c.clip == ClipUse::Complex) {
            // The first three overhang the destination's left, right and bottom edges, with gaps
            // between them; the fourth misses it entirely and must draw nothing.
            clipRects = {RECTL{l - 1, t, l + 4, t + 3}, RECTL{l + 6, t, l + 20, t + 3}, RECTL{l, t + 5, l + 11, t + 20},
                         RECTL{l + 40, t + 40, l + 50, t + 50}};
            clip = std::make_unique<kdxhost::ClipRegion>(clipRects);
        }

        blitref::BlitModel model;
        model.dest = destRect;
        model.rop4 = c.rop4;
        model.source = &sourceBefore;
        model.sourcePoint = sourcePoint;
        if (!sameSurface) model.translate = translation.model;
        if (c.mask) model.mask = &maskImage;
        model.maskPoint = maskPoint;
        if (c.brush == BrushUse::Solid) model.pattern.colour = solid;
        if (c.brush == BrushUse::Pattern) {
            model.pattern.solid = false;
            model.pattern.pixels = blitref::RealizedPattern(patternImage, translation.model);
            model.pattern.origin = brushOrigin;
        }
        model.clip = clipRects;
        // Without a clip the list is empty, and this flag tells the model that the empty list is
        // not a limit.
        model.clipped = c.clip != ClipUse::None;
        blitref::Apply(expected, model);

        // Fresh copies for each call, so nothing written through these pointers can reach the next
        // case.
        RECTL rect = destRect;
        POINTL from = sourcePoint;
        POINTL at = maskPoint;
        POINTL origin = brushOrigin;
        // The source and the mask point are passed even to operations that do not use them, and
        // these must succeed all the same.
        EXPECT_TRUE(display.DrvBitBlt(dest.Ref(), source.Ref(), c.mask ? kdxhost::SurfaceRef(&mask) : nullptr,
                                      clip.get(), translation.record.get(), &rect, &from, &at, brush, &origin, c.rop4));
        EXPECT_TRUE(Matches(expected, dest, c.name));
        // On a shared screen the source changes with the destination, and the whole-surface
        // comparison above already covers it.
        if (!sameSurface) {
            EXPECT_TRUE(Matches(sourceImage, source, std::string(c.name) + ".source"));
        }
        EXPECT_EQ(blitref::Snapshot(mask.Pixels()).values, maskImage.values);
        EXPECT_TRUE(mask.GuardsIntact() && pattern.GuardsIntact());
    }
}

INSTANTIATE_TEST_SUITE_P(AllKinds, FormatPair, ::testing::ValuesIn(AllPairs()),
                         [](const auto& info) { return PairName(info.param); });

}  // namespace
