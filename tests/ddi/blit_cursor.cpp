// Blits and the software pointer: a blit whose rectangles meet the pointer
// takes it off the panel and puts it back over the new pixels (with a fresh
// save-under), copies from the panel never contain it, and blits that do not
// meet it leave it on the panel untouched.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/ddi/blit_reference.h"
#include "tests/ddi/pointer_panel.h"

using namespace pointertest;

namespace {

constexpr LONG pointerLeft = 100;
constexpr LONG pointerTop = 80;
const PointerImage pointer{32, 32};  // covers (100, 80) to (132, 112)

// A pointer pixel that the pointer changes (AND 0, XOR 0: black). The pointer
// writes only the pixels it changes, so only such a pixel shows whether it
// was erased and redrawn.
constexpr LONG markedX = pointerLeft;
constexpr LONG markedY = pointerTop;

blitref::Image PanelImage(const Picture& picture) { return blitref::Image{panelWidth, panelHeight, 16, picture}; }

class BlitPointer : public PointerPanel {
protected:
    void SetUp() override {
        PointerPanel::SetUp();
        ASSERT_EQ(p.AndBit(markedX - pointerLeft, markedY - pointerTop), 0);
        ASSERT_EQ(p.XorBit(markedX - pointerLeft, markedY - pointerTop), 0);
        mask = MaskBitmap(p);
        ASSERT_EQ(SetShape(mask.get(), 0, 0, pointerLeft, pointerTop), SPS_ACCEPT_NOEXCLUDE);
        ASSERT_TRUE(PanelIs(WithPointer(original, p, pointerLeft, pointerTop)));
    }

    // The pointer leaves; the panel must then show exactly `picture`.
    ::testing::AssertionResult PanelUnderPointerIs(const Picture& picture) {
        display.DrvMovePointer(display.Screen(), -1, -1, nullptr);
        return PanelIs(picture);
    }

    Picture Filled(const RECTL& r, uint32_t colour) const {
        Picture picture = original;
        for (LONG y = std::max(r.top, LONG{0}); y < std::min(r.bottom, LONG(panelHeight)); ++y)
            for (LONG x = std::max(r.left, LONG{0}); x < std::min(r.right, LONG(panelWidth)); ++x)
                picture[size_t(y) * panelWidth + x] = colour;
        return picture;
    }

    const PointerImage& p = pointer;
    std::unique_ptr<kdxhost::Bitmap> mask;
};

struct FillCase {
    const char* name;
    RECTL rect;
    bool meets;
};
std::ostream& operator<<(std::ostream& out, const FillCase& c) { return out << c.name; }

class PointerFill : public BlitPointer, public ::testing::WithParamInterface<FillCase> {};

// A sentinel written into the panel at a pointer pixel survives a blit that
// does not meet the pointer (it was neither erased nor redrawn) and is
// replaced by the pointer drawn anew when the blit meets it.
TEST_P(PointerFill, RedrawnOnlyWhenMet) {
    const FillCase& c = GetParam();
    const uint32_t sentinel = display.ScreenPixel(markedX, markedY) ^ 0x5A5A;
    display.ScreenPixels().Set(markedX, markedY, sentinel);
    kdxhost::Brush brush(0x07E0);
    RECTL rect = c.rect;
    ASSERT_TRUE(display.DrvBitBlt(display.Screen(), nullptr, nullptr, nullptr, nullptr, &rect, nullptr, nullptr, &brush,
                                  nullptr, 0xF0F0));
    const Picture filled = Filled(c.rect, 0x07E0);
    Picture onPanel = WithPointer(filled, p, pointerLeft, pointerTop);
    if (!c.meets) onPanel[size_t(markedY) * panelWidth + markedX] = sentinel;
    EXPECT_TRUE(PanelIs(onPanel));
    EXPECT_TRUE(PanelUnderPointerIs(filled));
}

INSTANTIATE_TEST_SUITE_P(Rects, PointerFill,
                         ::testing::Values(FillCase{"Apart", {0, 0, 50, 50}, false},
                                           FillCase{"TouchingRight", {132, 80, 150, 100}, false},
                                           FillCase{"TouchingBelow", {100, 112, 132, 130}, false},
                                           FillCase{"TouchingAbove", {90, 60, 140, 80}, false},
                                           FillCase{"OverlapsCorner", {131, 111, 140, 120}, true},
                                           FillCase{"CoversPart", {90, 95, 120, 100}, true},
                                           FillCase{"Inside", {110, 90, 115, 95}, true},
                                           FillCase{"WholePanel", {0, 0, 320, 240}, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A destination rectangle that meets the pointer takes it off for the whole
// operation, even when the clip rectangles drawn are elsewhere; the pointer
// is back, intact, afterwards.
TEST_F(BlitPointer, ClippedFillAroundThePointer) {
    const std::vector<RECTL> rects = {RECTL{80, 60, 150, 75}, RECTL{80, 75, 95, 130}, RECTL{140, 75, 150, 130}};
    kdxhost::ClipRegion clip(rects);
    kdxhost::Brush brush(0xF800);
    RECTL rect{80, 60, 150, 130};
    ASSERT_TRUE(display.DrvBitBlt(display.Screen(), nullptr, nullptr, &clip, nullptr, &rect, nullptr, nullptr, &brush,
                                  nullptr, 0xF0F0));
    Picture filled = original;
    for (const RECTL& r : rects)
        for (LONG y = r.top; y < r.bottom; ++y)
            for (LONG x = r.left; x < r.right; ++x) filled[size_t(y) * panelWidth + x] = 0xF800;
    EXPECT_TRUE(PanelIs(WithPointer(filled, p, pointerLeft, pointerTop)));
    EXPECT_TRUE(PanelUnderPointerIs(filled));
}

// Copies whose source area holds the pointer carry the panel's own pixels;
// the pointer stays on the panel.
struct CopyCase {
    const char* name;
    bool toBitmap;
    RECTL source;
    RECTL dest;
};
std::ostream& operator<<(std::ostream& out, const CopyCase& c) { return out << c.name; }

class PointerSource : public BlitPointer, public ::testing::WithParamInterface<CopyCase> {};

TEST_P(PointerSource, CopiesWithoutThePointer) {
    const CopyCase& c = GetParam();
    const blitref::Image panel = PanelImage(original);
    kdxhost::Bitmap bitmap(64, 48, BMF_16BPP);
    blitref::StretchModel model;
    model.source = c.source;
    model.dest = c.dest;
    blitref::Image expected = c.toBitmap ? blitref::Snapshot(bitmap.Pixels()) : panel;
    blitref::ApplyStretch(expected, panel, model);

    RECTL d = c.dest;
    RECTL s = c.source;
    const kdxhost::SurfaceRef target =
        c.toBitmap ? kdxhost::SurfaceRef(&bitmap) : kdxhost::SurfaceRef(display.Screen());
    ASSERT_TRUE(display.DrvAnyBlt(target, display.Screen(), nullptr, nullptr, nullptr, nullptr, &d, &s, nullptr,
                                  nullptr, nullptr, 0xCCCC, 0, 0));
    if (c.toBitmap) {
        EXPECT_EQ(kdxhost::ValuesOf(bitmap.Pixels()), expected.values);
        EXPECT_TRUE(PanelIs(WithPointer(original, p, pointerLeft, pointerTop)));
    } else {
        EXPECT_TRUE(PanelIs(WithPointer(expected.values, p, pointerLeft, pointerTop)));
        EXPECT_TRUE(PanelUnderPointerIs(expected.values));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Copies, PointerSource,
    ::testing::Values(CopyCase{"ToBitmap", true, {90, 70, 150, 115}, {2, 1, 62, 46}},
                      CopyCase{"StretchToBitmap", true, {95, 75, 125, 100}, {0, 0, 64, 48}},
                      CopyCase{"ToPanelElsewhere", false, {90, 70, 150, 115}, {200, 150, 260, 195}},
                      CopyCase{"OverlappingOnThePanel", false, {90, 70, 150, 115}, {96, 74, 156, 119}},
                      CopyCase{"StretchOverlappingOnThePanel", false, {95, 75, 125, 100}, {90, 70, 160, 130}}),
    [](const auto& info) { return std::string(info.param.name); });

// A copy from a bitmap onto the pointer: the pointer is drawn over the new
// pixels and, when it leaves, they remain.
TEST_F(BlitPointer, CopyOntoThePointer) {
    std::mt19937 random(3);
    kdxhost::Bitmap bitmap(64, 48, BMF_16BPP);
    for (int32_t y = 0; y < 48; ++y)
        for (int32_t x = 0; x < 64; ++x) bitmap.Set(x, y, random() & 0xFFFF);
    RECTL rect{85, 70, 149, 118};
    POINTL from{0, 0};
    ASSERT_TRUE(display.DrvBitBlt(display.Screen(), &bitmap, nullptr, nullptr, nullptr, &rect, &from, nullptr, nullptr,
                                  nullptr, 0xCCCC));
    Picture expected = original;
    for (LONG y = rect.top; y < rect.bottom; ++y)
        for (LONG x = rect.left; x < rect.right; ++x)
            expected[size_t(y) * panelWidth + x] = bitmap.Get(x - rect.left, y - rect.top);
    EXPECT_TRUE(PanelIs(WithPointer(expected, p, pointerLeft, pointerTop)));
    EXPECT_TRUE(PanelUnderPointerIs(expected));
}

}  // namespace
