#include "host/device_bitmap.h"

#include "engine/engine_surface.h"
#include "host/display.h"

namespace kdxhost {

DeviceBitmap::~DeviceBitmap() {
    if (display_) display_->DeleteDeviceBitmap(*this);
}

PixelView DeviceBitmap::Pixels() const { return display_ ? DriverSurfacePixels(DeviceSurface()) : PixelView{}; }

// Only the surface's data members are read. The vptr check of the undefined
// behaviour sanitizer would need the class's type information, which lives
// in the driver library, not here.
__attribute__((no_sanitize("vptr"))) PixelView DriverSurfacePixels(DHSURF handle) {
    PixelView view;
    const auto* surface = reinterpret_cast<const EngineSurface*>(handle);
    if (!surface || !surface->bits) return view;
    view.scan0 = surface->bits;
    view.delta = surface->stride;
    view.width = surface->width;
    view.height = surface->height;
    view.bitsPerPixel = BitsPerPixel(surface->format);
    return view;
}

}  // namespace kdxhost
