// Loops that need no source: solid fills, inverting and XOR with a solid
// colour. Rows run top-down and pixels left to right; no direction flag is
// read.
#include <cstring>
#include <cwchar>

#include "raster/fast_blits.h"
#include "raster/fast_rows.h"

namespace {

// Applies wordOp to the whole aligned 32-bit words of each row and pixelOp to
// the head of pixels before the first aligned word (never more than the row)
// and to the tail after the last. The split follows the address of each
// row's first pixel; a 16-bit row at an odd address is done pixel by pixel.
template <typename Pixel, typename PixelOp, typename WordOp>
void ForEachRowInWords(const BltParams& params, PixelOp pixelOp, WordOp wordOp) {
    constexpr int32_t pixelsPerWord = 4 / sizeof(Pixel);
    const RECTL& rect = *params.destRect;
    const RectSize size = SizeOf(rect);
    for (int32_t row = 0; row < size.rows; ++row) {
        uint8_t* at = PixelRow(params.dest, rect.left, rect.top + row, sizeof(Pixel));
        int32_t left = size.width;
        const int32_t misalignment = static_cast<int32_t>(reinterpret_cast<uintptr_t>(at) & 3);
        int32_t head = misalignment % sizeof(Pixel) != 0 ? left : ((4 - misalignment) & 3) / int32_t{sizeof(Pixel)};
        if (head > left) head = left;
        left -= head;
        for (; head > 0; --head, at += sizeof(Pixel)) StorePixel<Pixel>(at, pixelOp(LoadPixel<Pixel>(at)));
        // After the head, at is on a word boundary (or the row is done).
        for (; left >= pixelsPerWord; left -= pixelsPerWord, at += 4)
            StoreAligned<uint32_t>(at, wordOp(LoadAligned<uint32_t>(at)));
        for (; left > 0; --left, at += sizeof(Pixel)) StorePixel<Pixel>(at, pixelOp(LoadPixel<Pixel>(at)));
    }
}

}  // namespace

HRESULT FillSolid8(DisplayEngine*, BltParams* params) {
    const RECTL& rect = *params->destRect;
    const RectSize size = SizeOf(rect);
    const int value = static_cast<uint8_t>(params->fillColor);
    for (int32_t row = 0; row < size.rows; ++row)
        std::memset(PixelRow(params->dest, rect.left, rect.top + row, 1), value, static_cast<size_t>(size.width));
    return S_OK;
}

namespace {

// The 16-bit fill never reads the destination (frame-buffer memory is
// uncached) and stores as wide as the machine allows: a run of pixels goes
// to the C library's wide-character fill, whose unit is one pixel where
// wchar_t has 16 bits and a pair of pixels where it has 32, and which the
// library tunes for its machine (on the workstation it stores 32 bytes at a
// time, twice what the compiler's own loop stores). The fill's unit must be
// aligned, so a pixel before the first aligned unit and one after the last
// are stored on their own; a run at an odd address is stored in blocks of P
// copied from a small row of P instead (the two bytes of P simply follow
// each other from the first byte on). A rectangle of whole rows of a top-down surface whose
// rows follow each other without padding is one run.
void FillRun16(uint8_t* at, int64_t count, uint16_t value) {
    constexpr int32_t blockPixels = 32;
    using Unit = wchar_t;
    constexpr int64_t pixelsPerUnit = sizeof(Unit) / sizeof(uint16_t);
    static_assert(sizeof(Unit) == 2 || sizeof(Unit) == 4, "the wide fill's unit is one or two pixels");
    const uintptr_t address = reinterpret_cast<uintptr_t>(at);
    if (address % sizeof(uint16_t) == 0) {
        for (; count > 0 && reinterpret_cast<uintptr_t>(at) % alignof(Unit) != 0; --count, at += sizeof(uint16_t))
            StorePixel<uint16_t>(at, value);
        const int64_t units = count / pixelsPerUnit;
        if (units > 0) {
            const uint32_t unitValue = pixelsPerUnit == 1 ? value : value * 0x00010001u;
            // at is aligned for the unit here (the loop above saw to it).
            Unit* unitsAt = static_cast<Unit*>(static_cast<void*>(at));
            std::wmemset(unitsAt, static_cast<Unit>(unitValue), static_cast<size_t>(units));
            at += units * sizeof(Unit);
            count -= units * pixelsPerUnit;
        }
        for (; count > 0; --count, at += sizeof(uint16_t)) StorePixel<uint16_t>(at, value);
        return;
    }
    uint16_t block[blockPixels];
    for (uint16_t& pixel : block) pixel = value;
    for (; count >= blockPixels; count -= blockPixels, at += sizeof block) std::memcpy(at, block, sizeof block);
    std::memcpy(at, block, static_cast<size_t>(count) * sizeof(uint16_t));
}

}  // namespace

HRESULT FillSolid16(DisplayEngine*, BltParams* params) {
    const uint16_t value = static_cast<uint16_t>(params->fillColor);
    const RECTL& rect = *params->destRect;
    const RectSize size = SizeOf(rect);
    const EngineSurface* dest = params->dest;
    const bool oneRun = size.rows > 0 && rect.left == 0 && size.width == dest->width &&
                        dest->stride == int64_t{size.width} * 2;
    if (oneRun) {
        FillRun16(PixelRow(dest, 0, rect.top, sizeof(uint16_t)), int64_t{size.width} * size.rows, value);
        return S_OK;
    }
    for (int32_t row = 0; row < size.rows; ++row)
        FillRun16(PixelRow(dest, rect.left, rect.top + row, sizeof(uint16_t)), size.width, value);
    return S_OK;
}

HRESULT InvertDest8(DisplayEngine*, BltParams* params) {
    ForEachRowInWords<uint8_t>(
        *params, [](uint8_t d) { return static_cast<uint8_t>(~d); }, [](uint32_t d) { return ~d; });
    return S_OK;
}

HRESULT InvertDest16(DisplayEngine*, BltParams* params) {
    ForEachRowInWords<uint16_t>(
        *params, [](uint16_t d) { return static_cast<uint16_t>(~d); }, [](uint32_t d) { return ~d; });
    return S_OK;
}

HRESULT XorSolid8(DisplayEngine*, BltParams* params) {
    const uint8_t p = static_cast<uint8_t>(params->fillColor);
    const uint32_t p4 = p * 0x01010101u;  // P in all four bytes of a word
    ForEachRowInWords<uint8_t>(
        *params, [p](uint8_t d) { return static_cast<uint8_t>(d ^ p); }, [p4](uint32_t d) { return d ^ p4; });
    return S_OK;
}
