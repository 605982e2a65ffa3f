// Live allocations of the driver's two heaps, and what the general heap does
// with a bad free.
#include <gtest/gtest.h>

#include "platform_control.h"
#include "platform_runtime.h"
#include "platform_services.h"

namespace {

using namespace kdxplatform;

class HeapAccountingTest : public ::testing::Test {
protected:
    void SetUp() override { ResetAll(); }
};

TEST_F(HeapAccountingTest, LiveAllocationsCountOutstandingBlocksOfBothHeaps) {
    const size_t before = LiveAllocations();  // the test framework's own blocks are not counted
    void* a = RuntimeHeapAlloc(100);
    void* b = RuntimeHeapAlloc(0);
    HLOCAL c = LocalAlloc(LPTR, 100);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(LiveRuntimeHeapAllocations(), 2u);
    EXPECT_EQ(LiveLocalHeapAllocations(), 1u);
    EXPECT_EQ(LiveAllocations(), before + 3);

    c = LocalReAlloc(c, 1000, LMEM_MOVEABLE);  // a moved block is still one block
    EXPECT_EQ(LiveAllocations(), before + 3);
    FailNthAllocation(1);
    EXPECT_EQ(RuntimeHeapAlloc(8), nullptr);  // a failed allocation is no block
    EXPECT_EQ(LiveAllocations(), before + 3);

    RuntimeHeapFree(a);
    LocalFree(c);
    EXPECT_EQ(LiveAllocations(), before + 1);
    ResetAll();  // blocks belong to their owner, not to the control state
    EXPECT_EQ(LiveAllocations(), before + 1);
    RuntimeHeapFree(b);
    EXPECT_EQ(LiveAllocations(), before);
    EXPECT_EQ(before, 0u);
}

TEST_F(HeapAccountingTest, FreshGeneralHeapBlocksHoldTheFillPattern) {
    auto* block = static_cast<uint8_t*>(RuntimeHeapAlloc(256));
    for (int i = 0; i < 256; ++i) ASSERT_EQ(block[i], 0xCD) << i;
    RuntimeHeapFree(block);
}

TEST_F(HeapAccountingTest, BadFreesAreReportedNotPerformed) {
    void* block = RuntimeHeapAlloc(16);
    RuntimeHeapFree(block);
    RuntimeHeapFree(block);  // twice
    int local = 0;
    RuntimeHeapFree(&local);  // never allocated
    RuntimeHeapFree(nullptr);  // allowed
    EXPECT_EQ(MisuseCount(), 2u);
    EXPECT_NE(MisuseLog().find("RuntimeHeapFree"), std::string::npos);
    EXPECT_EQ(LiveAllocations(), 0u);
}

}  // namespace
