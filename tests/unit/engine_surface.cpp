// Surfaces: row strides of allocating surfaces, refused sizes, pixel
// addressing and who frees the pixel memory.
#include "engine/engine_surface.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

#include "array_allocation_hook.h"
#include "tests/support/case_name.h"

namespace {

// The stride is the expected row length in bytes, rounded up to a multiple of four.
struct StrideCase {
    int32_t width;
    PixelFormat format;
    int32_t stride;
};

class AllocatingStride : public ::testing::TestWithParam<StrideCase> {};

TEST_P(AllocatingStride, RowsAreWholeWordsAndTheBlockIsAllocated) {
    const StrideCase c = GetParam();
    array_hook::Reset();
    {
        // The inner block ends the surface's life before the frees are counted; without it the
        // destructor would run after the check.
        EngineSurface surface(c.width, 3, c.format);
        EXPECT_EQ(surface.Stride(), c.stride);
        // Stops the test here on null, because the loop below writes through the pointer.
        ASSERT_NE(surface.Bits(), nullptr);
        EXPECT_EQ(surface.ownsBits, 1u);
        EXPECT_EQ(surface.NeedsSync(), 0u);
        EXPECT_EQ(surface.Width(), c.width);
        EXPECT_EQ(surface.Height(), 3);
        EXPECT_EQ(surface.Format(), c.format);
        EXPECT_FALSE(surface.NeedsPixelAddress());
        // The whole block is writable (the sanitizer build checks the size).
        for (int32_t i = 0; i < c.stride * 3; ++i) surface.Bits()[i] = static_cast<uint8_t>(i);
        // The address is known only once the surface exists, and it must be set before the closing
        // brace, where the destructor frees the block.
        array_hook::watched = surface.Bits();
    }
    EXPECT_EQ(array_hook::watchedFrees, 1) << "an allocating surface frees its bits exactly once";
}

// Three 24-bit pixels take 9 bytes and round up to 12; 33 one-bit pixels need 5 bytes and round up
// to 8. Width 0 gives stride 0 and still non-null bits, so an empty surface is not a refused one.
INSTANTIATE_TEST_SUITE_P(Widths, AllocatingStride,
                         ::testing::Values(StrideCase{1, Format1Bpp, 4}, StrideCase{320, Format16Bpp, 640},
                                           StrideCase{3, Format24Bpp, 12}, StrideCase{5, Format4Bpp, 4},
                                           StrideCase{33, Format1Bpp, 8}, StrideCase{17, Format2Bpp, 8},
                                           StrideCase{4, Format8Bpp, 4}, StrideCase{5, Format8Bpp, 8},
                                           StrideCase{3, Format16BppAlt, 8}, StrideCase{7, Format32Bpp, 28},
                                           StrideCase{0, Format16Bpp, 0}),
                         [](const auto& info) {
                             // The two 16-bit formats have the same depth, so the suffix keeps
                             // their names apart if they are ever given the same width.
                             return "Width" + std::to_string(info.param.width) + "At" +
                                    std::to_string(BitsPerPixel(info.param.format)) + "Bpp" +
                                    (info.param.format == Format16BppAlt ? "Alt" : "");
                         });

struct RefusedCase {
    const char* what;
    int32_t width;
    int32_t height;
    PixelFormat format;
};

class RefusedSize : public ::testing::TestWithParam<RefusedCase> {};

// A constructor has no result to return, so null bits are how a refused size shows; whoever makes
// a surface has to check them before drawing.
TEST_P(RefusedSize, GivesNullBitsRatherThanAShortBlock) {
    const RefusedCase c = GetParam();
    EngineSurface surface(c.width, c.height, c.format);
    EXPECT_EQ(surface.Bits(), nullptr) << c.what;
}

// The large sizes are ones where 32-bit arithmetic goes wrong. 65536 by 65536 bytes is 2^32, which
// wraps to 0 and would pass as a tiny block. 46341 squared is 2147488281, just over 2^31, which
// turns negative in a signed 32-bit value.
INSTANTIATE_TEST_SUITE_P(
    Sizes, RefusedSize,
    ::testing::Values(RefusedCase{"negative width", -1, 4, Format8Bpp},
                      RefusedCase{"negative height", 4, -1, Format8Bpp},
                      RefusedCase{"row wider than 32 bits", INT32_MAX, 1, Format32Bpp},
                      RefusedCase{"block larger than 32 bits", 65536, 65536, Format8Bpp},
                      RefusedCase{"block just past 2^31", 46341, 46341, Format8Bpp},
                      RefusedCase{"format without a depth", 16, 16, FormatNone},
                      RefusedCase{"run-length format", 16, 16, FormatRunLength},
                      RefusedCase{"format value outside the table", 16, 16, static_cast<PixelFormat>(12)}),
    [](const auto& info) { return kdxtest::CaseName(info.param.what); });

TEST(AllocatingSurface, FailedAllocationLeavesNullBits) {
    array_hook::Reset();
    // The size used here is valid, 32 bytes by 16 rows, so null bits can only come from the failed
    // allocation.
    array_hook::failAllocation = 1;
    EngineSurface surface(16, 16, Format16Bpp);
    // Lifts the forced failure before anything else runs, so that it cannot reach array
    // allocations made after the constructor.
    array_hook::Reset();
    EXPECT_EQ(surface.Bits(), nullptr);
}

struct AddressCase {
    PixelFormat format;
    int32_t stride;
    int32_t x;
    int32_t y;
    // Signed, because a row of a bottom-up surface lies before the address the surface was given.
    intptr_t offset;
};

class PixelAddressOf : public ::testing::TestWithParam<AddressCase> {};

TEST_P(PixelAddressOf, IsRowStartPlusTheByteThatHoldsThePixel) {
    const AddressCase c = GetParam();
    // The offsets in the cases run from -60 to 650, so from the middle of this block each address
    // stays inside it. That matters even though no pixel is read, since pointer arithmetic outside
    // an array is undefined.
    static uint8_t memory[4096];
    uint8_t* bits = memory + 2048;  // room for bottom-up (negative) strides
    EngineSurface surface(64, 8, bits, c.stride, c.format);
    EXPECT_EQ(surface.PixelAddress(c.x, c.y) - bits, c.offset);
}

// The offset is y times the stride plus x times the depth divided by 8, rounded down. Column 9 of
// row 2 at 1 bit gives 2 * 4 + 1 = 9; column 1 of row 2 at 32 bits with stride -32 gives -64 + 4 =
// -60. The stride of 7 shows that rows may start at odd addresses.
INSTANTIATE_TEST_SUITE_P(
    Formats, PixelAddressOf,
    ::testing::Values(AddressCase{Format1Bpp, 4, 9, 2, 9}, AddressCase{Format24Bpp, 12, 2, 1, 18},
                      AddressCase{Format1Bpp, 4, 7, 0, 0}, AddressCase{Format1Bpp, 4, 8, 0, 1},
                      AddressCase{Format2Bpp, 8, 5, 1, 9}, AddressCase{Format4Bpp, 8, 3, 1, 9},
                      AddressCase{Format8Bpp, 16, 5, 2, 37}, AddressCase{Format16Bpp, 640, 5, 1, 650},
                      AddressCase{Format32Bpp, 32, 3, 1, 44}, AddressCase{Format32Bpp, -32, 1, 2, -60},
                      AddressCase{Format16Bpp, 7, 0, 3, 21}),
    [](const auto& info) {
        // Test names may not contain a minus sign, so a negative stride is spelled out as a word.
        return std::to_string(BitsPerPixel(info.param.format)) + "BppX" + std::to_string(info.param.x) + "Y" +
               std::to_string(info.param.y) + (info.param.stride < 0 ? "BottomUp" : "");
    });

TEST(WrappingSurface, TakesTheStrideAsGivenAndNeverFreesTheMemory) {
    static uint8_t memory[64];
    array_hook::Reset();
    // The caller owns this memory, so it can be watched from before the first surface is made
    // until both are gone.
    array_hook::watched = memory;
    {
        // A stride of -7 is neither negated nor rounded to a whole word; the rounding belongs to
        // surfaces that allocate their own rows.
        EngineSurface surface(5, 3, memory, -7, Format8Bpp);
        EXPECT_EQ(surface.Bits(), memory);
        EXPECT_EQ(surface.Stride(), -7);
        EXPECT_EQ(surface.ownsBits, 0u);
        EXPECT_EQ(surface.NeedsSync(), 0u);
        EXPECT_EQ(surface.Width(), 5);
        EXPECT_EQ(surface.Height(), 3);
        EXPECT_EQ(surface.Format(), Format8Bpp);
    }
    {
        // Repeats the check through delete, which frees the surface object itself but must leave
        // the wrapped pixels alone.
        EngineSurface* onHeap = new EngineSurface(5, 3, memory, 8, Format16Bpp);
        delete onHeap;
    }
    EXPECT_EQ(array_hook::watchedFrees, 0);
    // Stops watching the array, so that the hook carries nothing over into a later test.
    array_hook::Reset();
}

}  // namespace
