// Copies from 1-bit and 4-bit sources that expand each source pixel through
// a colour table of 2 or 16 entries, built once per call: entry i is i, then
// lookupTable[i] when there is a table, then convertFunction(converterState,
// entry) when there is a function. The destination receives the entry's low
// 8 or 16 bits. Rows run top-down and pixels left to right.
#include <algorithm>

#include "raster/fast_blits.h"
#include "raster/fast_rows.h"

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

// A 1-bit source row starting at column x0 is taken in three parts: the
// (-x0) mod 8 pixels left in the low bits of the first byte, whole bytes of
// eight pixels (bit 7 first), and the fewer than eight pixels left over in
// the high bits of the byte after them.
template <typename Pixel>
HRESULT Expand1(const BltParams& params) {
    const RECTL& destRect = *params.destRect;
    const RECTL& sourceRect = *params.sourceRect;
    const RectSize size = SizeOf(destRect);
    const ColorTable<Pixel, 2> table(params);
    const int32_t firstBit = sourceRect.left & 7;
    const int32_t lead = std::min((8 - firstBit) & 7, size.width);
    const int32_t wholeBytes = (size.width - lead) >> 3;
    const int32_t tail = (size.width - lead) & 7;
    for (int32_t row = 0; row < size.rows; ++row) {
        const uint8_t* s = PackedRow(params.source, sourceRect.left, sourceRect.top + row, 1);
        uint8_t* d = PixelRow(params.dest, destRect.left, destRect.top + row, sizeof(Pixel));
        if (lead > 0) {
            const uint32_t bits = *s++;
            for (int32_t i = 0; i < lead; ++i, d += sizeof(Pixel))
                StorePixel<Pixel>(d, table.entries[(bits >> (7 - firstBit - i)) & 1]);
        }
        for (int32_t n = 0; n < wholeBytes; ++n) {
            const uint32_t bits = *s++;
            for (int32_t bit = 7; bit >= 0; --bit, d += sizeof(Pixel))
                StorePixel<Pixel>(d, table.entries[(bits >> bit) & 1]);
        }
        if (tail > 0) {
            const uint32_t bits = *s;
            for (int32_t i = 0; i < tail; ++i, d += sizeof(Pixel))
                StorePixel<Pixel>(d, table.entries[(bits >> (7 - i)) & 1]);
        }
    }
    return S_OK;
}

// A 4-bit source row starting at an odd column begins with the low nibble of
// its first byte; at an even column, with the high nibble.
template <typename Pixel>
HRESULT Expand4(const BltParams& params) {
    const RECTL& destRect = *params.destRect;
    const RECTL& sourceRect = *params.sourceRect;
    const RectSize size = SizeOf(destRect);
    const ColorTable<Pixel, 16> table(params);
    const bool startsLow = (sourceRect.left & 1) != 0;
    for (int32_t row = 0; row < size.rows; ++row) {
        const uint8_t* s = PackedRow(params.source, sourceRect.left, sourceRect.top + row, 4);
        uint8_t* d = PixelRow(params.dest, destRect.left, destRect.top + row, sizeof(Pixel));
        int32_t left = size.width;
        if (startsLow && left > 0) {
            StorePixel<Pixel>(d, table.entries[*s++ & 0x0F]);
            d += sizeof(Pixel);
            --left;
        }
        for (; left >= 2; left -= 2, ++s, d += 2 * sizeof(Pixel)) {
            StorePixel<Pixel>(d, table.entries[*s >> 4]);
            StorePixel<Pixel>(d + sizeof(Pixel), table.entries[*s & 0x0F]);
        }
        if (left > 0) StorePixel<Pixel>(d, table.entries[*s >> 4]);
    }
    return S_OK;
}

}  // namespace

HRESULT Expand1To8(DisplayEngine*, BltParams* params) { return Expand1<uint8_t>(*params); }
HRESULT Expand1To16(DisplayEngine*, BltParams* params) { return Expand1<uint16_t>(*params); }
HRESULT Expand4To8(DisplayEngine*, BltParams* params) { return Expand4<uint8_t>(*params); }
HRESULT Expand4To16(DisplayEngine*, BltParams* params) { return Expand4<uint16_t>(*params); }
