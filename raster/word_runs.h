// Runs of pixels stored with one value, and runs copied with the meaning of
// a memory move, in aligned 32-bit words of the machine's own rather than
// through the C library, whose routines are tuned differently on every
// machine. The head and tail of a run before and after its aligned words
// are stored pixel by pixel; a run whose pixels are not aligned for their
// size is stored pixel by pixel throughout.
#pragma once

#include <cstdint>

#include "raster/memory_access.h"
#include "raster/row_parts.h"

// Stores `words` aligned words from `at` on: word k is pattern[k mod 4].
// Four words given in memory are held in four registers, so that the
// compiler stores them four at a time (a store-multiple on the device's
// ARM core) rather than one store per word.
void StoreWordPattern(uint8_t* at, int32_t words, const uint32_t* pattern);

// Copies `blocks` blocks of 16 aligned words from `in` to `out`, first to
// last; the blocks copied must not overlap each other (the runs lie at
// least 64 bytes apart, or apart altogether). Kept out of line, so that
// the copies have the core's registers to themselves.
void CopyBlocks(uint8_t* out, const uint8_t* in, int32_t blocks);

// Copies `words` aligned words from `in` to the aligned `out`, from the last
// word down when `downwards` (for runs that overlap with `out` above `in`),
// else from the first up.
void CopyWords(uint8_t* out, const uint8_t* in, int32_t words, bool downwards);

// The same from an `in` that is not word aligned: the words are assembled
// from the aligned words of the source, reading no byte outside the run's
// own bytes.
void CopyWordsShifted(uint8_t* out, const uint8_t* in, int32_t words, bool downwards);

// A run of `words` aligned words of one value: a short one (the spans of a
// path fill, mostly) word by word, four a turn, a long one through
// StoreWordPattern.
inline void StoreWordRun(uint8_t* at, int32_t words, uint32_t value) {
    if (words < 32) {
        for (; words >= 4; words -= 4, at += 16) {
            StoreAligned<uint32_t>(at, value);
            StoreAligned<uint32_t>(at + 4, value);
            StoreAligned<uint32_t>(at + 8, value);
            StoreAligned<uint32_t>(at + 12, value);
        }
        for (; words > 0; --words, at += 4) StoreAligned<uint32_t>(at, value);
        return;
    }
    const uint32_t pattern[4] = {value, value, value, value};
    StoreWordPattern(at, words, pattern);
}

// `count` pixels from `at` on set to `value`; the destination is not read.
// Pixels aligned for their size (the common case, checked once) are stored
// as such; others one by one at any address.
template <typename Pixel>
inline void FillPixels(uint8_t* at, int32_t count, Pixel value) {
    constexpr int32_t size = sizeof(Pixel);
    if (!IsAlignedFor<Pixel>(at)) {
        for (; count > 0; --count, at += size) StoreTo<Pixel>(at, value);
        return;
    }
    uint32_t word = value;
    for (int32_t shift = 8 * size; shift < 32; shift *= 2) word |= word << shift;
    WalkRow(
        WordParts<Pixel>(at, count),
        [&](int32_t first, int32_t n) {
            for (uint8_t* p = at + first * size; n > 0; --n, p += size) StoreAligned<Pixel>(p, value);
        },
        [&](int32_t first, int32_t n) { StoreWordRun(at + first * size, n, word); });
}

// `count` pixels copied from `in` to `out` as a memory move copies them: the
// result is that of reading every source pixel before any is written, also
// where the two runs overlap. A run copied onto itself is left alone.
template <typename Pixel>
inline void MovePixels(uint8_t* out, const uint8_t* in, int32_t count) {
    constexpr int32_t size = sizeof(Pixel);
    if (count <= 0 || out == in) return;
    const uintptr_t from = reinterpret_cast<uintptr_t>(in);
    const uintptr_t to = reinterpret_cast<uintptr_t>(out);
    const bool downwards = from < to && to < from + static_cast<uintptr_t>(count) * size;
    const RowParts parts = WordParts<Pixel>(out, count);
    const auto pixels = [&](int32_t first, int32_t n) {
        if (downwards) {
            for (int32_t i = first + n - 1; i >= first; --i) StoreTo<Pixel>(out + i * size, LoadFrom<Pixel>(in + i * size));
        } else {
            for (int32_t i = first; i < first + n; ++i) StoreTo<Pixel>(out + i * size, LoadFrom<Pixel>(in + i * size));
        }
    };
    const auto words = [&](int32_t first, int32_t n) {
        const uint8_t* source = in + first * size;
        if (IsAlignedFor<uint32_t>(source)) {
            CopyWords(out + first * size, source, n, downwards);
        } else {
            CopyWordsShifted(out + first * size, source, n, downwards);
        }
    };
    if (downwards) {
        WalkRowBackward(parts, pixels, words);
    } else {
        WalkRow(parts, pixels, words);
    }
}
