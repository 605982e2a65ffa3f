#include "ddi/surface_wrapper.h"

namespace {

// The record whose memory the embedded surface wraps: the record itself when
// the graphics subsystem manages it (no surface of this driver stands behind
// it), otherwise an empty record (no size, no bits, platform code 0).
const SURFOBJ& WrappedBitmap(const SURFOBJ* record) {
    static constexpr SURFOBJ none{};
    return record && !record->dhsurf ? *record : none;
}

}  // namespace

SurfaceWrapper::SurfaceWrapper(SURFOBJ* record, SURFOBJ* other, SurfaceWrapper* otherWrapper)
    : SurfaceWrapper(record, other, otherWrapper, WrappedBitmap(record)) {}

SurfaceWrapper::SurfaceWrapper(SURFOBJ* record, SURFOBJ* other, SurfaceWrapper* otherWrapper, const SURFOBJ& bitmap)
    : surface(nullptr),
      embedded(bitmap.sizlBitmap.cx, bitmap.sizlBitmap.cy, bitmap.pvScan0, bitmap.lDelta,
               PixelFormatOfPlatformCode(bitmap.iBitmapFormat)) {
    if (!record) return;
    if (record == other && otherWrapper) {
        surface = otherWrapper->surface;
    } else if (record->dhsurf) {
        // The screen surface announced by DrvEnableSurface or a device
        // bitmap's surface.
        surface = reinterpret_cast<EngineSurface*>(record->dhsurf);
    } else {
        surface = &embedded;
    }
}
