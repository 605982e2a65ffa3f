// A view of packed pixel rows: where row 0 starts, the signed distance from
// one row to the next, the size and the depth. Get and Set follow the pixel
// packing rules every surface of the system uses:
//   - below 8 bits per pixel, pixels are packed in address order and the
//     first pixel of a byte occupies its most significant bits;
//   - 8 bpp is one byte, 16 bpp a little-endian 16-bit unit, 24 bpp three
//     bytes with the least significant first, 32 bpp a little-endian word.
// The view owns nothing; Bitmap, DeviceBitmap and the screen hand them out.
#pragma once

#include <cstdint>

namespace kdxhost {

struct PixelView {
    uint8_t* scan0 = nullptr;  // first byte of row 0
    intptr_t delta = 0;        // bytes from row y to row y + 1; negative for bottom-up memory
    int32_t width = 0;
    int32_t height = 0;
    int32_t bitsPerPixel = 0;  // 1, 2, 4, 8, 16, 24 or 32; 0 for memory without pixels

    bool Contains(int32_t x, int32_t y) const {
        return scan0 && bitsPerPixel > 0 && x >= 0 && y >= 0 && x < width && y < height;
    }
    uint8_t* Row(int32_t y) const { return scan0 + static_cast<intptr_t>(y) * delta; }

    // The pixel value at (x, y); 0 outside the view.
    uint32_t Get(int32_t x, int32_t y) const;
    // Stores the low bitsPerPixel bits of value at (x, y); nothing outside the view.
    void Set(int32_t x, int32_t y, uint32_t value) const;
    void Fill(uint32_t value) const;
};

// Bits per pixel of a platform bitmap format code: 1 = 1, 2 = 4, 3 = 8,
// 4 = 16, 5 = 24, 6 = 32, 7 = 4 and 8 = 8 (the run-length codes, by their
// decoded depth), 9 = 2; 0 for any other code.
int32_t BitsPerPixelOfFormat(uint32_t formatCode);

// True for the two run-length-encoded format codes (7 and 8).
bool IsRunLengthFormat(uint32_t formatCode);

// Expands an RGB 5-6-5 pixel to 0x00RRGGBB, replicating the top bits of each
// channel into its low bits (0xFFFF is white 0xFFFFFF).
uint32_t ExpandRgb565(uint32_t pixel);

}  // namespace kdxhost
