// A surface argument of a Display call: a host Bitmap, a DeviceBitmap, the
// screen or any SURFOBJ, or null. Converts implicitly from each, so calls
// read like the platform's: d.DrvBitBlt(d.Screen(), &bitmap, nullptr, ...).
#pragma once

#include <cstddef>

#include "host/bitmap.h"
#include "host/device_bitmap.h"
#include "platform.h"

namespace kdxhost {

class SurfaceRef {
public:
    SurfaceRef(std::nullptr_t) {}
    SurfaceRef(SURFOBJ* record) : record_(record) {}
    SurfaceRef(Bitmap* bitmap) : record_(bitmap ? bitmap->Surface() : nullptr), bitmap_(bitmap) {}
    SurfaceRef(Bitmap& bitmap) : SurfaceRef(&bitmap) {}
    SurfaceRef(DeviceBitmap* bitmap) : record_(bitmap ? bitmap->Surface() : nullptr) {}
    SurfaceRef(DeviceBitmap& bitmap) : SurfaceRef(&bitmap) {}

    SURFOBJ* Record() const { return record_; }
    Bitmap* HostBitmap() const { return bitmap_; }  // null unless a host Bitmap

private:
    SURFOBJ* record_ = nullptr;
    Bitmap* bitmap_ = nullptr;
};

}  // namespace kdxhost
