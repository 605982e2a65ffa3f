// Fills on the screen keep the pointer intact: the fill takes it off, paints
// the panel under it and puts it back over what was painted, whether the
// figures cover the pointer, touch it or lie beside it, and also when the
// fill fails. Hiding the pointer afterwards shows the fill alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/ddi/fill_test_support.h"
#include "tests/ddi/pointer_panel.h"

using namespace pointertest;

namespace {

using filltest::Figure;
using filltest::Inside;

using FillCursor = PointerPanel;

TEST_F(FillCursor, FillsOverAndBesideThePointerLeaveItIntact) {
    const PointerImage p{32, 24};
    auto mask = MaskBitmap(p);
    constexpr LONG left = 140, top = 100;  // hot spot (4, 3) at (144, 103)
    const struct {
        const char* name;
        std::vector<Figure> figures;
        MIX mix;
        BOOL result;
    } cases[] = {
        {"covering the pointer", {filltest::PixelRect(120, 90, 200, 150)}, filltest::copyPen, TRUE},
        {"self-intersecting across it",
         {{{16 * 100 + 3, 16 * 80}, {16 * 200, 16 * 130 + 7}, {16 * 150, 16 * 60}, {16 * 160 + 9, 16 * 170}}},
         filltest::copyPen, TRUE},
        {"touching its corner", {filltest::PixelRect(100, 60, 141, 101)}, filltest::copyPen, TRUE},
        {"beside it", {filltest::PixelRect(10, 10, 120, 60), filltest::PixelRect(200, 100, 300, 230)},
         filltest::copyPen, TRUE},
        {"inverting across it", {filltest::PixelRect(130, 95, 165, 140)}, filltest::xorPen, TRUE},
        {"failing: the mix needs a mask", {filltest::PixelRect(120, 90, 200, 150)}, 0x000D, FALSE},
    };
    for (const auto& c : cases) {
        Paint(original);
        ASSERT_EQ(SetShape(mask.get(), 4, 3, left + 4, top + 3), SPS_ACCEPT_NOEXCLUDE) << c.name;
        ASSERT_TRUE(PanelIs(WithPointer(original, p, left, top))) << c.name;

        kdxhost::Path path;
        filltest::AddFigures(path, c.figures);
        kdxhost::Brush brush(0x1234);
        EXPECT_EQ(display.DrvFillPath(display.Screen(), &path, nullptr, &brush, nullptr, c.mix, 0), c.result)
            << c.name;

        const Picture filled =
            c.result ? filltest::Painted(
                           original, panelWidth, [&](int32_t x, int32_t y) { return Inside(c.figures, x, y); },
                           [&](uint32_t d) { return c.mix == filltest::xorPen ? (d ^ 0x1234u) : 0x1234u; })
                     : original;
        EXPECT_TRUE(PanelIs(WithPointer(filled, p, left, top))) << c.name;
        // Moving the pointer away restores what the fill left under it.
        display.DrvMovePointer(display.Screen(), 20 + 4, 200 + 3, nullptr);
        EXPECT_TRUE(PanelIs(WithPointer(filled, p, 20, 200))) << c.name;
        display.DrvMovePointer(display.Screen(), -1, -1, nullptr);
        EXPECT_TRUE(PanelIs(filled)) << c.name;
    }
}

// A pointer hanging off the panel's corner: only its visible part is taken
// off and put back around a fill of the whole panel.
TEST_F(FillCursor, FillOfThePanelAroundAPointerOffItsEdge) {
    const PointerImage p{32, 32};
    auto mask = MaskBitmap(p);
    ASSERT_EQ(SetShape(mask.get(), 0, 0, 310, 230), SPS_ACCEPT_NOEXCLUDE);
    kdxhost::Path path;
    filltest::AddFigures(path, {filltest::PixelRect(0, 0, panelWidth, panelHeight)});
    kdxhost::Brush brush(0xF00F);
    ASSERT_EQ(display.DrvFillPath(display.Screen(), &path, nullptr, &brush, nullptr, filltest::copyPen, 0), TRUE);
    const Picture filled(original.size(), 0xF00F);
    EXPECT_TRUE(PanelIs(WithPointer(filled, p, 310, 230)));
    display.DrvMovePointer(display.Screen(), -1, -1, nullptr);
    EXPECT_TRUE(PanelIs(filled));
}

}  // namespace
