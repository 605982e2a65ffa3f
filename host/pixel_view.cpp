/*
 * Reads and writes single pixels in packed rows. Get and Set share one addressing scheme: Row
 * gives the start of the row, x times the depth gives a bit offset, and the depth selects how the
 * bytes are combined. Both test Contains first, so they touch no memory for coordinates outside
 * the view. Fill goes through Set pixel by pixel.
 */
#include "host/pixel_view.h"

namespace kdxhost {

namespace {
constexpr int32_t bitsPerPixelByFormatCode[10] = {0, 1, 4, 8, 16, 24, 32, 4, 8, 2};
}

int32_t BitsPerPixelOfFormat(uint32_t formatCode) {
    return formatCode < 10 ? bitsPerPixelByFormatCode[formatCode] : 0;
}

bool IsRunLengthFormat(uint32_t formatCode) { return formatCode == 7 || formatCode == 8; }

uint32_t PixelView::Get(int32_t x, int32_t y) const {
    if (!Contains(x, y)) return 0;
    const uint8_t* row = Row(y);
    // Widened before multiplying, because at 32 bpp the product overflows 32 bits from x =
    // 67108864.
    const int64_t bitOffset = static_cast<int64_t>(x) * bitsPerPixel;
    const uint8_t* p = row + (bitOffset >> 3);
    switch (bitsPerPixel) {
        case 1:
        case 2:
        case 4: {
            // At 2 bpp, x = 5 gives bit offset 10: byte 1, bit 2 within it, and a shift of 8 - 2 -
            // 2 = 4.
            const int shift = 8 - bitsPerPixel - static_cast<int>(bitOffset & 7);
            return (*p >> shift) & ((1u << bitsPerPixel) - 1);
        }
        case 8: return p[0];
        case 16: return p[0] | (uint32_t{p[1]} << 8);
        case 24: return p[0] | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16);
        case 32: return p[0] | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
        default: return 0;
    }
}

void PixelView::Set(int32_t x, int32_t y, uint32_t value) const {
    if (!Contains(x, y)) return;
    uint8_t* row = Row(y);
    const int64_t bitOffset = static_cast<int64_t>(x) * bitsPerPixel;
    uint8_t* p = row + (bitOffset >> 3);
    switch (bitsPerPixel) {
        case 1:
        case 2:
        case 4: {
            const int shift = 8 - bitsPerPixel - static_cast<int>(bitOffset & 7);
            // The mask preserves the neighbours in the byte and drops value bits above the depth.
            const uint32_t mask = ((1u << bitsPerPixel) - 1) << shift;
            *p = static_cast<uint8_t>((*p & ~mask) | ((value << shift) & mask));
            return;
        }
        case 32: p[3] = static_cast<uint8_t>(value >> 24); [[fallthrough]];
        case 24: p[2] = static_cast<uint8_t>(value >> 16); [[fallthrough]];
        case 16: p[1] = static_cast<uint8_t>(value >> 8); [[fallthrough]];
        case 8: p[0] = static_cast<uint8_t>(value); return;
        default: return;
    }
}

void PixelView::Fill(uint32_t value) const {
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) Set(x, y, value);
}

uint32_t ExpandRgb565(uint32_t pixel) {
    const uint32_t r = (pixel >> 11) & 0x1F, g = (pixel >> 5) & 0x3F, b = pixel & 0x1F;
    // Red 0x10 becomes 0x80 | 0x04 = 0x84.
    return ((r << 3 | r >> 2) << 16) | ((g << 2 | g >> 4) << 8) | (b << 3 | b >> 2);
}

}  // namespace kdxhost
