// Row addressing and pixel access shared by the specialised blit loops.
#pragma once

#include <cstdint>
#include <cstring>

#include "engine/engine_surface.h"
#include "raster/memory_access.h"
#include "platform.h"

// Pixels are loaded and stored at any address (raster/memory_access.h).
template <typename Pixel>
inline Pixel LoadPixel(const uint8_t* at) {
    return LoadFrom<Pixel>(at);
}

template <typename Pixel>
inline void StorePixel(uint8_t* at, Pixel value) {
    StoreTo<Pixel>(at, value);
}

// Address of pixel (x, y) of a surface of 8 bits per pixel or more.
inline uint8_t* PixelRow(const EngineSurface* surface, int32_t x, int32_t y, int32_t bytesPerPixel) {
    return surface->bits + static_cast<intptr_t>(y) * surface->stride + static_cast<intptr_t>(x) * bytesPerPixel;
}

// Address of the byte that holds pixel (x, y) of a packed surface below 8
// bits per pixel; x is floored to the byte.
inline uint8_t* PackedRow(const EngineSurface* surface, int32_t x, int32_t y, int32_t bitsPerPixel) {
    const int64_t bitOffset = static_cast<int64_t>(x) * bitsPerPixel;
    return surface->bits + static_cast<intptr_t>(y) * surface->stride + static_cast<intptr_t>(bitOffset >> 3);
}

// Size of a destination rectangle; both zero when it is empty.
struct RectSize {
    int32_t width;
    int32_t rows;
};

// The differences are taken in 32-bit unsigned arithmetic, which gives the
// low 32 bits of the true (33-bit) difference; an edge pair that is not
// empty has a positive difference below 2^32.
inline RectSize SizeOf(const RECTL& rect) {
    if (rect.right <= rect.left || rect.bottom <= rect.top) return {0, 0};
    return {static_cast<int32_t>(static_cast<uint32_t>(rect.right) - static_cast<uint32_t>(rect.left)),
            static_cast<int32_t>(static_cast<uint32_t>(rect.bottom) - static_cast<uint32_t>(rect.top))};
}

// value mod divisor in [0, divisor) also for negative values; divisor > 0.
// A value within 32 bits (every coordinate on a surface) is divided in 32
// bits: the device's core has no divide instruction, and its library's
// 64-bit division costs several times the 32-bit one.
inline int32_t PositiveRemainder(int64_t value, int32_t divisor) {
    const int32_t remainder = value == static_cast<int32_t>(value)
                                  ? static_cast<int32_t>(value) % divisor
                                  : static_cast<int32_t>(value % divisor);
    return remainder < 0 ? remainder + divisor : remainder;
}
