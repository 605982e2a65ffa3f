// DrvEscape: the query-support escape and the two private escapes are
// answered by the driver, everything else by the engine; buffers that are
// missing or shorter than one 32-bit value are never read or written.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>

#include "host/host.h"

using namespace kdxhost;

namespace {

constexpr ULONG escapeFailed = 0xFFFFFFFF;

class EscapeEntry : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(display.Open()) << display.Error(); }

    ULONG Escape(ULONG code, ULONG inSize, void* input, ULONG outSize, void* output) {
        return display.DrvEscape(display.Screen(), code, inSize, input, outSize, output);
    }

    Display display;
};

struct QueryCase {
    uint32_t asked;
    ULONG result;
};

class QuerySupport : public EscapeEntry, public ::testing::WithParamInterface<QueryCase> {};

// 6201 and 6202 are supported; any other code is the engine's to answer (0 on
// the panel).
TEST_P(QuerySupport, AnswersForTheTwoPrivateEscapes) {
    uint32_t asked = GetParam().asked;
    EXPECT_EQ(Escape(QUERYESCSUPPORT, sizeof(asked), &asked, 0, nullptr), GetParam().result);
}

INSTANTIATE_TEST_SUITE_P(Codes, QuerySupport,
                         ::testing::Values(QueryCase{6201, 1}, QueryCase{6202, 1}, QueryCase{6200, 0},
                                           QueryCase{6203, 0}, QueryCase{QUERYESCSUPPORT, 0}, QueryCase{0, 0},
                                           QueryCase{0xFFFFFFFF, 0}),
                         [](const auto& info) { return "Code" + std::to_string(info.param.asked); });

TEST_F(EscapeEntry, PrivateQueryStores1500) {
    uint8_t out[8];
    std::memset(out, 0xEE, sizeof(out));
    EXPECT_EQ(Escape(6202, 0, nullptr, 4, out), 0u);
    uint32_t value;
    std::memcpy(&value, out, 4);
    EXPECT_EQ(value, 1500u);
    for (size_t k = 4; k < sizeof(out); ++k) EXPECT_EQ(out[k], 0xEE) << k;
    // At any alignment.
    EXPECT_EQ(Escape(6202, 0, nullptr, 7, out + 1), 0u);
    std::memcpy(&value, out + 1, 4);
    EXPECT_EQ(value, 1500u);
}

TEST_F(EscapeEntry, PrivateSetReadsAndReturnsZero) {
    uint32_t value = 12345;
    EXPECT_EQ(Escape(6201, sizeof(value), &value, 0, nullptr), 0u);
    EXPECT_EQ(value, 12345u);
}

TEST_F(EscapeEntry, OtherCodesGoToTheEngine) {
    uint32_t in = 6202;
    uint32_t out = 0xEEEEEEEE;
    EXPECT_EQ(Escape(1234, sizeof(in), &in, sizeof(out), &out), 0u);
    EXPECT_EQ(Escape(0, 0, nullptr, 0, nullptr), 0u);
    EXPECT_EQ(out, 0xEEEEEEEEu);
}

// Input sizes of 0 to 3 bytes are refused, even when the buffer holds a
// whole supported code that a read of four bytes would find.
TEST_F(EscapeEntry, ShortOrMissingInputIsRefused) {
    uint32_t privateCode = 6202;
    for (ULONG size = 0; size < 4; ++size) {
        SCOPED_TRACE(size);
        EXPECT_EQ(Escape(QUERYESCSUPPORT, size, &privateCode, 0, nullptr), 0u);
        EXPECT_EQ(Escape(6201, size, &privateCode, 0, nullptr), 0u);
    }
    // A size that claims four bytes but no buffer.
    EXPECT_EQ(Escape(QUERYESCSUPPORT, 4, nullptr, 0, nullptr), 0u);
    EXPECT_EQ(Escape(6201, 4, nullptr, 0, nullptr), 0u);
}

// Buffers held in allocations of exactly their size, so that a read past
// them shows under the address sanitizer.
TEST_F(EscapeEntry, ShortInputIsNotReadPast) {
    const uint32_t privateCode = 6202;
    for (ULONG size = 1; size < 4; ++size) {
        SCOPED_TRACE(size);
        std::unique_ptr<uint8_t[]> buffer(new uint8_t[size]);
        std::memcpy(buffer.get(), &privateCode, size);
        EXPECT_EQ(Escape(QUERYESCSUPPORT, size, buffer.get(), 0, nullptr), 0u);
        EXPECT_EQ(Escape(6201, size, buffer.get(), 0, nullptr), 0u);
    }
}

// Output buffers shorter than 4 bytes, or none, are refused with the escape
// failure value and not written.
TEST_F(EscapeEntry, ShortOrMissingOutputIsRefused) {
    for (ULONG size = 0; size < 4; ++size) {
        SCOPED_TRACE(size);
        uint8_t out[4];
        std::memset(out, 0xEE, sizeof(out));
        EXPECT_EQ(Escape(6202, 0, nullptr, size, out), escapeFailed);
        for (uint8_t byte : out) EXPECT_EQ(byte, 0xEE);
    }
    EXPECT_EQ(Escape(6202, 0, nullptr, 4, nullptr), escapeFailed);
}

}  // namespace
