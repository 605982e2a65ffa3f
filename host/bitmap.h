// A bitmap the graphics subsystem manages: pixel memory of any platform
// format code 1 to 9, top-down or bottom-up, described by a SURFOBJ whose
// dhsurf is null (the driver wraps such records around their pixels).
//
// Rows are ((width x bpp + 31) / 32) x 4 bytes. A top-down bitmap has
// lDelta > 0 and pvScan0 = pvBits; a bottom-up one keeps row 0 in the last
// row of memory, pvScan0 there and lDelta < 0. Codes 7 and 8 (run-length
// encoded) hold opaque bytes sized as 4 and 8 bpp rows; their pixels cannot
// be read or written through Get and Set.
//
// The pixel memory is surrounded by guard bands filled with a known pattern,
// and the padding at the end of each row carries the same pattern, so tests
// can prove that the driver wrote nothing outside the pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "host/pixel_view.h"
#include "platform.h"

namespace kdxhost {

class Bitmap {
public:
    // Pixels start at 0. Unknown format codes (0, above 9) give a bitmap
    // without pixel memory whose SURFOBJ still carries the code.
    Bitmap(int32_t width, int32_t height, ULONG formatCode, bool bottomUp = false);
    ~Bitmap();
    Bitmap(const Bitmap&) = delete;
    Bitmap& operator=(const Bitmap&) = delete;

    SURFOBJ* Surface() { return &surface_; }
    const SURFOBJ* Surface() const { return &surface_; }

    int32_t Width() const { return surface_.sizlBitmap.cx; }
    int32_t Height() const { return surface_.sizlBitmap.cy; }
    ULONG Format() const { return surface_.iBitmapFormat; }
    int32_t BitsPerPixel() const { return BitsPerPixelOfFormat(surface_.iBitmapFormat); }
    bool BottomUp() const { return bottomUp_; }
    int32_t Stride() const { return stride_; }  // bytes per row, positive

    // Pixel access in image coordinates (row 0 is the top row).
    PixelView Pixels() const;
    uint32_t Get(int32_t x, int32_t y) const { return Pixels().Get(x, y); }
    void Set(int32_t x, int32_t y, uint32_t value) { Pixels().Set(x, y, value); }
    void Fill(uint32_t value) { Pixels().Fill(value); }

    // Raw access: row y of the image (at pvScan0 + y x lDelta), and the whole
    // pixel memory in address order.
    uint8_t* Row(int32_t y) const;
    uint8_t* Bytes() const { return static_cast<uint8_t*>(surface_.pvBits); }
    size_t ByteCount() const { return surface_.cjBits; }

    // No byte of the guard bands before and after the pixel memory changed.
    bool GuardsIntact() const;
    // No bit of any row past its last pixel changed.
    bool PaddingIntact() const;

    // The device the SURFOBJ names in dhpdev. By default the Display sets it
    // to its device before every call that passes the bitmap; SetDevice fixes
    // it (null included) and stops that.
    void SetDevice(DHPDEV device);
    bool FollowsDevice() const { return followsDevice_; }

private:
    SURFOBJ surface_;
    std::vector<uint8_t> storage_;  // guard band, pixel memory, guard band
    size_t margin_ = 0;
    int32_t stride_ = 0;
    bool bottomUp_ = false;
    bool followsDevice_ = true;
};

// The byte the guard pattern holds at offset i from the start of a guarded
// block.
constexpr uint8_t GuardByte(size_t i) { return static_cast<uint8_t>(0xA5 ^ (i * 0x3B)); }

}  // namespace kdxhost
