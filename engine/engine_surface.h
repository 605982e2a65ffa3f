// A rectangle of pixels the engine can draw on: the screen, a device bitmap, a
// realized brush, or a short-lived wrapper around memory the graphics
// subsystem owns.
#pragma once

#include <cstdint>

#include "engine/pixel_format.h"
#include "platform.h"

class EngineSurface {
public:
    // Allocating form: a fresh, uncleared block of stride x height bytes, the
    // stride rounded up to whole 32-bit words. When the size cannot be
    // represented (negative sizes, overflow, a format without a depth) or the
    // allocation fails, bits is null and the creator must discard the surface.
    EngineSurface(int32_t width, int32_t height, PixelFormat format);

    // Wrapping form: memory owned elsewhere; the stride is taken as given and
    // the memory is never freed by the surface.
    EngineSurface(int32_t width, int32_t height, void* bits, int32_t stride, PixelFormat format);

    virtual ~EngineSurface();

    // When true, drawing code must ask PixelAddress for every pixel instead of
    // stepping along a row.
    virtual bool NeedsPixelAddress() const;

    // Address of the byte that holds pixel (x, y); x is not negative.
    virtual uint8_t* PixelAddress(int32_t x, int32_t y) const;

    uint8_t* Bits() const { return bits; }
    int32_t Stride() const { return stride; }
    PixelFormat Format() const { return format; }
    int32_t Width() const { return width; }
    int32_t Height() const { return height; }
    uint32_t NeedsSync() const { return needsSync; }

    // Stride of an allocating surface of this width and format, or -1 when it
    // cannot be represented in 32 bits (or the width is negative, or the
    // format has no depth).
    static int32_t AllocationStride(int32_t width, PixelFormat format);

    EngineSurface(const EngineSurface&) = delete;
    EngineSurface& operator=(const EngineSurface&) = delete;

    uint8_t* bits;
    int32_t stride;
    PixelFormat format;
    uint32_t needsSync;
    uint32_t ownsBits;
    int32_t width;
    int32_t height;
    HBITMAP bitmapHandle;  // set by the creator of a device bitmap
};
