#include "ddi/device_bitmaps.h"

#include "ddi/module_state.h"
#include "engine/display_engine.h"

namespace {

// Flags for the surface of a device bitmap: system memory.
constexpr uint32_t deviceBitmapFlags = SurfaceSystemMemory;

// Platform codes the format table covers.
constexpr ULONG platformFormatCodes = 10;

HBITMAP Failure() { return reinterpret_cast<HBITMAP>(deviceBitmapFailed); }

}  // namespace

HBITMAP DrvCreateDeviceBitmap(DHPDEV device, SIZEL size, ULONG code) {
    DisplayEngine* const engine = reinterpret_cast<DisplayEngine*>(device);
    if (!engine || code >= platformFormatCodes) return Failure();
    const PixelFormat format = pixelFormatByPlatformFormat[code];

    EngineSurface* surface = nullptr;
    if (FAILED(engine->CreateSurface(&surface, size.cx, size.cy, format, deviceBitmapFlags)) || !surface)
        return Failure();

    const HBITMAP handle = engineCallbacks.EngCreateDeviceBitmap(reinterpret_cast<DHSURF>(surface), size, code);
    if (!handle) {
        // The subsystem has no bitmap for this surface, so nothing would
        // ever delete it.
        delete surface;
        return Failure();
    }
    surface->bitmapHandle = handle;
    return handle;
}

void DrvDeleteDeviceBitmap(DHSURF device) {
    EngineSurface* const surface = reinterpret_cast<EngineSurface*>(device);
    if (!surface) return;
    engineCallbacks.EngDeleteSurface(reinterpret_cast<HSURF>(surface->bitmapHandle));
    delete surface;
}
