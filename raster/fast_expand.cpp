// Copies from 1-bit and 4-bit sources that expand each source pixel through
// a colour table of 2 or 16 entries, built once per call: entry i is i, then
// lookupTable[i] when there is a table, then convertFunction(converterState,
// entry) when there is a function. The destination receives the entry's low
// 8 or 16 bits. Rows run top-down and pixels left to right.
#include "raster/fast_blits.h"
#include "raster/fast_rows.h"
#include "raster/row_parts.h"

namespace {

template <typename Pixel, int32_t entryCount>
struct ColorTable {
    Pixel entries[entryCount];

    explicit ColorTable(const BltParams& params) {
        for (int32_t i = 0; i < entryCount; ++i) {
            ULONG entry = static_cast<ULONG>(i);
            if (params.lookupTable) entry = params.lookupTable[entry];
            if (params.convertFunction) entry = params.convertFunction(params.converterState, entry);
            entries[i] = static_cast<Pixel>(entry);
        }
    }
};

// A source row is split at its bytes (raster/row_parts.h): a 1-bit row
// starting at column x0 takes the (-x0) mod 8 pixels left in the low bits
// of its first byte, then whole bytes of eight pixels (bit 7 first), then
// the fewer than eight pixels left over in the high bits of the byte after
// them; a 4-bit row starting at an odd column begins with the low nibble of
// its first byte. Within a byte the first pixel is in its most significant
// bits.
template <typename Pixel, int32_t bitsPerPixel>
HRESULT Expand(const BltParams& params) {
    constexpr int32_t pixelsPerByte = 8 / bitsPerPixel;
    constexpr uint32_t pixelMask = (1u << bitsPerPixel) - 1;
    const RECTL& destRect = *params.destRect;
    const RECTL& sourceRect = *params.sourceRect;
    const RectSize size = SizeOf(destRect);
    const ColorTable<Pixel, 1 << bitsPerPixel> table(params);
    const int32_t phase = sourceRect.left & (pixelsPerByte - 1);  // the first pixel's place in its byte
    const RowParts parts = SplitRow(phase, pixelsPerByte, size.width);
    const int32_t firstByteOfGroups = parts.head > 0 ? 1 : 0;
    for (int32_t row = 0; row < size.rows; ++row) {
        const uint8_t* const s = PackedRow(params.source, sourceRect.left, sourceRect.top + row, bitsPerPixel);
        uint8_t* const d = PixelRow(params.dest, destRect.left, destRect.top + row, sizeof(Pixel));
        WalkRow(
            parts,
            [&](int32_t first, int32_t n) {
                // The head from the first pixel's place in the first byte on,
                // the tail from the first pixel of the byte after the whole
                // ones.
                const bool head = first == 0 && parts.head > 0;
                const uint32_t bits = head ? s[0] : s[firstByteOfGroups + parts.groups];
                int32_t index = head ? phase : 0;
                for (uint8_t* at = d + first * int32_t{sizeof(Pixel)}; n > 0; --n, ++index, at += sizeof(Pixel)) {
                    const int32_t shift = 8 - bitsPerPixel * (index + 1);
                    StorePixel<Pixel>(at, table.entries[(bits >> shift) & pixelMask]);
                }
            },
            [&](int32_t first, int32_t bytes) {
                const uint8_t* byte = s + firstByteOfGroups;
                uint8_t* at = d + first * int32_t{sizeof(Pixel)};
                for (; bytes > 0; --bytes, ++byte) {
                    const uint32_t bits = *byte;
                    for (int32_t shift = 8 - bitsPerPixel; shift >= 0; shift -= bitsPerPixel, at += sizeof(Pixel))
                        StorePixel<Pixel>(at, table.entries[(bits >> shift) & pixelMask]);
                }
            });
    }
    return S_OK;
}

}  // namespace

HRESULT Expand1To8(DisplayEngine*, BltParams* params) { return Expand<uint8_t, 1>(*params); }
HRESULT Expand1To16(DisplayEngine*, BltParams* params) { return Expand<uint16_t, 1>(*params); }
HRESULT Expand4To8(DisplayEngine*, BltParams* params) { return Expand<uint8_t, 4>(*params); }
HRESULT Expand4To16(DisplayEngine*, BltParams* params) { return Expand<uint16_t, 4>(*params); }
