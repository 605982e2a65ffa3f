// The entry-point table: 28 pointer-sized slots in the platform's order, the
// device-enabling entries in their places and the slots no operation fills
// left null.
#include <gtest/gtest.h>

#include <cstring>

#include "ddi/device_bitmaps.h"
#include "ddi/device_enabling.h"
#include "ddi/engine_access.h"
#include "ddi/entry_table.h"

namespace {

constexpr size_t slotCount = 28;

// The table as the graphics subsystem sees it: an array of pointers.
struct Slots {
    void* at[slotCount];
};

Slots TableSlots() {
    static_assert(sizeof(DRVENABLEDATA) == sizeof(Slots));
    Slots slots;
    std::memcpy(&slots, &entryPointTable, sizeof(slots));
    return slots;
}

template <typename Function>
void* Address(Function* function) {
    return reinterpret_cast<void*>(function);
}

TEST(EntryPointTable, DeviceEnablingEntriesSitInTheirSlots) {
    const struct {
        size_t index;
        void* entry;
    } cases[] = {
        {0, Address(DrvEnablePDEV)},          {1, Address(DrvDisablePDEV)},
        {2, Address(DrvEnableSurface)},       {3, Address(DrvDisableSurface)},
        {4, Address(DrvCreateDeviceBitmap)},  {5, Address(DrvDeleteDeviceBitmap)},
        {17, Address(DrvGetModes)},           {19, Address(DrvGetMasks)},
    };
    const Slots slots = TableSlots();
    for (const auto& c : cases) {
        EXPECT_NE(c.entry, nullptr);
        EXPECT_EQ(slots.at[c.index], c.entry) << "slot " << c.index;
    }
}

TEST(EntryPointTable, DocumentPageAndLastSlotsAreNull) {
    const Slots slots = TableSlots();
    for (size_t index : {23u, 24u, 25u, 27u}) EXPECT_EQ(slots.at[index], nullptr) << "slot " << index;
}

TEST(EntryPointTable, NamedFieldsMatchThePlatformOrder) {
    // Each named field sits at its index: a field out of order would move an
    // entry into another's slot.
    EXPECT_EQ(offsetof(DRVENABLEDATA, DrvEnablePDEV), 0 * sizeof(void*));
    EXPECT_EQ(offsetof(DRVENABLEDATA, DrvCreateDeviceBitmap), 4 * sizeof(void*));
    EXPECT_EQ(offsetof(DRVENABLEDATA, DrvBitBlt), 10 * sizeof(void*));
    EXPECT_EQ(offsetof(DRVENABLEDATA, DrvGetModes), 17 * sizeof(void*));
    EXPECT_EQ(offsetof(DRVENABLEDATA, DrvGetMasks), 19 * sizeof(void*));
    EXPECT_EQ(offsetof(DRVENABLEDATA, DrvEscape), 26 * sizeof(void*));
    EXPECT_EQ(offsetof(DRVENABLEDATA, Reserved), 27 * sizeof(void*));
    EXPECT_EQ(DRVENABLEDATA_SHORT_SIZE, 27 * sizeof(void*));
    EXPECT_EQ(DRVENABLEDATA_FULL_SIZE, 28 * sizeof(void*));
}

}  // namespace
