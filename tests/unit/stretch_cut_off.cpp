// The cut-off part of a clipped stretch is passed over in closed form: what
// ConsumePixels and ConsumeRows report for any count of destination pixels
// or rows, and the error term they leave, equal stepping through them one by
// one, for expansions and reductions of every proportion, down to sizes of
// 32 bits whose products need more than 64.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "raster/stretch.h"

namespace {

struct Sizes {
    int64_t dest;
    int64_t source;
};

// Source pixels one destination pixel moves the walk on: the one read plus
// what the step returns.
int64_t StepOnePixel(StretchAxis& axis) { return 1 + axis.StepPixel(); }

// Source rows a destination row moves the walk on.
int64_t StepOneRow(StretchAxis& axis) {
    bool repeat = false;
    const int64_t passed = axis.StepRow(repeat);
    return passed + (repeat ? 0 : 1);
}

// Every count from 0 to the whole destination (or a sample of them for long
// ones), against the walk stepped alongside.
TEST(StretchCutOff, EqualsSteppingThroughEveryPixelAndRow) {
    const Sizes cases[] = {{3, 2},    {2, 4},     {4, 2},     {7, 7},        {100, 19},     {19, 100},
                           {92, 24},  {1, 5},     {5, 1},     {1, 1},        {640, 3},      {3, 640},
                           {1000, 999}, {999, 1000}, {2, 1 << 20}, {1 << 20, 2}, {65537, 65536}, {65536, 65537}};
    for (const Sizes& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.source << " onto " << c.dest);
        const int64_t every = c.dest > 5000 ? 997 : 1;
        for (bool rows : {false, true}) {
            StretchAxis stepped(c.dest, c.source);
            if (!rows) stepped.PrepareReduction();
            int64_t moved = 0;
            for (int64_t k = 0; k <= c.dest; ++k) {
                if (k % every == 0 || k + 2 >= c.dest) {
                    StretchAxis skipped(c.dest, c.source);
                    if (!rows) skipped.PrepareReduction();
                    const int64_t consumed = rows ? skipped.ConsumeRows(k) : skipped.ConsumePixels(k);
                    ASSERT_EQ(consumed, moved) << (rows ? "rows " : "pixels ") << k;
                    ASSERT_EQ(skipped.Error(), stepped.Error()) << (rows ? "rows " : "pixels ") << k;
                }
                moved += rows ? StepOneRow(stepped) : StepOnePixel(stepped);
            }
        }
    }
}

// Sizes near 2^32, where (2k + 1) times the source size exceeds 64 bits:
// skipping k pixels and then stepping on equals skipping further at once,
// and an expansion's last pixel reads the source's last pixel.
TEST(StretchCutOff, HoldsForThirtyTwoBitSizes) {
    const Sizes cases[] = {{4294967294, 3},          {5, 4294967295},          {4294967295, 4294967294},
                           {4294967294, 4294967295}, {4294967295, 2147483649}, {2147483649, 4294967295}};
    for (const Sizes& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.source << " onto " << c.dest);
        for (bool rows : {false, true}) {
            for (int64_t start : {c.dest / 2 - 7, c.dest - 40, int64_t{2147483651} % c.dest}) {
                if (start < 0) continue;
                StretchAxis stepped(c.dest, c.source);
                if (!rows) stepped.PrepareReduction();
                int64_t moved = rows ? stepped.ConsumeRows(start) : stepped.ConsumePixels(start);
                for (int64_t j = 0; start + j <= c.dest && j < 40; ++j) {
                    StretchAxis skipped(c.dest, c.source);
                    if (!rows) skipped.PrepareReduction();
                    const int64_t consumed = rows ? skipped.ConsumeRows(start + j) : skipped.ConsumePixels(start + j);
                    ASSERT_EQ(consumed, moved) << start << " + " << j;
                    ASSERT_EQ(skipped.Error(), stepped.Error()) << start << " + " << j;
                    moved += rows ? StepOneRow(stepped) : StepOnePixel(stepped);
                }
            }
        }
        if (c.dest > c.source) {
            StretchAxis axis(c.dest, c.source);
            EXPECT_EQ(axis.ConsumePixels(c.dest - 1), c.source - 1);
        }
    }
}

}  // namespace
