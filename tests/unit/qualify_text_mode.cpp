// No display mode earns the qualified-text capability in this driver.
#include <gtest/gtest.h>

#include "ddi/device_enabling.h"
#include "ddi/module_state.h"
#include "engine/display_engine.h"

namespace {

// Calls QualifyTextMode for modes of 1 to 32 bits per pixel, first without a palette and then with
// 256 entries, and expects 0 each time, so neither depth nor palette may influence the answer.
TEST(QualifyTextMode, AcceptsNoMode) {
    const ModeInfo modes[] = {
        {0, 320, 240, 16, 60, Format16Bpp}, {0, 640, 480, 8, 60, Format8Bpp},
        {1, 320, 240, 32, 75, Format32Bpp}, {2, 160, 120, 1, 50, Format1Bpp},
    };
    for (const ModeInfo& mode : modes) {
        EXPECT_EQ(QualifyTextMode(&mode, screenColorMasks, nullptr, 0), 0u) << mode.bitsPerPixel << " bpp";
        EXPECT_EQ(QualifyTextMode(&mode, screenColorMasks, defaultPalette, 256), 0u) << mode.bitsPerPixel << " bpp";
    }
}

}  // namespace
