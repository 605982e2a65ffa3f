// The cursor's one pass over the frame buffer. The frame buffer is uncached
// on the device, so every screen byte read or written is a bus access: the
// pass touches only the pixels whose cells change them, and a move handles
// the old and the new place in one walk, so that a pixel under both is
// written once rather than restored and drawn over again.
#include "device/cursor_pass.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "raster/memory_access.h"

namespace {

// One place of the cursor: the origin of its rectangle and the part of it on
// the screen, as half-open ranges of rows and columns. Rows run from the
// rectangle's top while below its bottom, rows above the screen skipped, up
// to the first row below it; the same for columns. The ranges are also kept
// inside the image, so a rectangle that does not match the image's size can
// never index past the buffers. They are worked out in 64 bits (top plus
// height may pass the 32-bit range) and then lie on the screen.
struct Place {
    bool onScreen = false;
    int32_t left = 0, top = 0;
    int32_t firstRow = 0, endRow = 0;
    int32_t firstColumn = 0, endColumn = 0;

    bool HasRow(int32_t y) const { return firstRow <= y && y < endRow; }
    bool HasColumn(int32_t x) const { return firstColumn <= x && x < endColumn; }
    // The image's cell over screen pixel (x, y) of this place: y - top and
    // x - left lie inside the image, so neither they nor the cell overflow.
    ptrdiff_t Cell(int32_t x, int32_t y, int32_t width) const {
        return static_cast<ptrdiff_t>(y - top) * width + (x - left);
    }
};

Place PlaceOf(const RECTL* rect, const CursorBuffers& cursor, const CursorScreen& screen) {
    Place place;
    if (!rect) return place;
    const int64_t firstRow = std::max<int64_t>(rect->top, 0);
    const int64_t endRow = std::min<int64_t>({rect->bottom, int64_t{rect->top} + cursor.height, screen.height});
    const int64_t firstColumn = std::max<int64_t>(rect->left, 0);
    const int64_t endColumn = std::min<int64_t>({rect->right, int64_t{rect->left} + cursor.width, screen.width});
    if (firstRow >= endRow || firstColumn >= endColumn) return place;
    place.onScreen = true;
    place.left = rect->left;
    place.top = rect->top;
    place.firstRow = static_cast<int32_t>(firstRow);
    place.endRow = static_cast<int32_t>(endRow);
    place.firstColumn = static_cast<int32_t>(firstColumn);
    place.endColumn = static_cast<int32_t>(endColumn);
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

// A cell's mask applied to a pixel's value: each byte ANDed with the AND
// byte, then XORed with the XOR byte.
uint32_t Masked(uint8_t andByte, uint8_t xorByte, uint32_t value) {
    return (value & (andByte * 0x01010101u)) ^ (xorByte * 0x01010101u);
}

// A run of one screen row's pixels, walked from column x by `step` (1 or
// -1), with the cells of the image leaving and arriving over column x.
// Indices rather than moving pointers: a walk to the left must not step a
// pointer to before the start of a buffer.
struct Run {
    uint8_t* row;
    ptrdiff_t x;
    ptrdiff_t count;
    ptrdiff_t step;
    ptrdiff_t leavingCell, arrivingCell;
};

// Each loop leaves a cell alone unless it changes its pixel: a cell that
// keeps every bit (AND 0xFF) and inverts none (XOR 0x00) is neither saved,
// drawn nor restored. The loops copy the buffer pointers into locals: a
// store through a byte pointer could otherwise, as far as the compiler
// knows, change them, and it would load them again for every pixel.
template <typename Pixels>
void Restore(const Pixels pixels, const CursorBuffers& cursor, const Run& run) {
    const uint8_t* const andMask = cursor.andMask;
    const uint8_t* const xorMask = cursor.xorMask;
    const uint8_t* const saveUnder = cursor.saveUnder;
    uint8_t* const row = run.row;
    const ptrdiff_t bytes = pixels.Bytes();
    const ptrdiff_t step = run.step;
    ptrdiff_t x = run.x;
    ptrdiff_t cell = run.leavingCell;
    for (ptrdiff_t n = run.count; n > 0; --n, x += step, cell += step) {
        if (andMask[cell] == 0xFF && xorMask[cell] == 0x00) continue;
        pixels.Store(row + x * bytes, pixels.Load(saveUnder + cell * bytes));
    }
}

template <typename Pixels>
void Draw(const Pixels pixels, const CursorBuffers& cursor, const Run& run) {
    const uint8_t* const andMask = cursor.andMask;
    const uint8_t* const xorMask = cursor.xorMask;
    uint8_t* const saveUnder = cursor.saveUnder;
    uint8_t* const row = run.row;
    const ptrdiff_t bytes = pixels.Bytes();
    const ptrdiff_t step = run.step;
    ptrdiff_t x = run.x;
    ptrdiff_t cell = run.arrivingCell;
    for (ptrdiff_t n = run.count; n > 0; --n, x += step, cell += step) {
        const uint8_t andByte = andMask[cell];
        const uint8_t xorByte = xorMask[cell];
        if (andByte == 0xFF && xorByte == 0x00) continue;
        uint8_t* const pixel = row + x * bytes;
        const uint32_t under = pixels.Load(pixel);
        pixels.Store(saveUnder + cell * bytes, under);
        pixels.Store(pixel, Masked(andByte, xorByte, under));
    }
}

// Pixels under both places. The old image's pixel holds its cell's mask
// applied to the saved value; the new one needs the new cell's mask applied
// to that same saved value, so nothing is read from the screen, and the
// pixel is written only when the two cells differ.
template <typename Pixels>
void Replace(const Pixels pixels, const CursorBuffers& cursor, const Run& run) {
    const uint8_t* const andMask = cursor.andMask;
    const uint8_t* const xorMask = cursor.xorMask;
    uint8_t* const saveUnder = cursor.saveUnder;
    uint8_t* const row = run.row;
    const ptrdiff_t bytes = pixels.Bytes();
    const ptrdiff_t step = run.step;
    ptrdiff_t x = run.x;
    ptrdiff_t leaving = run.leavingCell;
    ptrdiff_t arriving = run.arrivingCell;
    for (ptrdiff_t n = run.count; n > 0; --n, x += step, leaving += step, arriving += step) {
        const uint8_t oldAnd = andMask[leaving];
        const uint8_t oldXor = xorMask[leaving];
        const uint8_t newAnd = andMask[arriving];
        const uint8_t newXor = xorMask[arriving];
        const bool restores = oldAnd != 0xFF || oldXor != 0x00;
        const bool draws = newAnd != 0xFF || newXor != 0x00;
        uint8_t* const pixel = row + x * bytes;
        if (restores && draws) {
            const uint32_t under = pixels.Load(saveUnder + leaving * bytes);
            pixels.Store(saveUnder + arriving * bytes, under);
            if (oldAnd != newAnd || oldXor != newXor) pixels.Store(pixel, Masked(newAnd, newXor, under));
        } else if (restores) {
            pixels.Store(pixel, pixels.Load(saveUnder + leaving * bytes));
        } else if (draws) {
            const uint32_t under = pixels.Load(pixel);
            pixels.Store(saveUnder + arriving * bytes, under);
            pixels.Store(pixel, Masked(newAnd, newXor, under));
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
void Walk(const Pixels pixels, const CursorScreen& screen, const CursorBuffers& cursor, const Place& from,
          const Place& to) {
    const bool both = from.onScreen && to.onScreen;
    const int64_t dx = both ? int64_t{to.left} - from.left : 0;
    const int64_t dy = both ? int64_t{to.top} - from.top : 0;
    const bool upwards = dy < 0;
    const bool leftwards = dy == 0 && dx < 0;

    const Place& one = from.onScreen ? from : to;
    const int32_t firstRow = both ? std::min(from.firstRow, to.firstRow) : one.firstRow;
    const int32_t endRow = both ? std::max(from.endRow, to.endRow) : one.endRow;
    for (int32_t k = 0; k < endRow - firstRow; ++k) {
        const int32_t y = upwards ? endRow - 1 - k : firstRow + k;
        const bool leaving = from.onScreen && from.HasRow(y);
        const bool arriving = to.onScreen && to.HasRow(y);
        uint8_t* const row = screen.bits + static_cast<intptr_t>(y) * screen.stride;

        // A row under one place only: one run.
        if (leaving != arriving) {
            const Place& place = leaving ? from : to;
            Run run{row, place.firstColumn, place.endColumn - place.firstColumn, 1, 0, 0};
            const ptrdiff_t cell = place.Cell(place.firstColumn, y, cursor.width);
            if (leaving) {
                run.leavingCell = cell;
                Restore(pixels, cursor, run);
            } else {
                run.arrivingCell = cell;
                Draw(pixels, cursor, run);
            }
            continue;
        }
        if (!leaving) continue;  // a row between the two places

        // A row under both: its columns cut where either place starts or
        // ends, three pieces, each under the old place, the new one or both
        // (two column ranges that do not meet leave a gap under neither).
        const int32_t laterStart = std::max(from.firstColumn, to.firstColumn);
        const int32_t earlierEnd = std::min(from.endColumn, to.endColumn);
        const int32_t cuts[4] = {std::min(from.firstColumn, to.firstColumn), std::min(laterStart, earlierEnd),
                                 std::max(laterStart, earlierEnd), std::max(from.endColumn, to.endColumn)};
        for (int32_t p = 0; p < 3; ++p) {
            const int32_t piece = leftwards ? 2 - p : p;
            const int32_t first = cuts[piece];
            const int32_t end = cuts[piece + 1];
            const bool fromPiece = from.HasColumn(first);
            const bool toPiece = to.HasColumn(first);
            if (first == end || (!fromPiece && !toPiece)) continue;
            const int32_t x = leftwards ? end - 1 : first;
            Run run{row, x, end - first, leftwards ? -1 : 1, 0, 0};
            if (fromPiece) run.leavingCell = from.Cell(x, y, cursor.width);
            if (toPiece) run.arrivingCell = to.Cell(x, y, cursor.width);
            if (fromPiece && toPiece) {
                Replace(pixels, cursor, run);
            } else if (fromPiece) {
                Restore(pixels, cursor, run);
            } else {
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
