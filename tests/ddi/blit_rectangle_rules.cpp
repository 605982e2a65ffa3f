// What the rectangles of a block transfer decide, whatever flags the caller
// passes: a mask placed by a source rectangle of another size is stretched
// like a source, an inverted destination that stretches nothing is the
// normalised one, DrvBitBlt never mirrors, a stretch from an empty or
// inverted source rectangle is refused, rectangles beyond the 32-bit range
// are refused or computed exactly, and a stretch billions of pixels wide
// draws its visible part as quickly as a small one.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "tests/ddi/blit_reference.h"
#include "tests/ddi/blit_surfaces.h"

namespace {

using namespace blittest;

constexpr uint32_t paint = 0x1234;  // the solid colour masked in
constexpr ULONG stretchFlag = 8;     // DrvAnyBlt's flag that announces a stretch

// A 1-bit mask of random bits.
std::unique_ptr<kdxhost::Bitmap> RandomMask(int32_t width, int32_t height, std::mt19937& random) {
    auto mask = std::make_unique<kdxhost::Bitmap>(width, height, BMF_1BPP);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) mask->Set(x, y, random() & 1);
    return mask;
}

// The screen after painting `paint` where the mask is set: the mask area
// `from` stretched onto `dest` (mirrored where dest is inverted), within the
// clip rectangles (none: everywhere).
blitref::Image MaskedPaint(const blitref::Image& before, const blitref::Image& mask, const RECTL& from,
                           const RECTL& dest, const std::vector<RECTL>& clip) {
    blitref::Image out = before;
    const bool mirrorX = dest.right < dest.left;
    const bool mirrorY = dest.bottom < dest.top;
    const int32_t dw = mirrorX ? dest.left - dest.right : dest.right - dest.left;
    const int32_t dh = mirrorY ? dest.top - dest.bottom : dest.bottom - dest.top;
    const int32_t sw = from.right - from.left;
    const int32_t sh = from.bottom - from.top;
    for (int32_t j = 0; j < dh; ++j) {
        const int32_t y = mirrorY ? dest.top - 1 - j : dest.top + j;
        for (int32_t i = 0; i < dw; ++i) {
            const int32_t x = mirrorX ? dest.left - 1 - i : dest.left + i;
            if (!out.Contains(x, y)) continue;
            bool inClip = clip.empty();
            for (const RECTL& r : clip) inClip = inClip || blitref::Inside(r, x, y);
            if (!inClip) continue;
            const int32_t mx = from.left + blitref::StretchSource(i, sw, dw);
            const int32_t my = from.top + blitref::StretchSource(j, sh, dh);
            if (mask.Get(mx, my)) out.Set(x, y, paint);
        }
    }
    return out;
}

std::unique_ptr<kdxhost::ClipRegion> ClipOf(const std::vector<RECTL>& rects) {
    if (rects.empty()) return nullptr;
    if (rects.size() == 1) return std::make_unique<kdxhost::ClipRegion>(rects[0]);
    return std::make_unique<kdxhost::ClipRegion>(rects);
}

// A solid colour through a mask that the source rectangle places (rop4
// 0xAAF0 reads no source, and no mask point is given): the mask is stretched
// onto the destination exactly as a source would be, mirrored with an
// inverted destination, clipped like any stretch; with or without the
// caller's stretch flag.
struct MaskStretchCase {
    const char* name;
    RECTL from;  // on a 19 x 24 mask
    RECTL dest;  // on the screen
    std::vector<RECTL> clip;
    ULONG flags;
};
std::ostream& operator<<(std::ostream& out, const MaskStretchCase& c) { return out << c.name; }

class MaskPlacedBySource : public BlitTest, public ::testing::WithParamInterface<MaskStretchCase> {};

TEST_P(MaskPlacedBySource, IsStretchedLikeASource) {
    const MaskStretchCase& c = GetParam();
    std::mt19937 random(41);
    std::unique_ptr<kdxhost::Bitmap> mask = RandomMask(19, 24, random);
    Surface screenSurface(display, screen, 0, 0);
    screenSurface.Randomize(random);
    const blitref::Image expected =
        MaskedPaint(screenSurface.Snapshot(), blitref::Snapshot(mask->Pixels()), c.from, c.dest, c.clip);

    kdxhost::Brush brush(paint);
    std::unique_ptr<kdxhost::ClipRegion> clip = ClipOf(c.clip);
    RECTL d = c.dest;
    RECTL s = c.from;
    ASSERT_TRUE(display.DrvAnyBlt(display.Screen(), nullptr, mask.get(), clip.get(), nullptr, nullptr, &d, &s,
                                  nullptr, &brush, nullptr, 0xAAF0, 0, c.flags));
    EXPECT_TRUE(Matches(expected, screenSurface, "screen"));
    EXPECT_TRUE(mask->GuardsIntact());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MaskPlacedBySource,
    ::testing::Values(
        MaskStretchCase{"Expand", {0, 0, 19, 24}, {0, 0, 100, 92}, {}, 0},
        MaskStretchCase{"ExpandWithTheFlag", {0, 0, 19, 24}, {0, 0, 100, 92}, {}, stretchFlag},
        MaskStretchCase{"ExpandClipped", {0, 0, 19, 24}, {10, 5, 110, 97}, {RECTL{30, 20, 200, 60}}, 0},
        MaskStretchCase{"ExpandComplexClip",
                        {2, 3, 17, 20},
                        {10, 5, 110, 97},
                        {RECTL{0, 0, 40, 30}, RECTL{60, 40, 120, 50}, RECTL{12, 80, 70, 100}},
                        0},
        MaskStretchCase{"Reduce", {0, 0, 19, 24}, {50, 60, 57, 65}, {}, 0},
        MaskStretchCase{"MirroredExpand", {0, 0, 19, 24}, {100, 92, 0, 0}, {RECTL{0, 0, 320, 240}}, 0},
        MaskStretchCase{"MirroredSameSize", {0, 0, 19, 24}, {40, 30, 21, 6}, {}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Operations that stretch nothing (no source read, the mask at a mask point)
// draw an inverted destination as the normalised one, with or without the
// caller's stretch flag, clipped or not: the mask is read from the mask
// point on, never before it.
struct NormalisedCase {
    const char* name;
    RECTL dest;
    std::vector<RECTL> clip;
    ULONG flags;
};
std::ostream& operator<<(std::ostream& out, const NormalisedCase& c) { return out << c.name; }

class InvertedWithoutStretch : public BlitTest, public ::testing::WithParamInterface<NormalisedCase> {};

TEST_P(InvertedWithoutStretch, DrawsTheNormalisedRectangle) {
    const NormalisedCase& c = GetParam();
    std::mt19937 random(43);
    std::unique_ptr<kdxhost::Bitmap> mask = RandomMask(19, 24, random);
    Surface screenSurface(display, screen, 0, 0);
    screenSurface.Randomize(random);
    const RECTL n{std::min(c.dest.left, c.dest.right), std::min(c.dest.top, c.dest.bottom),
                  std::max(c.dest.left, c.dest.right), std::max(c.dest.top, c.dest.bottom)};
    POINTL maskPoint{2, 3};
    const RECTL maskArea{2, 3, 2 + n.right - n.left, 3 + n.bottom - n.top};
    const blitref::Image expected =
        MaskedPaint(screenSurface.Snapshot(), blitref::Snapshot(mask->Pixels()), maskArea, n, c.clip);

    kdxhost::Brush brush(paint);
    std::unique_ptr<kdxhost::ClipRegion> clip = ClipOf(c.clip);
    RECTL d = c.dest;
    ASSERT_TRUE(display.DrvAnyBlt(display.Screen(), nullptr, mask.get(), clip.get(), nullptr, nullptr, &d, nullptr,
                                  &maskPoint, &brush, nullptr, 0xAAF0, 0, c.flags));
    EXPECT_TRUE(Matches(expected, screenSurface, "screen"));
    EXPECT_TRUE(mask->GuardsIntact());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InvertedWithoutStretch,
    ::testing::Values(NormalisedCase{"BothClipped", {17, 21, 0, 0}, {RECTL{0, 0, 320, 240}}, 0},
                      NormalisedCase{"BothClippedWithTheFlag", {17, 21, 0, 0}, {RECTL{0, 0, 320, 240}}, stretchFlag},
                      NormalisedCase{"AcrossComplexClip",
                                     {60, 21, 43, 0},
                                     {RECTL{40, 0, 50, 10}, RECTL{52, 5, 70, 30}},
                                     0},
                      NormalisedCase{"DownUnclipped", {5, 21, 22, 0}, {}, 0},
                      NormalisedCase{"AcrossUnclipped", {22, 1, 5, 22}, {}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// DrvBitBlt does not mirror: an inverted destination copies the source
// rectangle at the source point, of the normalised size, at every depth.
struct BitBltCase {
    const char* name;
    Kind kind;
    bool clipped;
};
std::ostream& operator<<(std::ostream& out, const BitBltCase& c) { return out << c.name; }

class InvertedBitBlt : public BlitTest, public ::testing::WithParamInterface<BitBltCase> {};

TEST_P(InvertedBitBlt, CopiesTheNormalisedRectangle) {
    const BitBltCase& c = GetParam();
    std::mt19937 random(47);
    Surface source(display, c.kind.screen ? bpp16 : c.kind, 10, 6);
    source.Randomize(random);
    Surface dest(display, c.kind, 40, 30);
    dest.Randomize(random);
    const LONG dx = c.kind.screen ? 100 : 0;

    blitref::BlitModel model;
    model.dest = RECTL{dx + 3, 4, dx + 13, 10};
    const blitref::Image sourceImage = source.Snapshot();
    model.source = &sourceImage;
    model.sourcePoint = POINTL{0, 0};
    std::unique_ptr<kdxhost::ClipRegion> clip;
    if (c.clipped) {
        model.clip = {RECTL{dx + 5, 0, dx + 40, 8}};
        model.clipped = true;
        clip = std::make_unique<kdxhost::ClipRegion>(model.clip[0]);
    }
    blitref::Image expected = dest.Snapshot();
    blitref::Apply(expected, model);

    RECTL d{dx + 13, 10, dx + 3, 4};
    POINTL at{0, 0};
    kdxhost::Translation trivial = kdxhost::Translation::Trivial();
    ASSERT_TRUE(display.DrvBitBlt(dest.Ref(), source.Ref(), nullptr, clip.get(), &trivial, &d, &at, nullptr, nullptr,
                                  nullptr, 0xCCCC));
    EXPECT_TRUE(Matches(expected, dest, "dest"));
}

INSTANTIATE_TEST_SUITE_P(Cases, InvertedBitBlt,
                         ::testing::Values(BitBltCase{"Bpp24", bpp24, false}, BitBltCase{"Bpp24Clipped", bpp24, true},
                                           BitBltCase{"Bpp16", bpp16, false}, BitBltCase{"Bpp16Clipped", bpp16, true},
                                           BitBltCase{"Screen", screen, false},
                                           BitBltCase{"ScreenClipped", screen, true},
                                           BitBltCase{"Bpp4Clipped", bpp4, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A stretch needs a source rectangle with pixels: an empty or inverted one
// is refused, and nothing is drawn, whether the source or (without a mask
// point) the mask is what it places.
struct EmptySourceCase {
    const char* name;
    RECTL from;  // on a 4 x 3 bitmap
    RECTL dest;
};
std::ostream& operator<<(std::ostream& out, const EmptySourceCase& c) { return out << c.name; }

class EmptyStretchSource : public BlitTest, public ::testing::WithParamInterface<EmptySourceCase> {};

TEST_P(EmptyStretchSource, IsRefused) {
    const EmptySourceCase& c = GetParam();
    std::mt19937 random(53);
    Surface source(display, bpp16, 4, 3);
    source.Randomize(random);
    std::unique_ptr<kdxhost::Bitmap> mask = RandomMask(4, 3, random);
    Surface dest(display, bpp16, 30, 20);
    dest.Randomize(random);
    const blitref::Image before = dest.Snapshot();
    kdxhost::Brush brush(paint);
    for (ROP4 rop : {ROP4{0xCCCC}, ROP4{0x6666}, ROP4{0xAAF0}, ROP4{0xCCAA}}) {
        SCOPED_TRACE(rop);
        RECTL d = c.dest;
        RECTL s = c.from;
        EXPECT_FALSE(display.DrvAnyBlt(dest.Ref(), source.Ref(), mask.get(), nullptr, nullptr, nullptr, &d, &s,
                                       nullptr, &brush, nullptr, rop, 0, stretchFlag));
        EXPECT_TRUE(Matches(before, dest, "unchanged"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EmptyStretchSource,
    ::testing::Values(EmptySourceCase{"NoColumns", {4, 0, 4, 1}, {0, 0, 10, 5}},
                      EmptySourceCase{"NoRows", {0, 2, 4, 2}, {0, 0, 10, 5}},
                      EmptySourceCase{"NothingOntoNothing", {1, 1, 1, 1}, {3, 3, 3, 8}},
                      EmptySourceCase{"InvertedAcross", {3, 0, 1, 2}, {0, 0, 10, 5}},
                      EmptySourceCase{"InvertedDown", {0, 3, 4, 1}, {0, 0, 10, 5}},
                      EmptySourceCase{"InvertedLikeTheDestination", {4, 3, 0, 0}, {20, 15, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

// DrvBitBlt's source rectangle for a destination wider than 2^31 pixels: its
// far edge is computed exactly, a copy whose source would lie beyond the
// 32-bit range is refused, and one within it copies the source pixels that
// the visible part of the destination corresponds to.
TEST_F(BlitTest, HugeBitBltSourceIsExactOrRefused) {
    std::mt19937 random(59);
    Surface source(display, bpp16, 320, 2);
    source.Randomize(random);
    Surface screenSurface(display, screen, 0, 0);
    screenSurface.Randomize(random);
    const blitref::Image before = screenSurface.Snapshot();
    kdxhost::ClipRegion clip(RECTL{0, 0, 320, 240});

    RECTL d{INT32_MIN, 0, INT32_MAX, 2};
    POINTL origin{0, 0};  // the source would end 2^32 - 1 pixels on
    EXPECT_FALSE(display.DrvBitBlt(display.Screen(), source.Ref(), nullptr, &clip, nullptr, &d, &origin, nullptr,
                                   nullptr, nullptr, 0xCCCC));
    EXPECT_TRUE(Matches(before, screenSurface, "refused"));

    // The source starts 2^31 pixels before screen column 0, like the
    // destination: screen column x shows source column x.
    d = RECTL{INT32_MIN, 0, INT32_MAX, 2};
    POINTL far{INT32_MIN, 0};
    blitref::BlitModel model;
    model.dest = RECTL{0, 0, 320, 2};
    const blitref::Image sourceImage = source.Snapshot();
    model.source = &sourceImage;
    blitref::Image expected = before;
    blitref::Apply(expected, model);
    ASSERT_TRUE(display.DrvBitBlt(display.Screen(), source.Ref(), nullptr, &clip, nullptr, &d, &far, nullptr, nullptr,
                                  nullptr, 0xCCCC));
    EXPECT_TRUE(Matches(expected, screenSurface, "copied"));
}

// A 2 x 2 source stretched onto a destination some four billion pixels wide
// and high, centred near the panel's top-left quarter, seen through 60 clip
// rectangles that tile the panel: the pixels cut off before each rectangle
// are passed over in closed form, so the visible part is drawn at once and
// equals the nearest-neighbour stretch.
TEST_F(BlitTest, VastStretchThroughManyClipRectangles) {
    std::mt19937 random(61);
    std::vector<RECTL> tiles;
    for (LONG y = 0; y < 240; y += 40)
        for (LONG x = 0; x < 320; x += 32) tiles.push_back(RECTL{x, y, x + 32, y + 40});
    ASSERT_EQ(tiles.size(), 60u);
    const RECTL dest{INT32_MIN + 161, INT32_MIN + 121, INT32_MAX, INT32_MAX};
    const int64_t dw = int64_t{dest.right} - dest.left;
    const int64_t dh = int64_t{dest.bottom} - dest.top;
    // Expansion from 2 pixels: destination pixel i shows source pixel
    // floor((2i + 1) 2 / 2dw).
    auto sourceOf = [](int64_t i, int64_t d) { return static_cast<int32_t>((2 * i + 1) * 2 / (2 * d)); };

    struct Case {
        const char* name;
        Kind source;
        ROP4 rop;
    };
    for (const Case& c : {Case{"Copy", bpp16, 0xCCCC}, Case{"Xor", bpp16, 0x6666}, Case{"Bpp8Copy", bpp8, 0xCCCC}}) {
        SCOPED_TRACE(c.name);
        Surface source(display, c.source, 2, 2);
        source.Randomize(random);
        const blitref::Image sourceImage = source.Snapshot();
        Surface screenSurface(display, screen, 0, 0);
        screenSurface.Randomize(random);
        TranslationChoice translation = TranslationFor(source.Bpp(), 16, random, 0);
        blitref::Image expected = screenSurface.Snapshot();
        const blitref::Image before = expected;
        for (int32_t y = 0; y < 240; ++y)
            for (int32_t x = 0; x < 320; ++x) {
                const int32_t sx = sourceOf(x - int64_t{dest.left}, dw);
                const int32_t sy = sourceOf(y - int64_t{dest.top}, dh);
                const uint32_t s = translation.model(sourceImage.Get(sx, sy));
                expected.Set(x, y, blitref::Rop3(c.rop & 0xFF, 0, s, before.Get(x, y)));
            }
        kdxhost::ClipRegion clip(tiles);
        RECTL d = dest;
        RECTL s{0, 0, 2, 2};
        ASSERT_TRUE(display.DrvAnyBlt(display.Screen(), source.Ref(), nullptr, &clip, translation.record.get(),
                                      nullptr, &d, &s, nullptr, nullptr, nullptr, c.rop, 0, 0));
        EXPECT_TRUE(Matches(expected, screenSurface, c.name));
    }
}

}  // namespace
