// What DrvEnableDriver leaves in the module state: the saved callbacks and
// the colour-mask query for antialiased text; and the query itself.
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>

#include "ddi/library_entry.h"
#include "ddi/module_state.h"
#include "platform_control.h"
#include "raster/color_mask_provider.h"

namespace {

// A callback table whose entries are distinct recognisable values; the
// driver only copies them here.
ENGCALLBACKS MarkedCallbacks(uintptr_t base = 0x1000) {
    // The copy below reads sizeof(ENGCALLBACKS) bytes from this array, so the table must be a
    // whole number of pointers; a remainder would be read past the array's end.
    uintptr_t slots[sizeof(ENGCALLBACKS) / sizeof(uintptr_t)];
    // With the default base, slot 0 holds 0x1000 and slot 1 holds 0x1001, so a dropped or
    // exchanged entry changes the comparison. None of these values may be called.
    for (size_t i = 0; i < std::size(slots); ++i) slots[i] = base + i;
    ENGCALLBACKS callbacks;
    std::memcpy(&callbacks, slots, sizeof(callbacks));
    return callbacks;
}

// A byte comparison is enough because the table holds only pointer-sized slots; padding between
// fields would make it unreliable.
bool SameCallbacks(const ENGCALLBACKS& a, const ENGCALLBACKS& b) { return std::memcmp(&a, &b, sizeof(a)) == 0; }

TEST(DriverEnableState, AcceptedEnableRegistersTheMaskQuery) {
    ENGCALLBACKS callbacks = MarkedCallbacks();
    DRVENABLEDATA table{};
    ASSERT_EQ(DrvEnableDriver(DDI_DRIVER_VERSION, DRVENABLEDATA_FULL_SIZE, &table, &callbacks), TRUE);
    EXPECT_TRUE(SameCallbacks(engineCallbacks, callbacks));
    EXPECT_EQ(maskQueryRegistered, 1);
    EXPECT_EQ(RegisteredColorMaskProvider(), &QueryColorMasks);
}

TEST(DriverEnableState, RefusedEnableKeepsTheCallbacksButRegistersNothing) {
    // Each case breaks one argument only. The second size lies between the short table of 27 slots
    // and the full 28, and is refused rather than rounded down.
    const struct {
        ULONG version, size;
    } cases[] = {{0x40000, DRVENABLEDATA_FULL_SIZE}, {DDI_DRIVER_VERSION, DRVENABLEDATA_FULL_SIZE - 2}};
    for (const auto& c : cases) {
        // Both passes write the same module state, so with equal tables the second could pass on
        // what the first had saved.
        ENGCALLBACKS callbacks = MarkedCallbacks(0x1000 * c.size);  // a table of its own per case
        DRVENABLEDATA table{};
        EXPECT_EQ(DrvEnableDriver(c.version, c.size, &table, &callbacks), FALSE);
        // The callbacks are already stored when the version or size is turned down, so a refusal
        // does not mean the module state is untouched.
        EXPECT_TRUE(SameCallbacks(engineCallbacks, callbacks));
        EXPECT_EQ(maskQueryRegistered, 0);
        EXPECT_EQ(RegisteredColorMaskProvider(), nullptr);
    }
}

TEST(DriverEnableState, EmptyPathSavesNoCallbacks) {
    // The other arguments are valid, so the path alone causes the refusal, and it does so before
    // the callbacks are saved, unlike a bad version or size.
    registryPath[0] = 0;
    ENGCALLBACKS callbacks = MarkedCallbacks();
    DRVENABLEDATA table{};
    EXPECT_EQ(DrvEnableDriver(DDI_DRIVER_VERSION, DRVENABLEDATA_FULL_SIZE, &table, &callbacks), FALSE);
    const ENGCALLBACKS none{};
    EXPECT_TRUE(SameCallbacks(engineCallbacks, none));
    EXPECT_EQ(maskQueryRegistered, 0);
}

TEST(DriverEnableState, NullRecordsAreRefused) {
    ENGCALLBACKS callbacks = MarkedCallbacks();
    EXPECT_EQ(DrvEnableDriver(DDI_DRIVER_VERSION, DRVENABLEDATA_FULL_SIZE, nullptr, &callbacks), FALSE);
    EXPECT_EQ(maskQueryRegistered, 0);
    DRVENABLEDATA table{};
    EXPECT_EQ(DrvEnableDriver(DDI_DRIVER_VERSION, DRVENABLEDATA_FULL_SIZE, &table, nullptr), FALSE);
    // The table was zeroed above, so a null first entry shows that the missing callbacks were
    // noticed before it was filled in.
    EXPECT_EQ(table.DrvEnablePDEV, nullptr);
}

TEST(DriverEnableState, MaskQueryGivesTheScreenMasksAndMakesTheEngine) {
    using namespace kdxplatform;
    // Has to come before the registry values and the memory region, which the query needs in place
    // when it makes the engine.
    ResetAll();
    RegistrySetDword(u"Drivers\\Display\\KAVELTA\\CONFIG", u"LCDVirtualFrameBase", 0x8C000000u);
    RegistrySetDword(u"Drivers\\Display\\KAVELTA\\CONFIG", u"LCDPhysicalFrameBase", 0);
    // The region starts at the frame address put in the registry above; the two must be changed
    // together.
    ASSERT_TRUE(RegisterVideoMemory(0x8C000000u, 0x40000));
    ULONG red = 0, green = 0, blue = 0;
    QueryColorMasks(&red, &green, &blue);
    // Five, six and five bits: the three masks do not overlap and together cover 0xFFFF, one
    // 16-bit pixel.
    EXPECT_EQ(red, 0xF800u);
    EXPECT_EQ(green, 0x07E0u);
    EXPECT_EQ(blue, 0x001Fu);
    // Asked before the count is read, so that an engine made a second time by this call would
    // raise the count below.
    EXPECT_NE(GetEngine(nullptr), nullptr);
    EXPECT_EQ(ReservationCount(), 1u) << "the query made the engine, and the engine is made once";
}

}  // namespace
