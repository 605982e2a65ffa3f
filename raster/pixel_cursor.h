// A cursor that walks one rectangle of a surface row by row, in either
// horizontal and either vertical direction, reading (or, below 8 bpp,
// writing) one pixel at a time.
//
// 24-bpp surfaces are walked byte-wise, three bytes per pixel. Every other
// depth is walked a 32-bit word at a time: the word that holds the current
// pixel is kept in the cursor, and a packed position counter says where in
// the word the cursor stands:
//
//   bits 16-23  bit position of the current pixel in the word, in address
//               order (x * bpp mod 32)
//   bits  8-15  pixels left in the word, the current one included
//   bits  0-7   pixels written into the word since it was loaded
//
// One addition of a per-pixel step moves the position by +bpp (walking right)
// or -bpp (walking left) and counts one pixel less left; a write adds one
// more, so the low byte counts the written pixels. When the position walks
// below 0 on the last pixel of a word walking left, the borrow runs into bits
// 16 to 31 only; those are never looked at once no pixels are left.
//
// Words are taken relative to the start of the row (byte offset
// ((x * bpp) >> 3) with the low two bits cleared), assembled least
// significant byte first, and only from bytes that belong to the row: a row
// holds (width * bpp + 7) / 8 bytes, and the part of a word that lies beyond
// them (or before the row's first byte) is neither read nor written. Rows
// therefore need not be word aligned, and no cursor touches memory past the
// last byte of a surface's last row.
#pragma once

#include <cstdint>

#include "engine/engine_surface.h"
#include "raster/pixel_bits.h"

constexpr uint32_t PositionCounter(uint32_t position, uint32_t pixelsLeft) { return position << 16 | pixelsLeft << 8; }
constexpr uint32_t CounterPosition(uint32_t counter) { return (counter >> 16) & 0xFF; }
constexpr uint32_t CounterPixelsLeft(uint32_t counter) { return (counter >> 8) & 0xFF; }
constexpr uint32_t CounterWritten(uint32_t counter) { return counter & 0xFF; }

class PixelCursor {
public:
    // Where the cursor stands within the current row; saved and restored by
    // stretches that read one source pixel for several destination pixels.
    struct Position {
        intptr_t offset;
        uint32_t word;
        uint32_t counter;
    };

    // Prepares the walk: the first row started is row y, and every row starts
    // at column x. The surface must have a depth of 1 to 32 bits.
    void Setup(const EngineSurface& surface, bool leftToRight, bool topToBottom, int64_t x, int64_t y) {
        bpp = BitsPerPixel(surface.format);
        pixelMask = PixelMask(bpp);
        bitOrder = BitOrderCorrection(bpp);
        byteWise = bpp == 24;
        base = surface.bits;
        stride = surface.stride;
        rowStep = topToBottom ? stride : -static_cast<intptr_t>(stride);
        rowBytes = surface.width > 0 ? static_cast<intptr_t>((static_cast<int64_t>(surface.width) * bpp + 7) >> 3) : 0;
        walksRight = leftToRight;
        const uint32_t depth = static_cast<uint32_t>(bpp);
        if (byteWise) {
            wordStep = leftToRight ? 3 : -3;
        } else {
            wordStep = leftToRight ? 4 : -4;
            freshCounter = PositionCounter(leftToRight ? 0 : 32 - depth, 32 / depth);
            // +bpp or -bpp in the position, -1 in the pixels left; computed in
            // unsigned arithmetic, where the negative steps wrap as intended.
            readStep = leftToRight ? (depth << 16) - (1u << 8) : 0u - (depth << 16) - (1u << 8);
            writeStep = readStep + 1;
        }
        firstOffset = OffsetOf(x);
        firstCounter = CounterOf(x);
        SetNextRow(y);
    }

    // The next row started is row y.
    void SetNextRow(int64_t y) { nextRow = base + static_cast<intptr_t>(y * stride); }

    // Moves the next row on by count rows in the walking direction.
    void SkipRows(int64_t count) { nextRow += static_cast<intptr_t>(count) * rowStep; }

    // Starts the next row at its first pixel. With advance false the row
    // after this one is this row again (a stretch that repeats a row).
    void BeginRow(bool advance = true) {
        row = nextRow;
        if (advance) nextRow += rowStep;
        offset = firstOffset;
        counter = firstCounter;
        if (!byteWise) word = LoadWord(offset);
    }

    // Continues the current row at column x.
    void PlaceInRow(int64_t x) {
        offset = OffsetOf(x);
        counter = CounterOf(x);
        if (!byteWise) word = LoadWord(offset);
    }

    // Reads the pixel under the cursor and moves to the next one.
    uint32_t Read() {
        if (byteWise) {
            const uint8_t* p = row + offset;
            offset += wordStep;
            return p[0] | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16;
        }
        NextWordIfUsedUp();
        const uint32_t value = ShiftRight(word, CounterPosition(counter) ^ bitOrder) & pixelMask;
        counter += readStep;
        return value;
    }

    // Moves to the next pixel without reading this one.
    void Skip() {
        if (byteWise) {
            offset += wordStep;
            return;
        }
        NextWordIfUsedUp();
        counter += readStep;
    }

    Position Save() const { return Position{offset, word, counter}; }
    void Restore(const Position& position) {
        offset = position.offset;
        word = position.word;
        counter = position.counter;
    }

    // Writing, for word-wise cursors. A word is stored once, when the cursor
    // leaves it or the row ends, and only if a pixel of it was written; the
    // next word is loaded only when the row has another pixel.

    // The pixel under the cursor, including what this row has written to it.
    uint32_t Peek() const { return ShiftRight(word, CounterPosition(counter) ^ bitOrder) & pixelMask; }

    void Write(uint32_t value, bool morePixels) {
        const uint32_t shift = CounterPosition(counter) ^ bitOrder;
        word = (word & ~ShiftLeft(pixelMask, shift)) | ShiftLeft(value & pixelMask, shift);
        counter += writeStep;
        FinishPixel(morePixels);
    }

    // Leaves the pixel under the cursor as it is and moves to the next one.
    void Pass(bool morePixels) {
        counter += readStep;
        FinishPixel(morePixels);
    }

    void EndRow() {
        if (CounterWritten(counter) != 0) StoreWord(offset, word);
        counter = freshCounter;
    }

private:
    intptr_t OffsetOf(int64_t x) const {
        if (byteWise) return static_cast<intptr_t>(x * 3);
        return static_cast<intptr_t>(((x * bpp) >> 3) & ~int64_t{3});
    }

    // The counter at column x: the fresh value of its word advanced pixel by
    // pixel up to x. Walking right that leaves the pixels from x to the end
    // of the word; walking left those from x down to the word's first pixel.
    uint32_t CounterOf(int64_t x) const {
        if (byteWise) return 0;
        const int64_t bits = x * bpp;
        const uint32_t position = static_cast<uint32_t>(((bits % 32) + 32) % 32);
        const uint32_t depth = static_cast<uint32_t>(bpp);
        return PositionCounter(position, walksRight ? (32 - position) / depth : position / depth + 1);
    }

    void NextWordIfUsedUp() {
        if (CounterPixelsLeft(counter) != 0) return;
        offset += wordStep;
        word = LoadWord(offset);
        counter = freshCounter;
    }

    void FinishPixel(bool morePixels) {
        if (CounterPixelsLeft(counter) != 0) return;
        if (CounterWritten(counter) != 0) StoreWord(offset, word);
        counter = freshCounter;
        if (morePixels) {
            offset += wordStep;
            word = LoadWord(offset);
        }
    }

    uint32_t LoadWord(intptr_t at) const {
        if (at >= 0 && at <= rowBytes - 4) {
            const uint8_t* p = row + at;
            return p[0] | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
                   static_cast<uint32_t>(p[3]) << 24;
        }
        uint32_t value = 0;
        for (intptr_t i = 0; i < 4; ++i) {
            if (at + i >= 0 && at + i < rowBytes) value |= static_cast<uint32_t>(row[at + i]) << (8 * i);
        }
        return value;
    }

    void StoreWord(intptr_t at, uint32_t value) const {
        for (intptr_t i = 0; i < 4; ++i) {
            if (at + i >= 0 && at + i < rowBytes) row[at + i] = static_cast<uint8_t>(value >> (8 * i));
        }
    }

    uint8_t* base = nullptr;
    int32_t stride = 0;
    uint8_t* nextRow = nullptr;
    intptr_t rowStep = 0;
    intptr_t rowBytes = 0;
    int32_t bpp = 0;
    uint32_t pixelMask = 0;
    uint32_t bitOrder = 0;
    bool byteWise = false;
    bool walksRight = true;

    uint8_t* row = nullptr;  // start of the current row
    intptr_t offset = 0;     // byte offset in the row of the current word, or of the pixel at 24 bpp
    intptr_t wordStep = 0;   // +4 or -4, or +3 or -3 at 24 bpp
    uint32_t word = 0;
    uint32_t counter = 0;

    intptr_t firstOffset = 0;
    uint32_t firstCounter = 0;
    uint32_t freshCounter = 0;
    uint32_t readStep = 0;
    uint32_t writeStep = 0;
};
