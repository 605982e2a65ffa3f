// DrvContrastControl and DrvPowerHandler reach the engine, whose panel keeps
// the defaults: contrast requests answer 1 and change nothing, power requests
// do nothing.
#include <gtest/gtest.h>

#include "tests/ddi/pointer_panel.h"

using namespace pointertest;

namespace {

using ContrastPowerEntries = PointerPanel;

TEST_F(ContrastPowerEntries, ContrastControlReturnsOneForAnyCommand) {
    for (const ULONG command : {0u, 1u, 2u, 7u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(command);
        ULONG value = 0x5555;
        EXPECT_EQ(display.DrvContrastControl(command, &value), 1u);
        EXPECT_EQ(value, 0x5555u);
        EXPECT_EQ(display.DrvContrastControl(command, nullptr), 1u);
    }
    EXPECT_TRUE(PanelIs(original));
}

// Power off and on leave the panel and the pointer as they were, and the
// pointer keeps working.
TEST_F(ContrastPowerEntries, PowerHandlerChangesNothing) {
    const PointerImage p{16, 16};
    auto mask = MaskBitmap(p);
    ASSERT_EQ(SetShape(mask.get(), 0, 0, 50, 60), SPS_ACCEPT_NOEXCLUDE);
    const Picture shown = WithPointer(original, p, 50, 60);
    display.DrvPowerHandler(TRUE);
    EXPECT_TRUE(PanelIs(shown));
    display.DrvPowerHandler(FALSE);
    EXPECT_TRUE(PanelIs(shown));
    display.DrvMovePointer(display.Screen(), -1, -1, nullptr);
    EXPECT_TRUE(PanelIs(original));
}

}  // namespace
