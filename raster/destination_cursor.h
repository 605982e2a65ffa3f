// The destination side of the generic blit. At 8 bpp and above pixels are
// addressed directly, 1 to 4 bytes each, least significant byte first, so
// only the rectangle's own bytes are read or written; below 8 bpp the
// destination is walked a word at a time by a PixelCursor.
#pragma once

#include <cstdint>

#include "engine/engine_surface.h"
#include "raster/pixel_cursor.h"

class DestinationCursor {
public:
    // Rows start at column x; the first row is row y.
    void Setup(const EngineSurface& surface, bool leftToRight, bool topToBottom, int64_t x, int64_t y) {
        const int32_t bpp = BitsPerPixel(surface.format);
        packed = bpp < 8;
        if (packed) {
            words.Setup(surface, leftToRight, topToBottom, x, y);
            return;
        }
        bytesPerPixel = bpp / 8;
        pixelStep = leftToRight ? bytesPerPixel : -bytesPerPixel;
        rowStep = topToBottom ? surface.stride : -static_cast<intptr_t>(surface.stride);
        nextRow = surface.bits + static_cast<intptr_t>(y * surface.stride + x * bytesPerPixel);
    }

    void BeginRow() {
        if (packed) {
            words.BeginRow();
            return;
        }
        pixel = nextRow;
        nextRow += rowStep;
    }

    uint32_t Read() const {
        if (packed) return words.Peek();
        uint32_t value = 0;
        for (intptr_t i = 0; i < bytesPerPixel; ++i) value |= static_cast<uint32_t>(pixel[i]) << (8 * i);
        return value;
    }

    // morePixels: whether the row has a pixel after this one.
    void Write(uint32_t value, bool morePixels) {
        if (packed) {
            words.Write(value, morePixels);
            return;
        }
        for (intptr_t i = 0; i < bytesPerPixel; ++i) pixel[i] = static_cast<uint8_t>(value >> (8 * i));
        pixel += pixelStep;
    }

    void Pass(bool morePixels) {
        if (packed) {
            words.Pass(morePixels);
            return;
        }
        pixel += pixelStep;
    }

    void EndRow() {
        if (packed) words.EndRow();
    }

private:
    bool packed = false;
    PixelCursor words;
    uint8_t* nextRow = nullptr;
    uint8_t* pixel = nullptr;
    intptr_t rowStep = 0;
    intptr_t bytesPerPixel = 0;
    intptr_t pixelStep = 0;
};
