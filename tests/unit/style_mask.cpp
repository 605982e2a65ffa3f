// The style pattern of a stroke from its line attributes and mix.
#include <gtest/gtest.h>

#include <vector>

#include "raster/style_mask.h"

namespace {

constexpr MIX copyOverNop = R2_COPYPEN | (R2_NOP << 8);

struct Attributes {
    explicit Attributes(FLONG flags, std::vector<LONG> entries = {}) : values(entries.size()) {
        for (size_t i = 0; i < entries.size(); ++i) values[i].l = entries[i];
        record.fl = flags;
        record.cstyle = static_cast<ULONG>(values.size());
        record.pstyle = values.empty() ? nullptr : values.data();
    }
    std::vector<FLOAT_LONG> values;
    LINEATTRS record{};
};

TEST(StyleMask, SolidWithoutAttributesOrWithEqualMixBytes) {
    EXPECT_EQ(BuildStyleMask(nullptr, copyOverNop), 0u);
    for (FLONG flags : {LA_ALTERNATE, LA_STARTGAP, LA_ALTERNATE | LA_STARTGAP, FLONG{0}}) {
        Attributes a(flags, {3, 1});
        EXPECT_EQ(BuildStyleMask(&a.record, R2_COPYPEN | (R2_COPYPEN << 8)), 0u) << flags;
        // Only the low two bytes of the mix are compared.
        EXPECT_EQ(BuildStyleMask(&a.record, 0x12340D0Du), 0u) << flags;
    }
}

struct MaskCase {
    FLONG flags;
    std::vector<LONG> entries;
    uint32_t mask;
};

TEST(StyleMask, PatternsFromFlagsAndStyleArrays) {
    const MaskCase cases[] = {
        {LA_ALTERNATE, {}, 0xAAAAAAAAu},
        {LA_ALTERNATE | LA_STARTGAP, {}, 0x55555555u},
        {LA_ALTERNATE, {3, 1}, 0xAAAAAAAAu},  // the alternate flag wins over an array
        {0, {}, 0u},
        {LA_STARTGAP, {}, 0xFFFFFFFFu},  // no array: every pixel uses the background operation
        {0, {3, 1}, 0x88888888u},        // bits 3, 7, ... 31
        {LA_STARTGAP, {3, 1}, 0x77777777u},
        {0, {1}, 0xAAAAAAAAu},  // an odd array alternates on its repetitions
        {0, {2, 3, 5}, 0xC1CF8C1Cu},
        {0, {10, 30}, 0xFFFFFC00u},  // only the first 32 pixels enter
        {0, {0, 2, -1, 3}, 0xFFFFFFFFu},  // entries of 0 or less set nothing but still alternate
        {0, {5, 0, 0, 2}, 0x0C183060u},
        {0, {0x7FFFFFFF}, 0u},
    };
    for (const MaskCase& c : cases) {
        Attributes a(c.flags, c.entries);
        EXPECT_EQ(BuildStyleMask(&a.record, copyOverNop), c.mask) << "flags " << c.flags << " entries "
                                                                   << c.entries.size();
    }
}

TEST(StyleMask, NullArrayWithCountIsSolid) {
    LINEATTRS record{};
    record.cstyle = 4;
    record.pstyle = nullptr;
    EXPECT_EQ(BuildStyleMask(&record, copyOverNop), 0u);
    record.fl = LA_STARTGAP;
    EXPECT_EQ(BuildStyleMask(&record, copyOverNop), 0xFFFFFFFFu);
}

// An array without a positive entry can never fill the pattern: it gives no
// pattern (and LA_STARTGAP still inverts that), instead of looping forever.
TEST(StyleMask, ArrayWithoutPositiveEntryEndsWithNoPattern) {
    for (const std::vector<LONG>& entries : {std::vector<LONG>{0}, std::vector<LONG>{0, -2, 0},
                                             std::vector<LONG>(64, -1)}) {
        Attributes plain(0, entries);
        EXPECT_EQ(BuildStyleMask(&plain.record, copyOverNop), 0u) << entries.size();
        Attributes gap(LA_STARTGAP, entries);
        EXPECT_EQ(BuildStyleMask(&gap.record, copyOverNop), 0xFFFFFFFFu) << entries.size();
    }
}

// Reaching entry 64 before the pattern is full ends with no pattern; a long
// array that fills it earlier is used as usual.
TEST(StyleMask, SixtyFifthEntryEndsTheArray) {
    std::vector<LONG> entries(65, 0);
    entries[64] = 40;
    Attributes late(0, entries);
    EXPECT_EQ(BuildStyleMask(&late.record, copyOverNop), 0u);

    std::vector<LONG> ones(70, 1);
    Attributes early(0, ones);
    EXPECT_EQ(BuildStyleMask(&early.record, copyOverNop), 0xAAAAAAAAu);

    std::vector<LONG> none(100, 0);
    Attributes empty(LA_STARTGAP, none);
    EXPECT_EQ(BuildStyleMask(&empty.record, copyOverNop), 0xFFFFFFFFu);
}

}  // namespace
