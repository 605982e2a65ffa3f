// The Display's entry-point wrappers when the table has no entry: nothing is
// called, the result is 0 and the missing entry is named.
#include <gtest/gtest.h>

#include "host/display.h"

using namespace kdxhost;

namespace {

// Exercises a Display that is never opened, so its table stays empty, and follows the bookkeeping
// over several wrapper calls: the counter adds up while the error text holds just the latest name.
// A second test pins the names and numbers of the Entry enumeration, since code such as the loop
// below turns plain integers into entries.
TEST(DisplayEntries, NullSlotsAreReportedNotCalled) {
    Display display;  // never enabled: every slot is null
    for (int i = 0; i < entryCount; ++i) EXPECT_FALSE(display.HasEntry(static_cast<Entry>(i))) << i;

    Bitmap target(4, 4, BMF_16BPP);
    ClipRegion clip(RECTL{0, 0, 4, 4});
    Brush brush(0x1234);
    RECTL rect{0, 0, 4, 4};
    EXPECT_EQ(display.DrvBitBlt(target, nullptr, nullptr, &clip, nullptr, &rect, nullptr, nullptr, &brush, nullptr,
                                0xF0F0),
              FALSE);
    EXPECT_EQ(display.MissingEntryCalls(), 1u);
    EXPECT_EQ(display.Error(), "entry missing: DrvBitBlt");

    EXPECT_EQ(display.DrvGetMasks(), nullptr);
    EXPECT_EQ(display.DrvEscape(nullptr, QUERYESCSUPPORT, 0, nullptr, 0, nullptr), 0u);
    display.DrvPowerHandler(TRUE);
    // One call to DrvBitBlt plus the three above make 4. DrvPowerHandler returns nothing, so the
    // counter and the error text are the sole evidence of its failure.
    EXPECT_EQ(display.MissingEntryCalls(), 4u);
    EXPECT_EQ(display.Error(), "entry missing: DrvPowerHandler");
    EXPECT_EQ(display.CreateDeviceBitmap(8, 8, BMF_16BPP), nullptr);
    EXPECT_EQ(display.EnableSurface(), nullptr);
}

TEST(DisplayEntries, EntryNamesFollowTheTable) {
    EXPECT_STREQ(EntryName(Entry::DrvEnablePDEV), "DrvEnablePDEV");
    EXPECT_STREQ(EntryName(Entry::DrvBitBlt), "DrvBitBlt");
    EXPECT_STREQ(EntryName(Entry::DrvGetModes), "DrvGetModes");
    EXPECT_STREQ(EntryName(Entry::DrvEscape), "DrvEscape");
    // A value inserted or removed before DrvEscape would shift this number.
    EXPECT_EQ(static_cast<int>(Entry::DrvEscape), 26);
    EXPECT_EQ(static_cast<int>(Entry::Reserved), 27);
}

}  // namespace
