// What the subsystem creates for the driver: screen and device-bitmap
// surfaces, their deletion, palettes; and brush realization memory, owned by
// the brush and realized through the driver's DrvRealizeBrush.
#include <gtest/gtest.h>

#include <cstring>

#include "host/bitmap.h"
#include "host/brush.h"
#include "host/callback_log.h"
#include "host/engine_callbacks.h"
#include "host/subsystem.h"
#include "host/translation.h"

using namespace kdxhost;

namespace {

// Calls the engine callbacks as a driver would and checks each effect through the host's own
// lookups, counters and brush accessors. Every test works on one shared subsystem and call log,
// which the fixture resets, so handles and counts start afresh. In the brush tests control goes
// round in a circle: BRUSHOBJ_pvGetRbrush calls the function installed in
// Subsystem().realizeBrush, and that function calls BRUSHOBJ_pvAllocRbrush through the same table.
// FakeRealize reports its arguments and takes its verdict through two file-level variables, so a
// test must set realizeResult before it asks for a realization.
const ENGCALLBACKS callbacks = EngineCallbacks();

class SubsystemObjects : public testing::Test {
protected:
    void SetUp() override {
        ResetSubsystem();
        ResetCallLog();
    }
    // The reset is repeated after the test because tests leave addresses of their own locals in
    // the subsystem, such as the device handle.
    void TearDown() override { ResetSubsystem(); }
};

TEST_F(SubsystemObjects, ScreenAndDeviceBitmapSurfaces) {
    // Only the addresses matter: they give three distinct opaque handles that can be recognised
    // when they come back in the surface records.
    int device = 0, screen = 0, offscreen = 0;
    Subsystem().device = reinterpret_cast<DHPDEV>(&device);

    const HSURF screenHandle = callbacks.EngCreateDeviceSurface(reinterpret_cast<DHSURF>(&screen), SIZEL{320, 240}, BMF_16BPP);
    const HBITMAP bitmapHandle =
        callbacks.EngCreateDeviceBitmap(reinterpret_cast<DHSURF>(&offscreen), SIZEL{7, 3}, BMF_8BPP);
    ASSERT_NE(screenHandle, nullptr);
    ASSERT_NE(bitmapHandle, nullptr);
    EXPECT_NE(reinterpret_cast<void*>(screenHandle), reinterpret_cast<void*>(bitmapHandle));

    const SURFOBJ* s = FindDeviceSurface(screenHandle);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->dhsurf, reinterpret_cast<DHSURF>(&screen));
    EXPECT_EQ(s->hsurf, screenHandle);
    EXPECT_EQ(s->dhpdev, reinterpret_cast<DHPDEV>(&device));
    EXPECT_EQ(s->sizlBitmap.cx, 320);
    EXPECT_EQ(s->sizlBitmap.cy, 240);
    EXPECT_EQ(s->iBitmapFormat, BMF_16BPP);
    EXPECT_EQ(s->iType, STYPE_DEVICE);

    // A device bitmap's handle has another type but is looked up among the same surfaces, which is
    // why the two handles must also differ in value.
    const SURFOBJ* b = FindDeviceSurface(reinterpret_cast<HSURF>(bitmapHandle));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->dhsurf, reinterpret_cast<DHSURF>(&offscreen));
    EXPECT_EQ(b->dhpdev, reinterpret_cast<DHPDEV>(&device));
    EXPECT_EQ(b->iType, STYPE_DEVBITMAP);
    EXPECT_EQ(LiveDeviceSurfaceCount(), 2u);

    EXPECT_EQ(callbacks.EngDeleteSurface(screenHandle), TRUE);
    EXPECT_EQ(callbacks.EngDeleteSurface(screenHandle), FALSE);  // already released
    EXPECT_EQ(callbacks.EngDeleteSurface(reinterpret_cast<HSURF>(bitmapHandle)), TRUE);
    EXPECT_EQ(FindDeviceSurface(screenHandle), nullptr);
    EXPECT_EQ(LiveDeviceSurfaceCount(), 0u);

    Bitmap engineBitmap(2, 2, BMF_16BPP);
    EXPECT_EQ(callbacks.EngDeleteSurface(engineBitmap.Surface()->hsurf), FALSE);  // not the driver's to delete
    EXPECT_EQ(callbacks.EngDeleteSurface(nullptr), FALSE);
}

TEST_F(SubsystemObjects, PalettesRecordModeAndMasks) {
    // With bit fields the colour count is 0 and the table null; the three masks themselves become
    // the entries, in the order red, green, blue.
    const HPALETTE fields = callbacks.EngCreatePalette(PAL_MODE_BITFIELDS, 0, nullptr, 0xF800, 0x07E0, 0x001F);
    const Palette* p = FindCreatedPalette(fields);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Mode(), PAL_MODE_BITFIELDS);
    EXPECT_EQ(p->RedMask(), 0xF800u);
    EXPECT_EQ(p->GreenMask(), 0x07E0u);
    EXPECT_EQ(p->BlueMask(), 0x001Fu);
    EXPECT_EQ(p->Entries(), (std::vector<ULONG>{0xF800, 0x07E0, 0x001F}));

    ULONG colours[2] = {0x0000FF, 0x00FF00};
    const HPALETTE indexed = callbacks.EngCreatePalette(PAL_MODE_INDEXED, 2, colours, 0, 0, 0);
    ASSERT_NE(FindCreatedPalette(indexed), nullptr);
    EXPECT_EQ(FindCreatedPalette(indexed)->Entries(), (std::vector<ULONG>{0x0000FF, 0x00FF00}));
    EXPECT_EQ(CreatedPaletteCount(), 2u);
    EXPECT_EQ(FindCreatedPalette(nullptr), nullptr);
}

// A stand-in for the driver's brush realization: remembers its arguments,
// takes 24 bytes from the brush and marks them.
struct RealizeCall {
    BRUSHOBJ* brush;
    SURFOBJ* target;
    SURFOBJ* pattern;
    SURFOBJ* mask;
    XLATEOBJ* xlate;
    ULONG hatch;
};
// Holds raw pointers to objects of the test that caused the call, so it is meaningful only until
// that test ends.
RealizeCall lastRealize;
BOOL realizeResult = TRUE;

// The arguments are stored before the allocation, so they are known even when memory is refused.
// The verdict is applied last: with realizeResult FALSE the driver refuses although the brush
// already holds 24 bytes.
BOOL FakeRealize(BRUSHOBJ* brush, SURFOBJ* target, SURFOBJ* pattern, SURFOBJ* mask, XLATEOBJ* xlate, ULONG hatch) {
    lastRealize = RealizeCall{brush, target, pattern, mask, xlate, hatch};
    void* memory = callbacks.BRUSHOBJ_pvAllocRbrush(brush, 24);
    if (!memory) return FALSE;
    std::memset(memory, 0x11, 24);
    return realizeResult;
}

TEST_F(SubsystemObjects, PatternBrushIsRealizedOnceThroughTheDriver) {
    Subsystem().realizeBrush = FakeRealize;
    realizeResult = TRUE;
    Bitmap pattern(8, 8, BMF_8BPP);
    Bitmap target(16, 16, BMF_16BPP);
    Translation xlate = Translation::Table({1, 2, 3});
    Brush brush(pattern, &xlate);
    // The target has to be set before the realization is asked for, because it is passed on to the
    // driver as the surface to realize for.
    brush.SetTarget(target.Surface());
    // All bits set means that the brush has no solid colour and needs a realization.
    EXPECT_EQ(brush.Record()->iSolidColor, 0xFFFFFFFFu);

    void* realized = callbacks.BRUSHOBJ_pvGetRbrush(brush.Record());
    ASSERT_NE(realized, nullptr);
    EXPECT_EQ(brush.Record()->pvRbrush, realized);
    EXPECT_EQ(brush.Realization(), realized);
    EXPECT_EQ(brush.RealizationSize(), 24u);
    EXPECT_EQ(lastRealize.brush, brush.Record());
    EXPECT_EQ(lastRealize.target, target.Surface());
    EXPECT_EQ(lastRealize.pattern, pattern.Surface());
    EXPECT_EQ(lastRealize.mask, nullptr);
    EXPECT_EQ(lastRealize.xlate, xlate.Record());
    EXPECT_EQ(lastRealize.hatch, 0u);

    // The second request returns the stored pointer without calling the driver, so the count stays
    // at 1.
    EXPECT_EQ(callbacks.BRUSHOBJ_pvGetRbrush(brush.Record()), realized);
    EXPECT_EQ(brush.RealizeCalls(), 1);
    EXPECT_TRUE(brush.RealizationGuardsIntact());

    static_cast<uint8_t*>(realized)[24] = 0;  // one byte past the memory asked for
    EXPECT_FALSE(brush.RealizationGuardsIntact());
}

TEST_F(SubsystemObjects, RefusedOrImpossibleRealizationGivesNull) {
    Subsystem().realizeBrush = FakeRealize;
    Bitmap pattern(8, 8, BMF_8BPP);
    Brush brush(pattern);

    // FakeRealize allocates and then returns FALSE: the memory exists, but neither the caller nor
    // pvRbrush gets to see it.
    realizeResult = FALSE;
    EXPECT_EQ(callbacks.BRUSHOBJ_pvGetRbrush(brush.Record()), nullptr);
    EXPECT_EQ(brush.Record()->pvRbrush, nullptr);

    realizeResult = TRUE;
    // Only the next allocation fails, which makes FakeRealize return FALSE; the request after it
    // goes through.
    FailCallback(Callback::BRUSHOBJ_pvAllocRbrush, 1);
    EXPECT_EQ(callbacks.BRUSHOBJ_pvGetRbrush(brush.Record()), nullptr);
    EXPECT_NE(callbacks.BRUSHOBJ_pvGetRbrush(brush.Record()), nullptr);
    // One refusal, one failed allocation and one success: a failure is not remembered, so each new
    // request asks the driver again.
    EXPECT_EQ(brush.RealizeCalls(), 3);

    Brush solid(0x00FF00);  // nothing to realize
    EXPECT_EQ(callbacks.BRUSHOBJ_pvGetRbrush(solid.Record()), nullptr);
    EXPECT_EQ(solid.RealizeCalls(), 0);

    Subsystem().realizeBrush = nullptr;  // a driver without the entry
    // A new brush is needed here, since the first one now holds a realization and would simply
    // return it.
    Brush unrealizable(pattern);
    EXPECT_EQ(callbacks.BRUSHOBJ_pvGetRbrush(unrealizable.Record()), nullptr);
}

TEST_F(SubsystemObjects, BrushMemoryIsReplacedOnEveryAllocation) {
    Brush brush(0x1);
    void* first = callbacks.BRUSHOBJ_pvAllocRbrush(brush.Record(), 100);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(brush.RealizationSize(), 100u);
    // Index 99 is the last of the 100 bytes; new memory arrives filled with a pattern and not
    // zeroed, so a driver must write what it later reads.
    EXPECT_EQ(static_cast<uint8_t*>(first)[99], 0xCD);
    // The brush owns one block at a time: the size drops from 100 to 4 and the first pointer must
    // not be used any more.
    void* second = callbacks.BRUSHOBJ_pvAllocRbrush(brush.Record(), 4);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(brush.Realization(), second);
    EXPECT_EQ(brush.RealizationSize(), 4u);

    // This record belongs to no Brush, so there is no owner for the memory: the call yields null
    // and is counted as an unknown record.
    BRUSHOBJ foreign{0, nullptr};
    EXPECT_EQ(callbacks.BRUSHOBJ_pvAllocRbrush(&foreign, 4), nullptr);
    EXPECT_EQ(UnknownRecordCount(), 1u);
}

}  // namespace
