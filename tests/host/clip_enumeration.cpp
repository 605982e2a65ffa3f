// Clip regions as the driver reads them through CLIPOBJ_cEnumStart and
// CLIPOBJ_bEnum: the five enumeration directions, batches of at most 50
// rectangles limited by the buffer size, and enumeration without a start.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/callback_log.h"
#include "host/clip_region.h"
#include "host/engine_callbacks.h"

#include <ostream>

using namespace kdxhost;

// Compares all four edges. It stands in the global namespace with RECTL because std::vector's
// comparison and EXPECT_EQ find it by argument-dependent lookup; inside the unnamed namespace
// below they would miss it.
bool operator==(const RECTL& a, const RECTL& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
void PrintTo(const RECTL& r, std::ostream* os) {
    *os << "{" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << "}";
}

namespace {

// Filled during static initialisation, before any test runs, so each test calls through the same
// table.
const ENGCALLBACKS callbacks = EngineCallbacks();

// Every rectangle the driver would receive, batch by batch, with the result
// of each bEnum call.
struct Batch {
    std::vector<RECTL> rects;
    BOOL more;
};
// Reads on from wherever the enumeration stands and leaves it at the end, so callers that want an
// order call CLIPOBJ_cEnumStart first. The result holds at least one batch, possibly empty. The
// buffer is one ENUMRECTS whatever bytes says, so bytes must not exceed sizeof(ENUMRECTS).
std::vector<Batch> ReadAll(ClipRegion& clip, ULONG bytes = sizeof(ENUMRECTS)) {
    std::vector<Batch> batches;
    // The bound ends an enumeration that keeps answering TRUE; the longest one here, seven
    // rectangles one at a time, needs 7 calls.
    for (int guard = 0; guard < 100; ++guard) {
        ENUMRECTS buffer{};
        // The callback has to write the count itself, even for an empty batch; a zero left from
        // the initialiser would look like a correct answer.
        buffer.c = 0xDEAD;
        const BOOL more = callbacks.CLIPOBJ_bEnum(clip.Record(), bytes, reinterpret_cast<ULONG*>(&buffer));
        batches.push_back(Batch{std::vector<RECTL>(buffer.arcl, buffer.arcl + buffer.c), more});
        if (!more) break;
    }
    return batches;
}

std::vector<RECTL> Flatten(const std::vector<Batch>& batches) {
    std::vector<RECTL> all;
    for (const Batch& b : batches) all.insert(all.end(), b.rects.begin(), b.rects.end());
    return all;
}

// A 2 x 2 grid stored out of order: A top right, B top left, C bottom right,
// D bottom left.
const RECTL A{10, 0, 20, 10}, B{0, 0, 10, 10}, C{10, 10, 20, 20}, D{0, 10, 10, 20};

struct DirectionCase {
    ULONG direction;
    std::vector<RECTL> expected;
};
void PrintTo(const DirectionCase& c, std::ostream* os) { *os << "direction " << c.direction; }

class ClipDirection : public testing::TestWithParam<DirectionCase> {};

TEST_P(ClipDirection, YieldsTheGridInItsOrder) {
    ClipRegion clip(std::vector<RECTL>{A, B, C, D});
    // The return value is the number of rectangles in the region, not the size of a batch.
    EXPECT_EQ(callbacks.CLIPOBJ_cEnumStart(clip.Record(), TRUE, CT_RECTANGLES, GetParam().direction, 0), 4u);
    const auto batches = ReadAll(clip);
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_EQ(batches[0].more, FALSE);
    EXPECT_EQ(batches[0].rects, GetParam().expected);
    // Arguments count from 0: the record, TRUE, CT_RECTANGLES, then the direction.
    EXPECT_EQ(LastArgument(Callback::CLIPOBJ_cEnumStart, 3), GetParam().direction);
}

// The first word gives the order within a row, the second the order of rows: CD_LEFTUP takes the
// bottom row from the right (C, D), then the top row (A, B). CD_ANY keeps store order, which in
// this grid equals CD_LEFTDOWN.
INSTANTIATE_TEST_SUITE_P(AllDirections, ClipDirection,
                         testing::Values(DirectionCase{CD_RIGHTDOWN, {B, A, D, C}},
                                         DirectionCase{CD_LEFTDOWN, {A, B, C, D}},
                                         DirectionCase{CD_RIGHTUP, {D, C, B, A}},
                                         DirectionCase{CD_LEFTUP, {C, D, A, B}},
                                         DirectionCase{CD_ANY, {A, B, C, D}}),
                         [](const testing::TestParamInfo<DirectionCase>& info) {
                             return "Direction" + std::to_string(info.param.direction);
                         });

// Unit squares side by side on row 0. The left edge of each is its index, so a lost, repeated or
// swapped rectangle shows up in a comparison.
std::vector<RECTL> Strip(int n) {
    std::vector<RECTL> rects;
    for (int i = 0; i < n; ++i) rects.push_back(RECTL{i, 0, i + 1, 1});
    return rects;
}

TEST(ClipBatches, FiftyOneRectanglesComeAsFiftyThenOne) {
    ClipRegion clip(Strip(51));
    callbacks.CLIPOBJ_cEnumStart(clip.Record(), TRUE, CT_RECTANGLES, CD_ANY, 0);
    const auto batches = ReadAll(clip);
    ASSERT_EQ(batches.size(), 2u);
    EXPECT_EQ(batches[0].rects.size(), 50u);
    EXPECT_EQ(batches[0].more, TRUE);
    EXPECT_EQ(batches[1].rects.size(), 1u);
    EXPECT_EQ(batches[1].more, FALSE);
    EXPECT_EQ(Flatten(batches), Strip(51));
    // Past the end: an empty batch.
    EXPECT_EQ(ReadAll(clip)[0].rects.size(), 0u);
}

struct BytesCase {
    ULONG bytes;
    // The 4-byte count comes off first, then whole 16-byte rectangles are counted.
    size_t batchSize;
};
void PrintTo(const BytesCase& c, std::ostream* os) { *os << c.bytes << " bytes"; }

class ClipBatchBytes : public testing::TestWithParam<BytesCase> {};

TEST_P(ClipBatchBytes, BufferSizeLimitsTheBatch) {
    ClipRegion clip(Strip(7));
    const auto batches = ReadAll(clip, GetParam().bytes);
    // The last batch is left out because it may be short: seven rectangles by threes come as 3, 3,
    // 1. Writing i + 1 avoids subtracting from an unsigned size.
    for (size_t i = 0; i + 1 < batches.size(); ++i) EXPECT_EQ(batches[i].rects.size(), GetParam().batchSize);
    EXPECT_EQ(Flatten(batches), Strip(7));
}

// In the third case the 15 spare bytes are one short of a fourth rectangle, so the batch stays at
// 3.
INSTANTIATE_TEST_SUITE_P(Sizes, ClipBatchBytes,
                         testing::Values(BytesCase{4 + 16, 1}, BytesCase{4 + 16 * 3, 3}, BytesCase{4 + 16 * 3 + 15, 3},
                                         BytesCase{4 + 16 * 6, 6}),
                         [](const testing::TestParamInfo<BytesCase>& info) {
                             return "Bytes" + std::to_string(info.param.bytes);
                         });

TEST(ClipBatches, NeverMoreThanFiftyWhateverTheBuffer) {
    ClipRegion clip(Strip(120));
    // Three records in a row give 2412 bytes, room for 150 rectangles. All 120 would fit, so only
    // the cap of 50 can end the batch.
    std::vector<ENUMRECTS> big(3);
    const BOOL more = callbacks.CLIPOBJ_bEnum(clip.Record(), sizeof(ENUMRECTS) * 3, reinterpret_cast<ULONG*>(big.data()));
    EXPECT_EQ(big[0].c, 50u);
    EXPECT_EQ(more, TRUE);
}

TEST(ClipEnumeration, WithoutStartRunsInStoreOrderAndRestartReturnsThere) {
    ClipRegion clip(std::vector<RECTL>{A, B, C, D});
    EXPECT_EQ(Flatten(ReadAll(clip)), (std::vector<RECTL>{A, B, C, D}));

    callbacks.CLIPOBJ_cEnumStart(clip.Record(), TRUE, CT_RECTANGLES, CD_LEFTUP, 0);
    ENUMRECTS buffer{};
    callbacks.CLIPOBJ_bEnum(clip.Record(), 20, reinterpret_cast<ULONG*>(&buffer));  // one rectangle read
    // Restart has to undo both the position after one rectangle and the CD_LEFTUP order, which
    // would begin with C.
    clip.Restart();
    EXPECT_EQ(Flatten(ReadAll(clip)), (std::vector<RECTL>{A, B, C, D}));
}

TEST(ClipRecord, ComplexityAndBounds) {
    ClipRegion none;
    EXPECT_EQ(none.Record()->iDComplexity, DC_TRIVIAL);
    EXPECT_TRUE(Flatten(ReadAll(none)).empty());

    ClipRegion trivial = ClipRegion::Trivial(RECTL{0, 0, 320, 240});
    EXPECT_EQ(trivial.Record()->iDComplexity, DC_TRIVIAL);
    EXPECT_EQ(trivial.Record()->rclBounds, (RECTL{0, 0, 320, 240}));

    ClipRegion one(RECTL{3, 4, 5, 6});
    EXPECT_EQ(one.Record()->iDComplexity, DC_RECT);
    EXPECT_EQ(one.Record()->rclBounds, (RECTL{3, 4, 5, 6}));
    EXPECT_EQ(Flatten(ReadAll(one)), (std::vector<RECTL>{{3, 4, 5, 6}}));

    // Neither rectangle supplies all four bounds: left -2 and bottom 30 come from the second, top
    // 7 and right 9 from the first.
    ClipRegion list(std::vector<RECTL>{{5, 7, 9, 8}, {-2, 10, 1, 30}});
    EXPECT_EQ(list.Record()->iDComplexity, DC_COMPLEX);
    EXPECT_EQ(list.Record()->rclBounds, (RECTL{-2, 7, 9, 30}));
}

TEST(ClipRecord, UnknownOrStaleRecordsAreRefused) {
    ResetCallLog();
    CLIPOBJ foreign{};
    ENUMRECTS buffer{};
    // A marker that a refused call must leave alone.
    buffer.c = 77;
    EXPECT_EQ(callbacks.CLIPOBJ_cEnumStart(&foreign, TRUE, CT_RECTANGLES, CD_ANY, 0), 0u);
    EXPECT_EQ(callbacks.CLIPOBJ_bEnum(&foreign, sizeof buffer, reinterpret_cast<ULONG*>(&buffer)), FALSE);
    EXPECT_EQ(buffer.c, 77u);

    auto clip = std::make_unique<ClipRegion>(Strip(3));
    // The pointer outlives its region, so the callback must refuse it without relying on what the
    // record holds.
    CLIPOBJ* stale = clip->Record();
    clip.reset();
    EXPECT_EQ(callbacks.CLIPOBJ_bEnum(stale, sizeof buffer, reinterpret_cast<ULONG*>(&buffer)), FALSE);
    // Two refused calls for the foreign record and one for the stale one.
    EXPECT_EQ(UnknownRecordCount(), 3u);
}

}  // namespace
