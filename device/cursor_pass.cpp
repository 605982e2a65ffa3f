// The cursor's one pass over the frame buffer. The frame buffer is uncached
// on the device, so every screen byte read or written is a bus access: the
// pass touches only the pixels whose cells change them, and a move handles
// the old and the new place in one walk, so that a pixel under both is
// written once rather than restored and drawn over again.
#include "device/cursor_pass.h"

#include <algorithm>
#include <cstddef>

#include "raster/memory_access.h"

namespace {

// Half-open range of screen rows or columns.
struct Span {
    int64_t first, end;
    bool Contains(int64_t v) const { return first <= v && v < end; }
};

// One place of the cursor: the origin of its rectangle and the part of it on
// the screen. Rows run from the rectangle's top while below its bottom, rows
// above the screen skipped, up to the first row below it; the same for
// columns. The spans are also kept inside the image, so a rectangle that
// does not match the image's size can never index past the buffers.
struct Place {
    bool onScreen = false;
    int64_t left = 0, top = 0;
    Span rows{0, 0}, columns{0, 0};
};

Place PlaceOf(const RECTL* rect, const CursorBuffers& cursor, const CursorScreen& screen) {
    Place place;
    if (!rect) return place;
    place.left = rect->left;
    place.top = rect->top;
    place.rows = {std::max<int64_t>(place.top, 0),
                  std::min<int64_t>({rect->bottom, place.top + cursor.height, screen.height})};
    place.columns = {std::max<int64_t>(place.left, 0),
                     std::min<int64_t>({rect->right, place.left + cursor.width, screen.width})};
    place.onScreen = place.rows.first < place.rows.end && place.columns.first < place.columns.end;
    return place;
}

// Bytes of a screen pixel that the cursor touches: byte 0, byte 1 above 8
// bits per pixel, byte 2 above 16. A fourth byte of a 32-bit pixel is left
// as it is.
int32_t TouchedBytes(int32_t bitsPerPixel) {
    return bitsPerPixel > 16 ? 3 : bitsPerPixel > 8 ? 2 : 1;
}

// How the touched bytes of a pixel, on the screen or in the save-under, are
// read and written: as one value whose bytes are the pixel's bytes. Every
// byte of a mask cell is the same, so a mask applied to the value acts on
// each byte alone, whatever order the bytes have in the value.
//
// The panel's 16-bit pixels at halfword-aligned addresses: one access each.
struct HalfwordPixels {
    int32_t Bytes() const { return 2; }
    uint32_t Load(const uint8_t* at) const { return LoadAligned<uint16_t>(at); }
    void Store(uint8_t* at, uint32_t value) const { StoreAligned<uint16_t>(at, static_cast<uint16_t>(value)); }
};

// Any other screen: the touched bytes one by one.
struct BytewisePixels {
    int32_t bytesPerPixel;
    int32_t touched;
    int32_t Bytes() const { return bytesPerPixel; }
    uint32_t Load(const uint8_t* at) const {
        uint32_t value = 0;
        for (int32_t b = 0; b < touched; ++b) value |= static_cast<uint32_t>(at[b]) << (8 * b);
        return value;
    }
    void Store(uint8_t* at, uint32_t value) const {
        for (int32_t b = 0; b < touched; ++b) at[b] = static_cast<uint8_t>(value >> (8 * b));
    }
};

// A cell changes its pixel unless it keeps every bit (AND 0xFF) and inverts
// none (XOR 0x00).
bool Changes(const CursorBuffers& cursor, size_t cell) {
    return cursor.andMask[cell] != 0xFF || cursor.xorMask[cell] != 0x00;
}

uint32_t Masked(const CursorBuffers& cursor, size_t cell, uint32_t value) {
    const uint32_t andBytes = cursor.andMask[cell] * 0x01010101u;
    const uint32_t xorBytes = cursor.xorMask[cell] * 0x01010101u;
    return (value & andBytes) ^ xorBytes;
}

// A run of one screen row's pixels, walked from `x` by `step` (1 or -1),
// with the cells of the image leaving and arriving over its first pixel.
struct Run {
    uint8_t* row;
    int64_t x;
    int64_t count;
    int64_t step;
    bool leaving, arriving;
    size_t leavingCell, arrivingCell;  // cells over the pixel at x
};

template <typename Pixels>
void Restore(const Pixels& pixels, const CursorBuffers& cursor, const Run& run) {
    const int32_t bytes = pixels.Bytes();
    for (int64_t n = 0; n < run.count; ++n) {
        const size_t cell = static_cast<size_t>(static_cast<int64_t>(run.leavingCell) + n * run.step);
        if (!Changes(cursor, cell)) continue;
        uint8_t* const pixel = run.row + (run.x + n * run.step) * bytes;
        pixels.Store(pixel, pixels.Load(cursor.saveUnder + cell * static_cast<size_t>(bytes)));
    }
}

template <typename Pixels>
void Draw(const Pixels& pixels, const CursorBuffers& cursor, const Run& run) {
    const int32_t bytes = pixels.Bytes();
    for (int64_t n = 0; n < run.count; ++n) {
        const size_t cell = static_cast<size_t>(static_cast<int64_t>(run.arrivingCell) + n * run.step);
        if (!Changes(cursor, cell)) continue;
        uint8_t* const pixel = run.row + (run.x + n * run.step) * bytes;
        const uint32_t under = pixels.Load(pixel);
        pixels.Store(cursor.saveUnder + cell * static_cast<size_t>(bytes), under);
        pixels.Store(pixel, Masked(cursor, cell, under));
    }
}

// Pixels under both places. The old image's pixel holds its cell's mask
// applied to the saved value; the new one needs the new cell's mask applied
// to that same saved value, so nothing is read from the screen, and the
// pixel is written only when the two cells differ.
template <typename Pixels>
void Replace(const Pixels& pixels, const CursorBuffers& cursor, const Run& run) {
    const int32_t bytes = pixels.Bytes();
    for (int64_t n = 0; n < run.count; ++n) {
        const size_t leaving = static_cast<size_t>(static_cast<int64_t>(run.leavingCell) + n * run.step);
        const size_t arriving = static_cast<size_t>(static_cast<int64_t>(run.arrivingCell) + n * run.step);
        const bool restores = Changes(cursor, leaving);
        const bool draws = Changes(cursor, arriving);
        if (!restores && !draws) continue;
        uint8_t* const pixel = run.row + (run.x + n * run.step) * bytes;
        uint8_t* const newSaved = cursor.saveUnder + arriving * static_cast<size_t>(bytes);
        if (!restores) {
            const uint32_t under = pixels.Load(pixel);
            pixels.Store(newSaved, under);
            pixels.Store(pixel, Masked(cursor, arriving, under));
            continue;
        }
        const uint32_t under = pixels.Load(cursor.saveUnder + leaving * static_cast<size_t>(bytes));
        if (!draws) {
            pixels.Store(pixel, under);
            continue;
        }
        pixels.Store(newSaved, under);
        if (cursor.andMask[leaving] != cursor.andMask[arriving] || cursor.xorMask[leaving] != cursor.xorMask[arriving]) {
            pixels.Store(pixel, Masked(cursor, arriving, under));
        }
    }
}

// The walk. Both places share one save-under, so a pass that moves the
// image reads each cell's old saved bytes before it overwrites them with new
// ones. Cell c lies over pixel Q at the old place and over P = Q + D at the
// new one, D being the distance moved: the old bytes of c are read at Q and
// the new ones written at P. So every pixel must come after the one D before
// it: rows top to bottom when the image moves down, bottom to top when it
// moves up; within one row (D vertical 0) columns left to right when it
// moves right, right to left when it moves left. The writes a pixel makes
// depend only on its own two cells, so this order changes no result.
template <typename Pixels>
void Walk(const Pixels& pixels, const CursorScreen& screen, const CursorBuffers& cursor, const Place& from,
          const Place& to) {
    const bool both = from.onScreen && to.onScreen;
    const int64_t dx = both ? to.left - from.left : 0;
    const int64_t dy = both ? to.top - from.top : 0;
    const bool upwards = dy < 0;
    const bool leftwards = dy == 0 && dx < 0;

    Span rows = from.onScreen ? from.rows : to.rows;
    if (both) rows = {std::min(from.rows.first, to.rows.first), std::max(from.rows.end, to.rows.end)};
    const size_t width = static_cast<size_t>(cursor.width);
    for (int64_t k = 0; k < rows.end - rows.first; ++k) {
        const int64_t y = upwards ? rows.end - 1 - k : rows.first + k;
        const bool leaving = from.onScreen && from.rows.Contains(y);
        const bool arriving = to.onScreen && to.rows.Contains(y);
        if (!leaving && !arriving) continue;

        // The row's columns cut where either place starts or ends: at most
        // three pieces, each under the old place, the new one or both.
        int64_t cuts[4];
        int32_t cutCount = 0;
        if (leaving) {
            cuts[cutCount++] = from.columns.first;
            cuts[cutCount++] = from.columns.end;
        }
        if (arriving) {
            cuts[cutCount++] = to.columns.first;
            cuts[cutCount++] = to.columns.end;
        }
        std::sort(cuts, cuts + cutCount);

        uint8_t* const row = screen.bits + static_cast<intptr_t>(y) * screen.stride;
        for (int32_t p = 0; p + 1 < cutCount; ++p) {
            const int32_t piece = leftwards ? cutCount - 2 - p : p;
            const int64_t first = cuts[piece];
            const int64_t end = cuts[piece + 1];
            if (first == end) continue;
            Run run{};
            run.row = row;
            run.step = leftwards ? -1 : 1;
            run.x = leftwards ? end - 1 : first;
            run.count = end - first;
            run.leaving = leaving && from.columns.Contains(first);
            run.arriving = arriving && to.columns.Contains(first);
            if (run.leaving) {
                run.leavingCell = static_cast<size_t>(y - from.top) * width + static_cast<size_t>(run.x - from.left);
            }
            if (run.arriving) {
                run.arrivingCell = static_cast<size_t>(y - to.top) * width + static_cast<size_t>(run.x - to.left);
            }
            if (run.leaving && run.arriving) {
                Replace(pixels, cursor, run);
            } else if (run.leaving) {
                Restore(pixels, cursor, run);
            } else if (run.arriving) {
                Draw(pixels, cursor, run);
            }
        }
    }
}

}  // namespace

void CursorPass(const CursorScreen& screen, const CursorBuffers& cursor, const RECTL* from, const RECTL* to) {
    const Place leaving = PlaceOf(from, cursor, screen);
    const Place arriving = PlaceOf(to, cursor, screen);
    if (!leaving.onScreen && !arriving.onScreen) return;
    const bool halfwords = screen.bitsPerPixel == 16 && IsAlignedFor<uint16_t>(screen.bits) &&
                           screen.stride % 2 == 0 && IsAlignedFor<uint16_t>(cursor.saveUnder);
    if (halfwords) {
        Walk(HalfwordPixels{}, screen, cursor, leaving, arriving);
    } else {
        Walk(BytewisePixels{screen.bitsPerPixel / 8, TouchedBytes(screen.bitsPerPixel)}, screen, cursor, leaving,
             arriving);
    }
}
