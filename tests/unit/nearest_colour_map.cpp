// Matching colours to the nearest entry of an indexed destination palette:
// the brightness buckets, the band searched, and the cache of recent answers.
#include "engine/nearest_colour_map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "engine/color_convert.h"
#include "fake_palettes.h"
#include "tests/support/case_name.h"

namespace {

class NearestMap : public ::testing::Test {
protected:
    void SetUp() override {
        FakeTranslation::Install();
        ASSERT_TRUE(map.recent.Create(recentColourSlots));
    }
    void TearDown() override { map.recent.Destroy(); }

    // Builds the map for an RGB (or other) source over `palette`.
    void Build(std::vector<ULONG> palette, USHORT sourceType = PAL_RGB, std::vector<ULONG> sourcePalette = {}) {
        FakeTranslation translation(1, sourceType, PAL_INDEXED, std::move(sourcePalette), std::move(palette));
        BuildNearestColourMap(&map, translation.get());
    }

    ULONG Nearest(ULONG value) { return NearestIndex(&map, value); }

    NearestColourMap map{};
};

TEST_F(NearestMap, GreysGoToBlackOrWhite) {
    Build({RgbColour(0, 0, 0), RgbColour(255, 255, 255)});
    EXPECT_EQ(Nearest(RgbColour(16, 16, 16)), 0u);
    EXPECT_EQ(Nearest(RgbColour(240, 240, 240)), 1u);
}

TEST_F(NearestMap, ASecondLookUpIsAnsweredFromRecent) {
    Build({RgbColour(0, 0, 0), RgbColour(255, 255, 255), RgbColour(240, 240, 240)});
    EXPECT_EQ(Nearest(RgbColour(240, 240, 240)), 2u);
    // Change entry 2 behind the map's back: a search would now find white (1),
    // only the recent answer still says 2.
    map.colours[2] = RgbColour(0, 0, 0);
    EXPECT_EQ(Nearest(RgbColour(240, 240, 240)), 2u);
    EXPECT_EQ(Nearest(RgbColour(239, 240, 240)), 1u) << "a new value is searched";
}

TEST_F(NearestMap, AllOnesIsNotAnsweredFromEmptySlots) {
    // Empty slots hold 0xFFFFFFFF with results of 0; white is entry 1.
    Build({RgbColour(0, 0, 0), RgbColour(255, 255, 255)});
    EXPECT_EQ(Nearest(0xFFFFFFFF), 1u);
    EXPECT_EQ(Nearest(0xFFFFFFFF), 1u);
}

TEST_F(NearestMap, RebuildingForgetsRecentAnswers) {
    Build({RgbColour(0, 0, 0), RgbColour(255, 255, 255)});
    EXPECT_EQ(Nearest(RgbColour(240, 240, 240)), 1u);
    Build({RgbColour(255, 255, 255), RgbColour(0, 0, 0)});
    EXPECT_EQ(Nearest(RgbColour(240, 240, 240)), 0u);
}

struct SearchCase {
    const char* what;
    std::vector<ULONG> palette;
    ULONG colour;
    ULONG expected;
};

class NearestSearch : public NearestMap, public ::testing::WithParamInterface<SearchCase> {};

TEST_P(NearestSearch, Index) {
    const SearchCase& c = GetParam();
    Build(c.palette);
    EXPECT_EQ(Nearest(c.colour), c.expected) << c.what;
}

// Pure blue has key 7; the band searched for it is keys 3 to 11.
INSTANTIATE_TEST_SUITE_P(
    Cases, NearestSearch,
    ::testing::Values(
        SearchCase{"exact match", {RgbColour(0, 0, 0), RgbColour(1, 2, 3), RgbColour(255, 255, 255)},
                   RgbColour(1, 2, 3), 1},
        // 0x000030 (key 3) is far from blue but in its band; blue plus a little
        // green (key 12) is near but just outside.
        SearchCase{"only the brightness band is searched", {RgbColour(0x30, 0, 0), RgbColour(0, 0x28, 0xFF)},
                   RgbColour(0, 0, 0xFF), 0},
        SearchCase{"the band reaches 4 keys up", {RgbColour(0x30, 0, 0), RgbColour(0, 0x20, 0xFF)},
                   RgbColour(0, 0, 0xFF), 1},
        // Grey 0x90 has key 31: no entry within keys 27 to 35.
        SearchCase{"an empty band searches everything", {RgbColour(0, 0, 0), RgbColour(0xFF, 0xFF, 0xFF)},
                   RgbColour(0x90, 0x90, 0x90), 1},
        SearchCase{"equal colours: the higher index comes first in its bucket",
                   {RgbColour(10, 10, 10), RgbColour(10, 10, 10)}, RgbColour(10, 10, 10), 1},
        SearchCase{"equally near in different buckets: the darker first",
                   {RgbColour(0xA0, 0x80, 0x80), RgbColour(0x80, 0x80, 0x80)}, RgbColour(0x90, 0x80, 0x80), 1},
        SearchCase{"no entries", {}, RgbColour(10, 10, 10), 0}),
    [](const auto& info) { return kdxtest::CaseName(info.param.what); });

TEST_F(NearestMap, BgrAndBitfieldSourcesAreSeenAsRgb) {
    Build({RgbColour(0xFF, 0, 0), RgbColour(0, 0, 0xFF)}, PAL_BGR);
    EXPECT_EQ(Nearest(0xFF0000), 0u) << "BGR red";
    Build({RgbColour(0xFF, 0, 0), RgbColour(0, 0, 0xFF)}, PAL_BITFIELDS, screenMasks);
    EXPECT_EQ(Nearest(0x001F), 1u) << "565 blue";
    EXPECT_EQ(Nearest(0xF800), 0u) << "565 red";
}

TEST_F(NearestMap, LongPalettesAreCutTo256) {
    std::vector<ULONG> palette(300, RgbColour(0, 0, 0));
    palette[299] = RgbColour(0x80, 0x80, 0x80);
    palette[7] = RgbColour(0x40, 0x40, 0x40);
    Build(palette);
    EXPECT_EQ(Nearest(RgbColour(0x80, 0x80, 0x80)), 7u);
}

TEST_F(NearestMap, AReadReportingMoreThanAskedIsCut) {
    std::vector<ULONG> palette = {RgbColour(0, 0, 0), RgbColour(0x40, 0x40, 0x40)};
    FakeTranslation translation(1, PAL_RGB, PAL_INDEXED, {}, palette);
    translation.reportedLength = 100000;
    translation.readResult = 100000;
    BuildNearestColourMap(&map, translation.get());
    EXPECT_EQ(Nearest(RgbColour(0x40, 0x40, 0x40)), 1u);
}

// After sorting, the list from bucketHead[k] holds exactly the entries with a
// key of k or more, in ascending key order and, within one key, descending
// index; bucketHead[endKey] ends it.
TEST_F(NearestMap, BucketListsHoldEveryBrighterEntryInOrder) {
    std::mt19937 random(1234);
    for (int round = 0; round < 20; ++round) {
        const uint32_t count = 1 + random() % 256;
        std::vector<ULONG> palette(count);
        // Keep keys in a narrow range some rounds, so that empty buckets and
        // shared keys both occur.
        const uint32_t spread = round % 2 ? 0xFFFFFF : 0x3F3F3F;
        for (ULONG& colour : palette) colour = random() & spread;
        std::copy(palette.begin(), palette.end(), map.colours);
        SortIntoBuckets(&map, count);

        uint32_t minKey = 255, maxKey = 0;
        for (ULONG colour : palette) {
            minKey = std::min(minKey, BrightnessKey(colour));
            maxKey = std::max(maxKey, BrightnessKey(colour));
        }
        ASSERT_EQ(map.minKey, minKey);
        ASSERT_EQ(map.endKey, maxKey + 1);
        EXPECT_EQ(map.bucketHead[map.endKey], -1);
        for (uint32_t k = minKey; k <= maxKey; ++k) {
            std::vector<int> expected;
            for (uint32_t key = k; key <= maxKey; ++key)
                for (int i = static_cast<int>(count) - 1; i >= 0; --i)
                    if (BrightnessKey(palette[i]) == key) expected.push_back(i);
            std::vector<int> actual;
            for (int16_t e = map.bucketHead[k]; e >= 0 && actual.size() <= count; e = map.next[e]) actual.push_back(e);
            ASSERT_EQ(actual, expected) << "round " << round << ", key " << k;
        }
    }
}

}  // namespace
