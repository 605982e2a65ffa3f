// The gamma table of the antialiased glyph blend against its definition.
#include <gtest/gtest.h>

#include <cmath>

#include "raster/glyph_tables.h"

TEST(CoverageGammaTable, EveryEntryIsTheNearestIntegerOnTheCurve) {
    for (int i = 0; i < 256; ++i) {
        const double exact = 255 * std::pow(i / 255.0, 1 / 1.4);
        EXPECT_EQ(CoverageGammaTable[static_cast<size_t>(i)], std::lround(exact)) << "entry " << i;
        // Nowhere near a tie, so the rounding is not in doubt.
        EXPECT_GT(std::fabs(exact - std::floor(exact) - 0.5), 1e-6) << "entry " << i;
    }
}

TEST(CoverageGammaTable, TheEntriesTheBlendReads) {
    const int expected[16] = {0, 37, 60, 81, 99, 116, 133, 148, 163, 177, 191, 204, 217, 230, 243, 255};
    for (int k = 0; k < 16; ++k) EXPECT_EQ(CoverageGammaTable[static_cast<size_t>(17 * k)], expected[k]) << "k " << k;
}
