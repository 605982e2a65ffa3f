// The byte layout of every record the driver and the graphics subsystem share,
// as the device lays it out: 32-bit pointers, the ARM EABI's alignment. The
// records hold no 64-bit member, so x86-32 and ARM give the same layout; a
// member added with 8-byte alignment would move on one of them and this table
// names it. Records without pointers have the same layout on 64-bit hosts too.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "ddi/mode_record.h"
#include "engine/blt_params.h"
#include "platform.h"

namespace {

struct Member {
    const char* name;
    size_t actual;
    size_t device;
};

#define KDX_MEMBER(record, member, offset) Member{#record "::" #member, offsetof(record, member), offset}
#define KDX_SIZE(record, size) Member{"sizeof(" #record ")", sizeof(record), size}

// Records with no pointer in them: the same everywhere.
const Member pointerFree[] = {
    KDX_SIZE(RECTL, 16), KDX_SIZE(POINTL, 8), KDX_SIZE(SIZEL, 8), KDX_SIZE(POINTFIX, 8), KDX_SIZE(RECTFX, 16),
    KDX_SIZE(PALETTEENTRY, 4),
    KDX_MEMBER(CLIPOBJ, rclBounds, 4), KDX_MEMBER(CLIPOBJ, iDComplexity, 20), KDX_MEMBER(CLIPOBJ, iFComplexity, 21),
    KDX_MEMBER(CLIPOBJ, iMode, 22), KDX_MEMBER(CLIPOBJ, fjOptions, 23), KDX_SIZE(CLIPOBJ, 24),
    KDX_MEMBER(ENUMRECTS, c, 0), KDX_MEMBER(ENUMRECTS, arcl, 4), KDX_SIZE(ENUMRECTS, 804),
    KDX_MEMBER(PATHOBJ, fl, 0), KDX_MEMBER(PATHOBJ, cCurves, 4), KDX_SIZE(PATHOBJ, 8),
    KDX_MEMBER(DEVMODEW, dmSpecVersion, 64), KDX_MEMBER(DEVMODEW, dmSize, 68), KDX_MEMBER(DEVMODEW, dmDriverExtra, 70),
    KDX_MEMBER(DEVMODEW, dmFields, 72), KDX_MEMBER(DEVMODEW, dmOrientation, 76), KDX_MEMBER(DEVMODEW, dmCollate, 100),
    KDX_MEMBER(DEVMODEW, dmFormName, 102), KDX_MEMBER(DEVMODEW, dmLogPixels, 166),
    KDX_MEMBER(DEVMODEW, dmBitsPerPel, 168), KDX_MEMBER(DEVMODEW, dmPelsWidth, 172),
    KDX_MEMBER(DEVMODEW, dmPelsHeight, 176), KDX_MEMBER(DEVMODEW, dmDisplayFlags, 180),
    KDX_MEMBER(DEVMODEW, dmDisplayFrequency, 184), KDX_MEMBER(DEVMODEW, dmDisplayOrientation, 188),
    KDX_SIZE(DEVMODEW, 192),
    KDX_MEMBER(ModeRecord, mode, 192), KDX_SIZE(ModeRecord, 216),
    KDX_MEMBER(GDIINFO, cBitsPixel, 24), KDX_MEMBER(GDIINFO, flRaster, 36), KDX_MEMBER(GDIINFO, denStyleStep, 84),
    KDX_MEMBER(GDIINFO, ptlPhysOffset, 88), KDX_MEMBER(GDIINFO, szlPhysSize, 96),
    KDX_MEMBER(GDIINFO, ulNumPalReg, 104), KDX_MEMBER(GDIINFO, ulVRefresh, 128),
    KDX_MEMBER(GDIINFO, ulBltAlignment, 140), KDX_SIZE(GDIINFO, 144),
};

// Records with pointers or handles: the device's 32-bit layout.
const Member withPointers[] = {
    KDX_MEMBER(SURFOBJ, hsurf, 4), KDX_MEMBER(SURFOBJ, dhpdev, 8), KDX_MEMBER(SURFOBJ, hdev, 12),
    KDX_MEMBER(SURFOBJ, sizlBitmap, 16), KDX_MEMBER(SURFOBJ, cjBits, 24), KDX_MEMBER(SURFOBJ, pvBits, 28),
    KDX_MEMBER(SURFOBJ, pvScan0, 32), KDX_MEMBER(SURFOBJ, lDelta, 36), KDX_MEMBER(SURFOBJ, iUniq, 40),
    KDX_MEMBER(SURFOBJ, iBitmapFormat, 44), KDX_MEMBER(SURFOBJ, iType, 48), KDX_MEMBER(SURFOBJ, fjBitmap, 50),
    KDX_SIZE(SURFOBJ, 52),
    KDX_MEMBER(BRUSHOBJ, pvRbrush, 4), KDX_SIZE(BRUSHOBJ, 8),
    KDX_MEMBER(XLATEOBJ, flXlate, 4), KDX_MEMBER(XLATEOBJ, iSrcType, 8), KDX_MEMBER(XLATEOBJ, iDstType, 10),
    KDX_MEMBER(XLATEOBJ, cEntries, 12), KDX_MEMBER(XLATEOBJ, pulXlate, 16), KDX_SIZE(XLATEOBJ, 20),
    KDX_MEMBER(PATHDATA, count, 4), KDX_MEMBER(PATHDATA, pptfx, 8), KDX_SIZE(PATHDATA, 12),
    KDX_MEMBER(LINEATTRS, iJoin, 4), KDX_MEMBER(LINEATTRS, iEndCap, 8), KDX_MEMBER(LINEATTRS, elWidth, 12),
    KDX_MEMBER(LINEATTRS, eMiterLimit, 16), KDX_MEMBER(LINEATTRS, cstyle, 20), KDX_MEMBER(LINEATTRS, pstyle, 24),
    KDX_MEMBER(LINEATTRS, elStyleState, 28), KDX_SIZE(LINEATTRS, 32),
    KDX_MEMBER(DEVINFO, cyDither, 16), KDX_MEMBER(DEVINFO, hpalDefault, 20), KDX_SIZE(DEVINFO, 24),
    KDX_SIZE(ENGCALLBACKS, 52), KDX_SIZE(DRVENABLEDATA, 112), KDX_SIZE(BltParams, 72),
};

void ExpectDeviceLayout(const Member* members, size_t count) {
    for (size_t i = 0; i < count; ++i)
        EXPECT_EQ(members[i].actual, members[i].device)
            << members[i].name << " is at byte " << members[i].actual << " here and at " << members[i].device
            << " on the device";
}

TEST(RecordLayout, PointerFreeRecordsHaveTheDeviceLayoutEverywhere) {
    ExpectDeviceLayout(pointerFree, std::size(pointerFree));
}

TEST(RecordLayout, RecordsWithPointersHaveTheDeviceLayoutOn32BitTargets) {
    if (sizeof(void*) != 4) GTEST_SKIP() << "the device's layout of records with pointers needs 32-bit pointers";
    ExpectDeviceLayout(withPointers, std::size(withPointers));
}

}  // namespace
