// A device bitmap: an off-screen surface the driver created with
// DrvCreateDeviceBitmap and announced with EngCreateDeviceBitmap. The host
// knows it by its handle and SURFOBJ (dhsurf = the driver's EngineSurface);
// its pixels are read through that EngineSurface's bits and stride, which
// the host takes from the driver's own surface header.
//
// Created by Display::CreateDeviceBitmap; destroying it (or closing the
// Display) deletes it through DrvDeleteDeviceBitmap.
#pragma once

#include "host/pixel_view.h"
#include "platform.h"

namespace kdxhost {

class Display;

class DeviceBitmap {
public:
    ~DeviceBitmap();
    DeviceBitmap(const DeviceBitmap&) = delete;
    DeviceBitmap& operator=(const DeviceBitmap&) = delete;

    HBITMAP Handle() const { return handle_; }
    SURFOBJ* Surface() const { return surface_; }
    DHSURF DeviceSurface() const { return surface_ ? surface_->dhsurf : nullptr; }
    // False once deleted (DrvDeleteDeviceBitmap was called).
    bool IsAlive() const { return display_ != nullptr; }

    // The pixels of the driver's surface; empty once deleted.
    PixelView Pixels() const;
    uint32_t Get(int32_t x, int32_t y) const { return Pixels().Get(x, y); }
    void Set(int32_t x, int32_t y, uint32_t value) { Pixels().Set(x, y, value); }
    void Fill(uint32_t value) { Pixels().Fill(value); }

private:
    friend class Display;
    DeviceBitmap(Display* display, HBITMAP handle, SURFOBJ* surface)
        : display_(display), handle_(handle), surface_(surface) {}

    Display* display_;
    HBITMAP handle_;
    SURFOBJ* surface_;
};

// The pixels of one of the driver's EngineSurface objects (a device surface's
// dhsurf): bits, stride, size and depth as the driver holds them.
PixelView DriverSurfacePixels(DHSURF surface);

}  // namespace kdxhost
