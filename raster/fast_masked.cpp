// Solid colour through a 1-bit mask: where the mask bit is 1 the destination
// pixel becomes P, where it is 0 the pixel is not touched. Mask bits are
// taken most significant first, starting at bit 0x80 >> (maskRect.left mod 8)
// of the byte that holds the mask's first column. Rows run top-down and
// pixels left to right.
#include "raster/fast_blits.h"
#include "raster/fast_rows.h"
#include "raster/row_parts.h"

namespace {

// Each row is split at the mask's bytes (raster/row_parts.h): the partial
// bytes at the two ends are done pixel by pixel, reading no mask byte past
// the row's last pixel, and the whole bytes between them whole: an empty
// byte skips its eight pixels, a full one stores them as aligned words of P
// where the row's words allow, and a partial one stores P into each pixel
// whose bit is set. That last store goes either to the pixel or, for a clear
// bit, to a scratch pixel, chosen by a select rather than a branch: text
// masks mix set and clear bits unpredictably, and the destination (the
// uncached frame buffer) is never read.
template <typename Pixel>
HRESULT MaskedSolid(const BltParams& params) {
    constexpr int32_t pixelBytes = sizeof(Pixel);
    constexpr int32_t wordsPerByte = 8 * pixelBytes / 4;  // words of eight pixels
    const RECTL& destRect = *params.destRect;
    const RECTL& maskRect = *params.maskRect;
    const RectSize size = SizeOf(destRect);
    const Pixel p = static_cast<Pixel>(params.fillColor);
    uint32_t word = p;
    for (int32_t shift = 8 * pixelBytes; shift < 32; shift *= 2) word |= word << shift;
    Pixel scratch = p;
    const RowParts parts = SplitRow(maskRect.left & 7, 8, size.width);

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
        uint8_t* const d = PixelRow(params.dest, destRect.left, destRect.top + row, pixelBytes);
        WalkRow(
            parts,
            [&](int32_t first, int32_t n) {
                // The head lies in the row's first mask byte, from its bit
                // 7 - (maskRect.left mod 8) on; the tail in the byte after
                // the whole ones, from bit 7 on.
                const int32_t from = first == 0 ? 7 - (maskRect.left & 7) : 7;
                storeBits(m[first == 0 ? 0 : (parts.head > 0 ? 1 : 0) + parts.groups], from, from - n + 1,
                          d + first * pixelBytes);
            },
            [&](int32_t first, int32_t bytes) {
                const uint8_t* mask = m + (parts.head > 0 ? 1 : 0);
                uint8_t* at = d + first * pixelBytes;
                const bool aligned = IsAlignedFor<Pixel>(at);
                const bool wordsAligned = IsAlignedFor<uint32_t>(at);
                for (; bytes > 0; --bytes, ++mask, at += 8 * pixelBytes) {
                    const uint32_t bits = *mask;
                    if (bits == 0) continue;
                    if (bits == 0xFF) {
                        if (wordsAligned) {
                            for (int32_t k = 0; k < wordsPerByte; ++k) StoreAligned<uint32_t>(at + 4 * k, word);
                            continue;
                        }
                    }
                    if (aligned) {
                        storeByte(bits, at);
                    } else {
                        storeBits(bits, 7, 0, at);
                    }
                }
            });
    }
    return S_OK;
}

}  // namespace

HRESULT MaskedSolid8(DisplayEngine*, BltParams* params) { return MaskedSolid<uint8_t>(*params); }
HRESULT MaskedSolid16(DisplayEngine*, BltParams* params) { return MaskedSolid<uint16_t>(*params); }
