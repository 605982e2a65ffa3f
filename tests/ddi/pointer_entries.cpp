// The pointer entries as the graphics subsystem calls them: DrvSetPointerShape
// takes the size from the mask record and moves the pointer for visible
// positions; DrvMovePointer moves it.
#include <gtest/gtest.h>

#include "tests/ddi/pointer_panel.h"

using namespace pointertest;

namespace {

using PointerEntries = PointerPanel;

// A 32 x 64 mask is a 32 x 32 pointer; the result asks for no exclusion.
TEST_F(PointerEntries, MaskHeightIsHalvedForTheTwoPlanes) {
    const PointerImage p{32, 32};
    auto mask = MaskBitmap(p);
    EXPECT_EQ(SetShape(mask.get(), 0, 0, 10, 20), SPS_ACCEPT_NOEXCLUDE);
    EXPECT_TRUE(PanelIs(WithPointer(original, p, 10, 20)));
    display.DrvMovePointer(display.Screen(), -1, -1, nullptr);
    EXPECT_TRUE(PanelIs(original));
}

// An odd mask height: the spare last row belongs to neither plane.
TEST_F(PointerEntries, OddMaskHeightRoundsDown) {
    const PointerImage p{16, 16};
    auto mask = MaskBitmap(p, 1);
    EXPECT_EQ(SetShape(mask.get(), 0, 0, 30, 40), SPS_ACCEPT_NOEXCLUDE);
    EXPECT_TRUE(PanelIs(WithPointer(original, p, 30, 40)));
}

// Without a mask the size is 0 x 0 and the pointer is disabled: it leaves the
// panel and later moves draw nothing.
TEST_F(PointerEntries, NoMaskDisablesThePointer) {
    const PointerImage p{32, 32};
    auto mask = MaskBitmap(p);
    ASSERT_EQ(SetShape(mask.get(), 0, 0, 10, 20), SPS_ACCEPT_NOEXCLUDE);
    EXPECT_EQ(SetShape(nullptr, 0, 0, 10, 20), SPS_ACCEPT_NOEXCLUDE);
    EXPECT_TRUE(PanelIs(original));
    display.DrvMovePointer(display.Screen(), 50, 50, nullptr);
    EXPECT_TRUE(PanelIs(original));
}

// DrvMovePointer places the hot spot; its rectangle is not used.
TEST_F(PointerEntries, MovePointerPlacesTheHotSpot) {
    const PointerImage p{24, 10};
    auto mask = MaskBitmap(p);
    ASSERT_EQ(SetShape(mask.get(), 5, 4, 100, 100), SPS_ACCEPT_NOEXCLUDE);
    RECTL ignored{0, 0, 1, 1};
    display.DrvMovePointer(display.Screen(), 200, 150, &ignored);
    EXPECT_TRUE(PanelIs(WithPointer(original, p, 195, 146)));
    display.DrvMovePointer(display.Screen(), 318, 238, nullptr);
    EXPECT_TRUE(PanelIs(WithPointer(original, p, 313, 234)));
    display.DrvMovePointer(display.Screen(), -1, -1, nullptr);
    EXPECT_TRUE(PanelIs(original));
}

struct ShapePosition {
    const char* name;
    LONG x, y;
    bool shown;  // drawn by DrvSetPointerShape itself
};
std::ostream& operator<<(std::ostream& out, const ShapePosition& s) { return out << s.name; }

class PointerShapePosition : public PointerPanel, public ::testing::WithParamInterface<ShapePosition> {};

// The shape is moved for positions with both coordinates above 0 and for any
// position with a coordinate of -1; otherwise the new shape stays off the
// panel until the next DrvMovePointer. The old shape always leaves.
TEST_P(PointerShapePosition, MovesOnlyForVisiblePositionsOrMinusOne) {
    const ShapePosition& s = GetParam();
    const PointerImage before{16, 16};
    auto oldMask = MaskBitmap(before);
    ASSERT_EQ(SetShape(oldMask.get(), 0, 0, 150, 150), SPS_ACCEPT_NOEXCLUDE);

    const PointerImage p{16, 8};
    auto mask = MaskBitmap(p);
    EXPECT_EQ(SetShape(mask.get(), 2, 3, s.x, s.y), SPS_ACCEPT_NOEXCLUDE);
    const bool hidden = s.x == -1 && s.y == -1;
    EXPECT_TRUE(PanelIs(s.shown && !hidden ? WithPointer(original, p, s.x - 2, s.y - 3) : original));

    display.DrvMovePointer(display.Screen(), 40, 40, nullptr);
    EXPECT_TRUE(PanelIs(WithPointer(original, p, 38, 37)));
}

INSTANTIATE_TEST_SUITE_P(Positions, PointerShapePosition,
                         ::testing::Values(ShapePosition{"Visible", 10, 20, true},
                                           ShapePosition{"Hidden", -1, -1, true},
                                           ShapePosition{"XZero", 0, 20, false},
                                           ShapePosition{"YZero", 20, 0, false},
                                           ShapePosition{"BothZero", 0, 0, false},
                                           ShapePosition{"XMinusOne", -1, 5, true},
                                           ShapePosition{"YMinusOne", 5, -1, true},
                                           ShapePosition{"XNegative", -5, 20, false},
                                           ShapePosition{"BottomRight", 319, 239, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A surface record without a device: SPS_ERROR, nothing drawn, and a move
// through such a record does nothing.
TEST_F(PointerEntries, SurfaceWithoutDeviceIsAnError) {
    kdxhost::Bitmap orphan(8, 8, BMF_16BPP);
    orphan.SetDevice(nullptr);
    const PointerImage p{16, 16};
    auto mask = MaskBitmap(p);
    EXPECT_EQ(display.DrvSetPointerShape(&orphan, mask.get(), nullptr, nullptr, 0, 0, 10, 20, nullptr, 0),
              SPS_ERROR);
    display.DrvMovePointer(&orphan, 10, 20, nullptr);
    EXPECT_TRUE(PanelIs(original));
}

class PointerAllocationFailure : public PointerPanel, public ::testing::WithParamInterface<int> {};

// Any of the three cursor buffers failing: SPS_ERROR, the old pointer gone,
// every buffer released, and later moves draw nothing until a shape is set
// again.
TEST_P(PointerAllocationFailure, FailsWithoutLeaksAndDisables) {
    const PointerImage before{16, 16};
    auto oldMask = MaskBitmap(before);
    ASSERT_EQ(SetShape(oldMask.get(), 0, 0, 150, 150), SPS_ACCEPT_NOEXCLUDE);
    const size_t live = kdxplatform::LiveAllocations();

    const PointerImage p{32, 32};
    auto mask = MaskBitmap(p);
    kdxplatform::FailNthAllocation(GetParam());
    EXPECT_EQ(SetShape(mask.get(), 0, 0, 60, 60), SPS_ERROR);
    kdxplatform::ClearFailures();
    EXPECT_EQ(kdxplatform::LiveAllocations(), live - 3);  // the old shape's buffers, nothing new
    EXPECT_TRUE(PanelIs(original));
    display.DrvMovePointer(display.Screen(), 70, 70, nullptr);
    EXPECT_TRUE(PanelIs(original));

    EXPECT_EQ(SetShape(mask.get(), 0, 0, 80, 80), SPS_ACCEPT_NOEXCLUDE);
    EXPECT_TRUE(PanelIs(WithPointer(original, p, 80, 80)));
}

INSTANTIATE_TEST_SUITE_P(Buffers, PointerAllocationFailure, ::testing::Values(1, 2, 3),
                         [](const auto& info) { return "Allocation" + std::to_string(info.param); });

}  // namespace
