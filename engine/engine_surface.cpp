#include "engine/engine_surface.h"

#include <new>

int32_t EngineSurface::AllocationStride(int32_t width, PixelFormat format) {
    const int64_t bpp = BitsPerPixel(format);
    if (width < 0 || bpp == 0) return -1;
    // ((width x bpp + 7) / 8 + 3) rounded down to a multiple of 4: whole 32-bit
    // words per row. Computed in 64 bits so that no width can wrap it.
    const int64_t stride = ((static_cast<int64_t>(width) * bpp + 7) / 8 + 3) & ~int64_t{3};
    if (stride > INT32_MAX) return -1;
    return static_cast<int32_t>(stride);
}

EngineSurface::EngineSurface(int32_t width_, int32_t height_, PixelFormat format_)
    : bits(nullptr),
      stride(0),
      format(format_),
      needsSync(0),
      ownsBits(1),
      width(width_),
      height(height_),
      bitmapHandle(nullptr) {
    const int32_t rowBytes = AllocationStride(width_, format_);
    if (rowBytes < 0 || height_ < 0) return;
    stride = rowBytes;
    const uint64_t size = static_cast<uint64_t>(rowBytes) * static_cast<uint64_t>(height_);
    // Every byte of the surface must be addressable with 32-bit offsets, as
    // on the device.
    if (size > INT32_MAX) return;
    bits = new (std::nothrow) uint8_t[static_cast<size_t>(size)];
}

EngineSurface::EngineSurface(int32_t width_, int32_t height_, void* bits_, int32_t stride_, PixelFormat format_)
    : bits(static_cast<uint8_t*>(bits_)),
      stride(stride_),
      format(format_),
      needsSync(0),
      ownsBits(0),
      width(width_),
      height(height_),
      bitmapHandle(nullptr) {}

EngineSurface::~EngineSurface() {
    if (ownsBits && bits) delete[] bits;
}

bool EngineSurface::NeedsPixelAddress() const { return false; }

uint8_t* EngineSurface::PixelAddress(int32_t x, int32_t y) const {
    // The bit offset of x is formed in 64 bits: x x bpp can pass 32 bits on a
    // wide surface even though the byte offset fits.
    const int64_t byteInRow = (static_cast<int64_t>(x) * BitsPerPixel(format)) >> 3;
    return bits + static_cast<intptr_t>(y) * stride + static_cast<intptr_t>(byteInRow);
}
