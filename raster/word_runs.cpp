#include "raster/word_runs.h"

#include <cstring>
#include <memory>

namespace {

// A block of 16 words copied as one: the compiler moves it with
// load-multiple and store-multiple instructions on the device's core, four
// registers at a time, and with wide moves on the workstation.
constexpr int32_t blockWords = 16;
constexpr int32_t blockBytes = 4 * blockWords;

void CopyBlock(uint8_t* out, const uint8_t* in) {
    std::memcpy(std::assume_aligned<4>(out), std::assume_aligned<4>(in), blockBytes);
}

// The four bytes at `at`, least significant first, read one by one.
uint32_t LoadBytes(const uint8_t* at) {
    return at[0] | static_cast<uint32_t>(at[1]) << 8 | static_cast<uint32_t>(at[2]) << 16 |
           static_cast<uint32_t>(at[3]) << 24;
}

// How far apart two runs lie: at least a block apart, the blocks of one run
// never overlap those of the other that are copied with them.
bool BlocksApart(const uint8_t* out, const uint8_t* in) {
    const uintptr_t a = reinterpret_cast<uintptr_t>(out);
    const uintptr_t b = reinterpret_cast<uintptr_t>(in);
    return (a > b ? a - b : b - a) >= static_cast<uintptr_t>(blockBytes);
}

}  // namespace

void StoreWordPattern(uint8_t* at, int32_t words, const uint32_t* pattern) {
    const uint32_t quad[4] = {pattern[0], pattern[1], pattern[2], pattern[3]};
    const auto store4 = [&quad](uint8_t* to) { std::memcpy(std::assume_aligned<4>(to), quad, sizeof quad); };
    // Eight groups of four words per step, then whole groups, then words.
    for (; words >= 32; words -= 32, at += 128) {
        store4(at);
        store4(at + 16);
        store4(at + 32);
        store4(at + 48);
        store4(at + 64);
        store4(at + 80);
        store4(at + 96);
        store4(at + 112);
    }
    for (; words >= 4; words -= 4, at += 16) store4(at);
    for (int32_t k = 0; k < words; ++k) StoreAligned<uint32_t>(at + 4 * k, quad[k]);
}

void CopyBlocks(uint8_t* out, const uint8_t* in, int32_t blocks) {
    // Eight blocks per step: the pointer arithmetic between blocks is the
    // cost the block copies leave. Counting by the end address keeps a
    // register free for them.
    constexpr int32_t perStep = 8;
    const int32_t steps = blocks / perStep;
    uint8_t* const end = out + steps * perStep * blockBytes;
    for (; out != end; out += perStep * blockBytes, in += perStep * blockBytes) {
        CopyBlock(out, in);
        CopyBlock(out + blockBytes, in + blockBytes);
        CopyBlock(out + 2 * blockBytes, in + 2 * blockBytes);
        CopyBlock(out + 3 * blockBytes, in + 3 * blockBytes);
        CopyBlock(out + 4 * blockBytes, in + 4 * blockBytes);
        CopyBlock(out + 5 * blockBytes, in + 5 * blockBytes);
        CopyBlock(out + 6 * blockBytes, in + 6 * blockBytes);
        CopyBlock(out + 7 * blockBytes, in + 7 * blockBytes);
    }
    for (blocks -= perStep * steps; blocks > 0; --blocks, out += blockBytes, in += blockBytes) CopyBlock(out, in);
}

void CopyWords(uint8_t* out, const uint8_t* in, int32_t words, bool downwards) {
    if (words <= 0) return;
    const bool blocks = BlocksApart(out, in);
    if (downwards) {
        int32_t k = words;
        if (blocks) {
            for (; k >= blockWords; k -= blockWords)
                CopyBlock(out + 4 * (k - blockWords), in + 4 * (k - blockWords));
        }
        for (--k; k >= 0; --k) StoreAligned<uint32_t>(out + 4 * k, LoadAligned<uint32_t>(in + 4 * k));
        return;
    }
    if (blocks) {
        const int32_t count = words / blockWords;
        CopyBlocks(out, in, count);
        out += count * blockBytes;
        in += count * blockBytes;
        words -= count * blockWords;
    }
    for (int32_t k = 0; k < words; ++k) StoreAligned<uint32_t>(out + 4 * k, LoadAligned<uint32_t>(in + 4 * k));
}

// Word j of the run takes its low bytes from the aligned word at or below
// in + 4j and its high bytes from the aligned word after that. The first
// and the last word of the run would need bytes outside the run from those
// words, so they are read byte by byte; the words between them come from
// aligned words that lie wholly inside the run.
void CopyWordsShifted(uint8_t* out, const uint8_t* in, int32_t words, bool downwards) {
    if (words <= 0) return;
    if (words <= 2) {
        for (int32_t j = 0; j < words; ++j) {
            const int32_t k = downwards ? words - 1 - j : j;
            StoreAligned<uint32_t>(out + 4 * k, LoadBytes(in + 4 * k));
        }
        return;
    }
    const uint32_t offset = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(in) & 3);
    const uint8_t* const aligned = in - offset;
    const uint32_t right = 8 * offset;
    const uint32_t left = 32 - right;
    const int32_t last = words - 1;
    if (downwards) {
        StoreAligned<uint32_t>(out + 4 * last, LoadBytes(in + 4 * last));
        uint32_t high = LoadAligned<uint32_t>(aligned + 4 * last);
        for (int32_t j = last - 1; j >= 1; --j) {
            const uint32_t low = LoadAligned<uint32_t>(aligned + 4 * j);
            StoreAligned<uint32_t>(out + 4 * j, low >> right | high << left);
            high = low;
        }
        StoreAligned<uint32_t>(out, LoadBytes(in));
        return;
    }
    StoreAligned<uint32_t>(out, LoadBytes(in));
    uint32_t low = LoadAligned<uint32_t>(aligned + 4);
    for (int32_t j = 1; j < last; ++j) {
        const uint32_t high = LoadAligned<uint32_t>(aligned + 4 * (j + 1));
        StoreAligned<uint32_t>(out + 4 * j, low >> right | high << left);
        low = high;
    }
    StoreAligned<uint32_t>(out + 4 * last, LoadBytes(in + 4 * last));
}
