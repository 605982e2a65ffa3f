// Solid colour through a 1-bit mask: where the mask bit is 1 the destination
// pixel becomes P, where it is 0 the pixel is not touched. Mask bits are
// taken most significant first, starting at bit 0x80 >> (maskRect.left mod 8)
// of the byte that holds the mask's first column. Rows run top-down and
// pixels left to right.
#include "raster/fast_blits.h"
#include "raster/fast_rows.h"

namespace {

template <typename Pixel>
HRESULT MaskedSolid(const BltParams& params) {
    const RECTL& destRect = *params.destRect;
    const RECTL& maskRect = *params.maskRect;
    const RectSize size = SizeOf(destRect);
    const Pixel p = static_cast<Pixel>(params.fillColor);
    const uint32_t firstBit = 0x80u >> (maskRect.left & 7);
    for (int32_t row = 0; row < size.rows; ++row) {
        const uint8_t* m = PackedRow(params.mask, maskRect.left, maskRect.top + row, 1);
        uint8_t* d = PixelRow(params.dest, destRect.left, destRect.top + row, sizeof(Pixel));
        uint32_t bits = *m;
        uint32_t bit = firstBit;
        for (int32_t i = 0; i < size.width; ++i, d += sizeof(Pixel)) {
            if (bits & bit) StorePixel<Pixel>(d, p);
            bit >>= 1;
            if (bit == 0 && i + 1 < size.width) {
                bits = *++m;
                bit = 0x80;
            }
        }
    }
    return S_OK;
}

}  // namespace

HRESULT MaskedSolid8(DisplayEngine*, BltParams* params) { return MaskedSolid<uint8_t>(*params); }
HRESULT MaskedSolid16(DisplayEngine*, BltParams* params) { return MaskedSolid<uint16_t>(*params); }
