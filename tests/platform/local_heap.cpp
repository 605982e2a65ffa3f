// The local heap: zeroed and unzeroed blocks, reallocation that may or may
// not move, and freeing.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform_control.h"
#include "platform_services.h"

namespace {

using namespace kdxplatform;

class LocalHeapTest : public ::testing::Test {
protected:
    void SetUp() override { ResetAll(); }
    void TearDown() override { EXPECT_EQ(LiveLocalHeapAllocations(), 0u) << "a test leaked a block"; }

    static uint8_t* Alloc(UINT flags, UINT bytes) { return static_cast<uint8_t*>(LocalAlloc(flags, bytes)); }

    // Fills bytes with a pattern that depends on the position.
    static void Stamp(uint8_t* block, UINT bytes) {
        for (UINT i = 0; i < bytes; ++i) block[i] = static_cast<uint8_t>(i * 7 + 1);
    }
    static ::testing::AssertionResult HasStamp(const uint8_t* block, UINT bytes) {
        for (UINT i = 0; i < bytes; ++i)
            if (block[i] != static_cast<uint8_t>(i * 7 + 1))
                return ::testing::AssertionFailure() << "byte " << i << " is " << int(block[i]);
        return ::testing::AssertionSuccess();
    }
    static ::testing::AssertionResult AllBytes(const uint8_t* block, UINT from, UINT to, uint8_t value) {
        for (UINT i = from; i < to; ++i)
            if (block[i] != value)
                return ::testing::AssertionFailure() << "byte " << i << " is " << int(block[i]) << ", not "
                                                     << int(value);
        return ::testing::AssertionSuccess();
    }
};

TEST_F(LocalHeapTest, ZeroInitZeroesAndOtherBlocksHoldTheFillPattern) {
    struct Case {
        UINT flags;
        uint8_t expected;
    };
    const Case cases[] = {
        {LPTR, 0},
        {LMEM_MOVEABLE | LMEM_ZEROINIT, 0},
        {LMEM_FIXED, 0xCD},
        {LMEM_MOVEABLE, 0xCD},
    };
    for (const Case& c : cases) {
        uint8_t* block = Alloc(c.flags, 4000);
        ASSERT_NE(block, nullptr);
        EXPECT_TRUE(AllBytes(block, 0, 4000, c.expected)) << "flags " << c.flags;
        EXPECT_EQ(LocalFree(block), nullptr);
    }
}

TEST_F(LocalHeapTest, MoveableReallocMovesAndKeepsContents) {
    uint8_t* block = Alloc(LMEM_FIXED, 100);
    Stamp(block, 100);
    uint8_t* grown = static_cast<uint8_t*>(LocalReAlloc(block, 5000, LMEM_MOVEABLE));
    ASSERT_NE(grown, nullptr);
    EXPECT_NE(grown, block);
    EXPECT_TRUE(HasStamp(grown, 100));
    EXPECT_TRUE(AllBytes(grown, 100, 5000, 0xCD));
    EXPECT_EQ(LiveLocalHeapAllocations(), 1u);

    // With LMEM_ZEROINIT the added bytes are zero; shrinking keeps the front.
    uint8_t* zeroed = static_cast<uint8_t*>(LocalReAlloc(grown, 6000, LMEM_MOVEABLE | LMEM_ZEROINIT));
    ASSERT_NE(zeroed, nullptr);
    EXPECT_TRUE(HasStamp(zeroed, 100));
    EXPECT_TRUE(AllBytes(zeroed, 5000, 6000, 0));
    uint8_t* shrunk = static_cast<uint8_t*>(LocalReAlloc(zeroed, 50, LMEM_MOVEABLE));
    ASSERT_NE(shrunk, nullptr);
    EXPECT_TRUE(HasStamp(shrunk, 50));
    EXPECT_EQ(LiveLocalHeapAllocations(), 1u);

    // The old addresses are no longer blocks of the heap.
    EXPECT_EQ(LocalFree(block), block);
    EXPECT_EQ(MisuseCount(), 1u);
    EXPECT_EQ(LocalFree(shrunk), nullptr);
}

TEST_F(LocalHeapTest, FixedReallocStaysOrFails) {
    uint8_t* block = Alloc(LMEM_FIXED, 400);
    Stamp(block, 400);
    // Growing beyond what the block holds would move it: refused, block intact.
    EXPECT_EQ(LocalReAlloc(block, 401, LMEM_FIXED), nullptr);
    EXPECT_TRUE(HasStamp(block, 400));
    // Shrinking stays in place; growing back to the original size too.
    EXPECT_EQ(LocalReAlloc(block, 100, LMEM_FIXED), block);
    EXPECT_TRUE(HasStamp(block, 100));
    EXPECT_EQ(LocalReAlloc(block, 400, LMEM_ZEROINIT), block);
    EXPECT_TRUE(HasStamp(block, 100));
    EXPECT_TRUE(AllBytes(block, 100, 400, 0));
    // A later moving realloc copies the current size, not the original one.
    uint8_t* small = static_cast<uint8_t*>(LocalReAlloc(block, 100, LMEM_FIXED));
    uint8_t* moved = static_cast<uint8_t*>(LocalReAlloc(small, 800, LMEM_MOVEABLE));
    ASSERT_NE(moved, nullptr);
    EXPECT_TRUE(HasStamp(moved, 100));
    EXPECT_TRUE(AllBytes(moved, 100, 800, 0xCD));
    EXPECT_EQ(LocalFree(moved), nullptr);
}

TEST_F(LocalHeapTest, FreeReturnsNullAndRefusesWhatIsNotABlock) {
    uint8_t* block = Alloc(LPTR, 16);
    uint8_t* empty = Alloc(LPTR, 0);
    ASSERT_NE(empty, nullptr);
    EXPECT_NE(empty, block);
    EXPECT_EQ(LiveLocalHeapAllocations(), 2u);
    EXPECT_EQ(LocalFree(nullptr), nullptr);
    EXPECT_EQ(LocalFree(block), nullptr);
    EXPECT_EQ(LocalFree(block), block);  // twice: reported, not crashed
    int local = 0;
    EXPECT_EQ(LocalFree(&local), &local);
    EXPECT_EQ(LocalReAlloc(&local, 10, LMEM_MOVEABLE), nullptr);
    EXPECT_EQ(LocalAlloc(0x8000, 10), nullptr);  // an unknown flag
    EXPECT_EQ(MisuseCount(), 4u);
    EXPECT_EQ(LocalFree(empty), nullptr);
}

}  // namespace
