// Solid colour through a 1-bit mask: where the mask bit is 1 the destination
// pixel becomes P, where it is 0 the pixel is not touched. Mask bits are
// taken most significant first, starting at bit 0x80 >> (maskRect.left mod 8)
// of the byte that holds the mask's first column. Rows run top-down and
// pixels left to right.
#include <cstring>
#include <memory>

#include "raster/fast_blits.h"
#include "raster/fast_rows.h"

namespace {

// Mask bytes are taken whole: an empty byte skips its eight pixels, a full
// one stores them as one block of P, and a partial one stores P into each
// pixel whose bit is set. That last store goes either to the pixel or, for a
// clear bit, to a scratch pixel, chosen by a select rather than a branch:
// text masks mix set and clear bits unpredictably, and the destination (the
// uncached frame buffer) is never read. The partial bytes at the two ends of
// a row are done pixel by pixel, reading no mask byte past the row's last
// pixel.
template <typename Pixel>
HRESULT MaskedSolid(const BltParams& params) {
    constexpr int32_t pixelBytes = sizeof(Pixel);
    const RECTL& destRect = *params.destRect;
    const RECTL& maskRect = *params.maskRect;
    const RectSize size = SizeOf(destRect);
    const Pixel p = static_cast<Pixel>(params.fillColor);
    Pixel block[8];
    for (Pixel& pixel : block) pixel = p;
    Pixel scratch = p;
    const int32_t firstBit = maskRect.left & 7;

    // The pixels of one mask byte, from bit `from` (7 = leftmost) down to
    // bit `to`, with pixel `from` at d.
    auto storeBits = [&](uint32_t bits, int32_t from, int32_t to, uint8_t* d) {
        for (int32_t bit = from; bit >= to; --bit, d += pixelBytes) {
            uint8_t* target = ((bits >> bit) & 1) != 0 ? d : reinterpret_cast<uint8_t*>(&scratch);
            StorePixel<Pixel>(target, p);
        }
    };
    // All eight, written out, for a row whose pixels are aligned (as the
    // scratch pixel is): each store is a plain aligned store.
    auto storeByte = [&](uint32_t bits, uint8_t* d) {
        auto put = [&](uint32_t bit, int32_t index) {
            uint8_t* target = (bits & bit) != 0 ? d + index * pixelBytes : reinterpret_cast<uint8_t*>(&scratch);
            StoreAligned<Pixel>(target, p);
        };
        put(0x80, 0), put(0x40, 1), put(0x20, 2), put(0x10, 3), put(0x08, 4), put(0x04, 5), put(0x02, 6), put(0x01, 7);
    };

    for (int32_t row = 0; row < size.rows; ++row) {
        const uint8_t* m = PackedRow(params.mask, maskRect.left, maskRect.top + row, 1);
        uint8_t* d = PixelRow(params.dest, destRect.left, destRect.top + row, pixelBytes);
        int32_t left = size.width;
        if (firstBit != 0 && left > 0) {
            const int32_t count = left < 8 - firstBit ? left : 8 - firstBit;
            storeBits(*m++, 7 - firstBit, 8 - firstBit - count, d);
            d += count * pixelBytes;
            left -= count;
        }
        const bool aligned = IsAlignedFor<Pixel>(d);
        for (; left >= 8; left -= 8, d += 8 * pixelBytes) {
            const uint32_t bits = *m++;
            if (bits == 0) continue;
            if (bits == 0xFF) {
                std::memcpy(d, block, sizeof block);
            } else if (aligned) {
                storeByte(bits, d);
            } else {
                storeBits(bits, 7, 0, d);
            }
        }
        if (left > 0) storeBits(*m, 7, 8 - left, d);
    }
    return S_OK;
}

}  // namespace

HRESULT MaskedSolid8(DisplayEngine*, BltParams* params) { return MaskedSolid<uint8_t>(*params); }
HRESULT MaskedSolid16(DisplayEngine*, BltParams* params) { return MaskedSolid<uint16_t>(*params); }
