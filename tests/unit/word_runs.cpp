// The driver's own fills and memory moves in aligned words, against their
// definitions: a run of one value, and the C library's memory move on the
// same bytes, for every alignment of both ends, runs of up to several
// hundred pixels (whole blocks of 16 words and the words around them), and
// moves that overlap in either direction, nearer and farther than a block.
// Sources are given in buffers of exactly their own bytes, so that the
// sanitizer builds see any read beyond them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "raster/word_runs.h"

namespace {

int32_t Pick(std::mt19937& random, int32_t low, int32_t high) {
    return low + static_cast<int32_t>(random() % static_cast<uint32_t>(high - low + 1));
}

std::vector<uint8_t> RandomBytes(std::mt19937& random, size_t count) {
    std::vector<uint8_t> bytes(count);
    for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(random());
    return bytes;
}

template <typename Pixel>
void MovesLikeMemmove(uint32_t seeds) {
    constexpr int32_t size = sizeof(Pixel);
    for (uint32_t seed = 1; seed <= seeds; ++seed) {
        std::mt19937 random(seed);
        const int32_t count = Pick(random, 0, 500);
        const int32_t bytes = count * size;
        const bool overlapping = Pick(random, 0, 1) == 0;
        // Any byte address: pixels need not be aligned for their size.
        const int32_t out = Pick(random, 0, 7);
        std::vector<uint8_t> memory = RandomBytes(random, static_cast<size_t>(out + bytes + 8 + 600));
        std::vector<uint8_t> expected = memory;
        if (overlapping) {
            // A source within the same memory, before or after the
            // destination, near or far.
            const int32_t distance = Pick(random, 0, 3) == 0 ? Pick(random, 64, 300) : Pick(random, 0, 63);
            const int32_t in = Pick(random, 0, 1) == 0 ? out + distance : std::max(0, out - distance);
            const int32_t from = std::min(in, static_cast<int32_t>(memory.size()) - bytes);
            std::memmove(expected.data() + out, expected.data() + from, static_cast<size_t>(bytes));
            MovePixels<Pixel>(memory.data() + out, memory.data() + from, count);
            ASSERT_EQ(memory, expected) << "seed " << seed << ": " << count << " pixels from " << from << " to " << out;
        } else {
            // The run's bytes end its block; one to four bytes before them
            // put the run at every offset from a word (and give even an
            // empty run an address).
            const int32_t lead = Pick(random, 1, 4);
            std::vector<uint8_t> block = RandomBytes(random, static_cast<size_t>(lead + bytes));
            const uint8_t* const source = block.data() + lead;
            std::copy(source, source + bytes, expected.begin() + out);
            MovePixels<Pixel>(memory.data() + out, source, count);
            ASSERT_EQ(memory, expected) << "seed " << seed << ": " << count << " pixels to " << out;
        }
    }
}

TEST(WordRuns, MovesLikeTheMemoryMove) {
    MovesLikeMemmove<uint8_t>(3000);
    MovesLikeMemmove<uint16_t>(3000);
}

// The source of a move starts at every offset from a word boundary, so that
// its words are assembled from two aligned words each.
TEST(WordRuns, SourcesAtEveryOffsetFromTheirWords) {
    for (int32_t sourceOffset = 0; sourceOffset < 4; ++sourceOffset) {
        for (int32_t words = 0; words <= 40; ++words) {
            std::mt19937 random(static_cast<uint32_t>(100 * sourceOffset + words));
            // The source run at the end of a block that starts on a word.
            std::vector<uint8_t> block = RandomBytes(random, static_cast<size_t>(sourceOffset + 4 * words) + 4);
            const uint8_t* const source = block.data() + 4 + sourceOffset;
            alignas(4) uint8_t out[4 * 40 + 4] = {};
            MovePixels<uint8_t>(out, source, 4 * words);
            ASSERT_TRUE(std::equal(source, source + 4 * words, out)) << "offset " << sourceOffset << ", " << words << " words";
            ASSERT_EQ(out[4 * words], 0) << "a byte past the run was written";
        }
    }
}

template <typename Pixel>
void FillsOneValue(uint32_t seeds) {
    constexpr int32_t size = sizeof(Pixel);
    for (uint32_t seed = 1; seed <= seeds; ++seed) {
        std::mt19937 random(seed);
        const int32_t count = Pick(random, 0, 700);
        const int32_t at = Pick(random, 0, 7);
        const Pixel value = static_cast<Pixel>(random());
        // The run ends at the end of the memory.
        std::vector<uint8_t> memory = RandomBytes(random, static_cast<size_t>(at + count * size));
        std::vector<uint8_t> expected = memory;
        for (int32_t i = 0; i < count; ++i) std::memcpy(expected.data() + at + i * size, &value, sizeof value);
        FillPixels<Pixel>(memory.data() + at, count, value);
        ASSERT_EQ(memory, expected) << "seed " << seed << ": " << count << " pixels at " << at;
    }
}

TEST(WordRuns, FillsRunsOfOneValue) {
    FillsOneValue<uint8_t>(2000);
    FillsOneValue<uint16_t>(2000);
}

// A pattern of four words repeats over the run, whatever its length.
TEST(WordRuns, StoresAPatternOfFourWords) {
    const uint32_t pattern[4] = {0x11111111, 0x22222222, 0x33333333, 0x44444444};
    for (int32_t words = 0; words <= 80; ++words) {
        std::vector<uint32_t> memory(static_cast<size_t>(words) + 1, 0xDEADBEEF);
        StoreWordPattern(reinterpret_cast<uint8_t*>(memory.data()), words, pattern);
        for (int32_t k = 0; k < words; ++k) ASSERT_EQ(memory[static_cast<size_t>(k)], pattern[k % 4]) << words;
        ASSERT_EQ(memory[static_cast<size_t>(words)], 0xDEADBEEFu) << words;
    }
}

}  // namespace
