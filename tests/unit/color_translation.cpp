// Turning a colour translation into the blit record's translation fields, and
// the caches behind it.
#include "engine/color_translation.h"

#include <gtest/gtest.h>

#include <vector>

#include "array_allocation_hook.h"
#include "fake_palettes.h"
#include "tests/support/case_name.h"

namespace {

// The outputs of one set-up and its return value. A function is called with the state as its first
// argument; a table is indexed by the source value. With neither, a colour passes through
// unchanged.
struct Hooks {
    void* state;
    ConvertFunction function;
    ULONG* table;
    bool built;  // what the set-up returned
};

// Runs the set-up with outputs that hold garbage beforehand.
Hooks Translate(XLATEOBJ* xlate) {
    // Static, so that its address stays valid after the return. Each pointer starts out non-null,
    // so an output the set-up forgot to clear shows up in ExpectNothing instead of looking empty.
    static ULONG garbage;
    Hooks hooks{&garbage, SwapRedBlue, &garbage, false};
    hooks.built = SetupColorTranslation(xlate, &hooks.state, &hooks.function, &hooks.table);
    return hooks;
}

Hooks Translate(FakeTranslation& translation) { return Translate(translation.get()); }

// Looks only at the three outputs, not at built: a translation that needs nothing and one that
// failed both leave them empty, and a test that must tell them apart checks built itself.
void ExpectNothing(const Hooks& hooks) {
    EXPECT_EQ(hooks.state, nullptr);
    EXPECT_EQ(hooks.function, nullptr);
    EXPECT_EQ(hooks.table, nullptr);
}

const std::vector<ULONG> blackWhite = {RgbColour(0, 0, 0), RgbColour(255, 255, 255)};

// Gives each test newly created caches. The tests reuse identities such as 5, so an entry left
// over from one test could be handed to the next in place of its own translation.
class Translation : public ::testing::Test {
protected:
    void SetUp() override {
        FakeTranslation::Install();
        ASSERT_TRUE(CreateColorCaches());
    }
    void TearDown() override { DestroyColorCaches(); }
};

// This pair of bit-field types would get a converter without the flag, as TypePair shows;
// XO_TRIVIAL has to win, and the zero calls show that no palette was read for it.
TEST_F(Translation, NoneOrTrivialLeavesEverythingEmpty) {
    ExpectNothing(Translate(nullptr));
    FakeTranslation trivial(5, PAL_BITFIELDS, PAL_BITFIELDS, screenMasks, screenMasks);
    trivial.xlate.flXlate = XO_TRIVIAL;
    ExpectNothing(Translate(trivial));
    EXPECT_EQ(trivial.calls, 0);
}

// The caller's pointer itself comes back, not a copy, so the hooks are good only as long as the
// translation's table lives.
TEST_F(Translation, TableTranslationHandsOverItsOwnTable) {
    ULONG values[4] = {3, 2, 1, 0};
    FakeTranslation table(5, PAL_INDEXED, PAL_INDEXED);
    table.xlate.flXlate = XO_TABLE;
    table.xlate.pulXlate = values;
    const Hooks hooks = Translate(table);
    EXPECT_EQ(hooks.table, values);
    EXPECT_EQ(hooks.function, nullptr);
    EXPECT_EQ(hooks.state, nullptr);
}

// MatchBackground gives 1 for the value equal to the colour at pulXlate and 0 for the others
// tried. The state carries that colour: with 7 as the background, 7 gives 1 and 6 gives 0.
TEST_F(Translation, ToMonoMatchesTheBackgroundColour) {
    ULONG seven = 7, nine = 9;
    FakeTranslation first(5, PAL_RGB, PAL_INDEXED);
    first.xlate.flXlate = XO_TO_MONO;
    first.xlate.pulXlate = &seven;
    const Hooks a = Translate(first);
    ASSERT_EQ(a.function, MatchBackground);
    EXPECT_EQ(a.table, nullptr);
    EXPECT_EQ(a.function(a.state, 7), 1u);
    EXPECT_EQ(a.function(a.state, 6), 0u);
    EXPECT_EQ(a.function(a.state, 0x00FFFFFF), 0u);

    FakeTranslation second(6, PAL_RGB, PAL_INDEXED);
    second.xlate.flXlate = XO_TO_MONO;
    second.xlate.pulXlate = &nine;
    const Hooks b = Translate(second);
    // Two background colours need two states at once, or setting up 9 would change what the hooks
    // for 7 answer.
    EXPECT_NE(b.state, a.state);
    EXPECT_EQ(b.function(b.state, 9), 1u);
    EXPECT_EQ(a.function(a.state, 7), 1u) << "the first colour is kept in its own slot";
    EXPECT_EQ(Translate(first).state, a.state) << "found again by colour";
}

TEST_F(Translation, ToMonoWithoutColoursGivesNothing) {
    FakeTranslation mono(5, PAL_RGB, PAL_INDEXED);
    mono.xlate.flXlate = XO_TO_MONO;
    ExpectNothing(Translate(mono));
}

struct PairCase {
    USHORT source;
    USHORT destination;
    ConvertFunction function;
    bool hasState;
    ULONG value;     // a source value
    ULONG expected;  // what the hooks make of it
};

class TypePair : public Translation, public ::testing::WithParamInterface<PairCase> {};

TEST_P(TypePair, ConvertFunctionAndState) {
    const PairCase c = GetParam();
    const auto masksOrEmpty = [](USHORT type) {
        return type == PAL_BITFIELDS ? screenMasks : std::vector<ULONG>{};
    };
    FakeTranslation translation(5, c.source, c.destination, masksOrEmpty(c.source), masksOrEmpty(c.destination));
    const Hooks hooks = Translate(translation);
    EXPECT_EQ(hooks.function, c.function);
    EXPECT_EQ(hooks.state != nullptr, c.hasState);
    EXPECT_EQ(hooks.table, nullptr);
    // A null function means that the value is already right, so it is compared as it stands.
    const ULONG translated = hooks.function ? hooks.function(hooks.state, c.value) : c.value;
    EXPECT_EQ(translated, c.expected);
}

// All nine pairs of the three types. Widened channels keep zero low bits, so 0xFFFF becomes 0xF8,
// 0xFC, 0xF8 and not pure white: 31 << 3 is 0xF8 and 63 << 2 is 0xFC. In BGR red is the high byte,
// hence 0xF800 to 0xF80000 and 0xFF0000 back to 0xF800.
INSTANTIATE_TEST_SUITE_P(
    Pairs, TypePair,
    ::testing::Values(PairCase{PAL_RGB, PAL_RGB, nullptr, false, 0x123456, 0x123456},
                      PairCase{PAL_BGR, PAL_BGR, nullptr, false, 0x123456, 0x123456},
                      PairCase{PAL_RGB, PAL_BGR, SwapRedBlue, false, 0x123456, 0x563412},
                      PairCase{PAL_BGR, PAL_RGB, SwapRedBlue, false, 0x123456, 0x563412},
                      PairCase{PAL_BITFIELDS, PAL_RGB, BitfieldsToRgb, true, 0xFFFF, RgbColour(0xF8, 0xFC, 0xF8)},
                      PairCase{PAL_BITFIELDS, PAL_BGR, BitfieldsToBgr, true, 0xF800, 0xF80000},
                      PairCase{PAL_RGB, PAL_BITFIELDS, RgbToBitfields, true, 0x00FFFFFF, 0xFFFF},
                      PairCase{PAL_BGR, PAL_BITFIELDS, BgrToBitfields, true, 0xFF0000, 0xF800},
                      PairCase{PAL_BITFIELDS, PAL_BITFIELDS, BitfieldsToBitfields, true, 0x51A2, 0x51A2}),
    [](const auto& info) {
        const auto type = [](USHORT t) { return t == PAL_RGB ? "Rgb" : t == PAL_BGR ? "Bgr" : "Bitfields"; };
        return std::string(type(info.param.source)) + "To" + type(info.param.destination);
    });

TEST_F(Translation, TypesOutsideTheFourGetNothing) {
    // PAL_INDEXED, PAL_BITFIELDS, PAL_RGB and PAL_BGR are the single bits 1, 2, 4 and 8. The
    // values 3, 6 and 0xFFFF combine them, so a set-up that tested bits instead of comparing the
    // whole type would accept them. Each value is tried as source and as destination.
    for (USHORT bad : {USHORT{0}, USHORT{3}, USHORT{6}, USHORT{16}, USHORT{0xFFFF}}) {
        FakeTranslation badSource(5, bad, PAL_RGB, {}, {});
        ExpectNothing(Translate(badSource));
        FakeTranslation badDestination(6, PAL_BITFIELDS, bad, screenMasks, {});
        ExpectNothing(Translate(badDestination));
        FakeTranslation indexedToBad(7, PAL_INDEXED, bad, blackWhite, {});
        ExpectNothing(Translate(indexedToBad));
        FakeTranslation badToIndexed(8, bad, PAL_INDEXED, {}, blackWhite);
        ExpectNothing(Translate(badToIndexed));
    }
}

TEST_F(Translation, NonIndexedToIndexedUsesANearestColourMap) {
    FakeTranslation translation(5, PAL_RGB, PAL_INDEXED, {}, blackWhite);
    const Hooks hooks = Translate(translation);
    ASSERT_EQ(hooks.function, NearestIndex);
    EXPECT_EQ(hooks.table, nullptr);
    EXPECT_EQ(hooks.function(hooks.state, RgbColour(16, 16, 16)), 0u);
    EXPECT_EQ(hooks.function(hooks.state, RgbColour(240, 240, 240)), 1u);

    // The screen's value must be widened through its masks before the search: 0x0841 has red 1,
    // green 2 and blue 1, which is (8, 8, 8) and so nearest to black.
    FakeTranslation fromScreen(6, PAL_BITFIELDS, PAL_INDEXED, screenMasks, blackWhite);
    const Hooks screen = Translate(fromScreen);
    EXPECT_EQ(screen.function(screen.state, 0xFFFF), 1u);
    EXPECT_EQ(screen.function(screen.state, 0x0841), 0u);
}

// A translation that needs a palette the callback cannot give (one that
// reports no entries, which is how it answers a failure, or a read that gives
// fewer entries than asked) cannot be built: the set-up says so and leaves
// all three outputs empty. Once the palette can be read, the next set-up of
// the same identity builds the translation rather than taking the failed
// entry from the cache.
struct UnreadableCase {
    const char* what;
    USHORT source;
    USHORT destination;
    std::vector<ULONG> sourcePalette;
    std::vector<ULONG> destinationPalette;
    ULONG readResult;  // what every read returns (0: what it copied)
    // False runs the case under identity 0, which is not cached.
    bool cacheable;
};

class UnreadablePalette : public Translation, public ::testing::WithParamInterface<UnreadableCase> {};

TEST_P(UnreadablePalette, FailsTheTranslationAndIsBuiltAgainLater) {
    const UnreadableCase& c = GetParam();
    // The failing and the repaired translation share this identity, so an entry cached by the
    // failure would be found by the second set-up.
    const ULONG uniq = c.cacheable ? 9 : 0;
    FakeTranslation failing(uniq, c.source, c.destination, c.sourcePalette, c.destinationPalette);
    failing.readResult = c.readResult;
    const Hooks hooks = Translate(failing);
    EXPECT_FALSE(hooks.built) << c.what;
    ExpectNothing(hooks);

    // Replaces the broken palette with a whole one of the type's kind: three masks, the two
    // colours, or nothing for RGB and BGR, which have a fixed layout.
    const auto readable = [](USHORT type, const std::vector<ULONG>& colours) {
        return type == PAL_BITFIELDS ? screenMasks : type == PAL_INDEXED ? colours : std::vector<ULONG>{};
    };
    FakeTranslation fixed(uniq, c.source, c.destination, readable(c.source, blackWhite),
                          readable(c.destination, blackWhite));
    const Hooks again = Translate(fixed);
    EXPECT_TRUE(again.built) << c.what;
    EXPECT_GT(fixed.calls, 0) << c.what << ": the failed entry was taken from the cache";
    ASSERT_TRUE(again.function || again.table) << c.what;
    // It translates as a translation of the same palettes that never failed.
    FakeTranslation reference(77, c.source, c.destination, readable(c.source, blackWhite),
                              readable(c.destination, blackWhite));
    const Hooks expected = Translate(reference);
    const auto apply = [](const Hooks& h, ULONG v) {
        if (h.table) v = h.table[v];
        return h.function ? h.function(h.state, v) : v;
    };
    // An indexed source has just the two entries of blackWhite; a larger value would look beyond
    // the colours the table was built from.
    const std::vector<ULONG> values = c.source == PAL_INDEXED ? std::vector<ULONG>{0, 1}
                                                              : std::vector<ULONG>{0, 0xFFFF, 0x123456, 0xFFFFFF};
    for (ULONG v : values) EXPECT_EQ(apply(again, v), apply(expected, v)) << c.what << ", value " << v;
}

// Reads fall short in two ways. With readResult 0 the palette itself is too small: no colours, or
// fewer than three masks. With readResult 1 the palette holds both colours but the read reports
// only one.
INSTANTIATE_TEST_SUITE_P(
    Cases, UnreadablePalette,
    ::testing::Values(
        UnreadableCase{"nearest map over an empty palette", PAL_RGB, PAL_INDEXED, {}, {}, 0, true},
        UnreadableCase{"nearest map whose palette reads short", PAL_RGB, PAL_INDEXED, {}, blackWhite, 1, true},
        UnreadableCase{"nearest map from masks that read short", PAL_BITFIELDS, PAL_INDEXED, {0xF800, 0x07E0},
                       blackWhite, 0, true},
        UnreadableCase{"converter from masks that read short", PAL_BITFIELDS, PAL_RGB, {0xF800}, {}, 0, true},
        UnreadableCase{"converter to masks that read short", PAL_BGR, PAL_BITFIELDS, {}, {0xF800, 0x07E0}, 0,
                       true},
        UnreadableCase{"converter without identity", PAL_BITFIELDS, PAL_BITFIELDS, {}, screenMasks, 0, false},
        UnreadableCase{"table over an empty palette", PAL_INDEXED, PAL_RGB, {}, {}, 0, true},
        UnreadableCase{"table whose palette reads short", PAL_INDEXED, PAL_BGR, blackWhite, {}, 1, true},
        UnreadableCase{"table to an empty palette", PAL_INDEXED, PAL_INDEXED, blackWhite, {}, 0, true},
        UnreadableCase{"table to masks that read short", PAL_INDEXED, PAL_BITFIELDS, blackWhite, {0x001F}, 0,
                       true},
        UnreadableCase{"table without identity", PAL_INDEXED, PAL_RGB, {}, {}, 0, false}),
    [](const auto& info) { return kdxtest::CaseName(info.param.what); });

struct TableCase {
    const char* what;
    USHORT destination;
    std::vector<ULONG> destinationPalette;
    std::vector<ULONG> expected;  // table values for the source palette below
};

// Entry 1 has a different value in each channel, so swapped channels show; entry 2 is pure red at
// a strength that five bits hold exactly.
const std::vector<ULONG> sourceColours = {RgbColour(0xFF, 0xFF, 0xFF), RgbColour(0x12, 0x34, 0x56),
                                          RgbColour(0xF8, 0, 0), RgbColour(0, 0, 0)};

class IndexedSource : public Translation, public ::testing::WithParamInterface<TableCase> {};

TEST_P(IndexedSource, TableHoldsEachSourceEntryInTheDestinationsTerms) {
    const TableCase& c = GetParam();
    FakeTranslation translation(5, PAL_INDEXED, c.destination, sourceColours, c.destinationPalette);
    const Hooks hooks = Translate(translation);
    EXPECT_EQ(hooks.function, nullptr);
    EXPECT_EQ(hooks.state, nullptr);
    ASSERT_NE(hooks.table, nullptr);
    EXPECT_EQ(std::vector<ULONG>(hooks.table, hooks.table + c.expected.size()), c.expected) << c.what;
}

// Worked for entry 1, (0x12, 0x34, 0x56), as bit fields: 0x12 >> 3 is 2, 0x34 >> 2 is 13 and 0x56
// >> 3 is 10, and 2 << 11 | 13 << 5 | 10 is 0x11AA. In the indexed case the same entry is nearest
// to black, index 0, while 0xF8 red goes to the full red at index 1.
INSTANTIATE_TEST_SUITE_P(
    Destinations, IndexedSource,
    ::testing::Values(
        TableCase{"indexed: nearest destination entry",
                  PAL_INDEXED,
                  {RgbColour(0, 0, 0), RgbColour(0xFF, 0, 0), RgbColour(0xFF, 0xFF, 0xFF)},
                  {2, 0, 1, 0}},
        TableCase{"bit fields", PAL_BITFIELDS, screenMasks, {0xFFFF, 0x11AA, 0xF800, 0}},
        TableCase{"RGB", PAL_RGB, {}, sourceColours},
        TableCase{"BGR", PAL_BGR, {}, {0xFFFFFF, RgbColour(0x56, 0x34, 0x12), 0xF80000, 0}}),
    [](const auto& info) { return kdxtest::CaseName(info.param.what); });

// The count a read returns cannot serve as a loop limit as it stands: 100000 would run far beyond
// the 300 colours here. Entry 255 must still hold the swapped colour.
TEST_F(Translation, IndexTableReadsAtMost256SourceEntries) {
    std::vector<ULONG> source(300, RgbColour(1, 2, 3));
    FakeTranslation translation(5, PAL_INDEXED, PAL_BGR, source, {});
    translation.readResult = 100000;  // claims to have read more than asked
    const Hooks hooks = Translate(translation);
    ASSERT_NE(hooks.table, nullptr);
    EXPECT_EQ(hooks.table[255], RgbColour(3, 2, 1));
}

// Entry 280 equals source entry 1 exactly and entry 3 is only close to it, so a search over all
// 300 would give 280. The answer 3 shows that it stopped before.
TEST_F(Translation, IndexedDestinationPalettesAreCutTo256) {
    std::vector<ULONG> destination(300, RgbColour(0, 0, 0));
    destination[280] = RgbColour(0x12, 0x34, 0x56);  // beyond the cut: never matched
    destination[3] = RgbColour(0x10, 0x30, 0x50);
    FakeTranslation translation(5, PAL_INDEXED, PAL_INDEXED, sourceColours, destination);
    translation.readResult = 100000;
    const Hooks hooks = Translate(translation);
    ASSERT_NE(hooks.table, nullptr);
    EXPECT_EQ(hooks.table[1], 3u);
}

// The identity stands for the palettes' contents: the second translation has another colour but
// gets the first one's table without a read. A palette that changes therefore needs a new
// identity, or its old colours stay in use.
TEST_F(Translation, SameIdentityIsBuiltOnce) {
    FakeTranslation first(41, PAL_INDEXED, PAL_RGB, sourceColours, {});
    const Hooks a = Translate(first);
    const int callsAfterBuild = first.calls;
    EXPECT_GT(callsAfterBuild, 0);

    // Another translation with the same identity is taken as the same one.
    FakeTranslation again(41, PAL_INDEXED, PAL_RGB, {RgbColour(9, 9, 9)}, {});
    const Hooks b = Translate(again);
    EXPECT_EQ(b.table, a.table);
    EXPECT_EQ(again.calls, 0);
    EXPECT_EQ(b.table[0], sourceColours[0]);

    FakeTranslation converter(42, PAL_BITFIELDS, PAL_RGB, screenMasks, {});
    const Hooks c = Translate(converter);
    const int converterCalls = converter.calls;
    EXPECT_EQ(Translate(converter).state, c.state);
    EXPECT_EQ(converter.calls, converterCalls);
}

TEST_F(Translation, ThirdNearestColourMapRecyclesTheLeastRecentlyUsed) {
    FakeTranslation one(1, PAL_RGB, PAL_INDEXED, {}, blackWhite);
    FakeTranslation two(2, PAL_RGB, PAL_INDEXED, {}, blackWhite);
    FakeTranslation three(3, PAL_RGB, PAL_INDEXED, {}, blackWhite);
    const void* mapOfOne = Translate(one).state;
    const void* mapOfTwo = Translate(two).state;
    EXPECT_NE(mapOfOne, mapOfTwo);
    // Without this second use, one would be the older of the two entries and three would replace
    // it.
    EXPECT_EQ(Translate(one).state, mapOfOne);  // one is now the most recently used

    // The count of palette calls is how the test sees a rebuild; the state's address alone would
    // not tell, since slots are reused.
    const int callsBefore = PaletteCalls();
    EXPECT_EQ(Translate(three).state, mapOfTwo) << "three takes the slot of two";
    EXPECT_GT(PaletteCalls(), callsBefore);

    const int callsAfterThree = PaletteCalls();
    EXPECT_EQ(Translate(one).state, mapOfOne);
    EXPECT_EQ(PaletteCalls(), callsAfterThree) << "one is still cached";
    Translate(two);
    EXPECT_GT(PaletteCalls(), callsAfterThree) << "two was rebuilt";
}

TEST_F(Translation, IdentityZeroIsBuiltAfreshEveryTime) {
    // A fresh cache holds key 0 in every slot: identity 0 must not find one.
    FakeTranslation first(0, PAL_INDEXED, PAL_RGB, sourceColours, {});
    const Hooks a = Translate(first);
    ASSERT_NE(a.table, nullptr);
    // The table of first is read before second is set up; the test does not rely on it afterwards,
    // as uncached builds may share their storage.
    EXPECT_EQ(a.table[1], sourceColours[1]);

    FakeTranslation second(0, PAL_INDEXED, PAL_RGB, {RgbColour(9, 9, 9)}, {});
    const Hooks b = Translate(second);
    EXPECT_GT(second.calls, 0);
    EXPECT_EQ(b.table[0], RgbColour(9, 9, 9));

    // Identity 0 leaves the cached entries alone.
    FakeTranslation cached(77, PAL_INDEXED, PAL_RGB, sourceColours, {});
    const Hooks c = Translate(cached);
    // This uncached build comes between the caching of c and the look at its table, which would
    // show if it had been written into that slot.
    Translate(second);
    EXPECT_EQ(c.table[0], sourceColours[0]);

    FakeTranslation map(0, PAL_BITFIELDS, PAL_INDEXED, screenMasks, blackWhite);
    const Hooks m = Translate(map);
    ASSERT_EQ(m.function, NearestIndex);
    EXPECT_EQ(m.function(m.state, 0xFFFF), 1u);
    FakeTranslation converter(0, PAL_BITFIELDS, PAL_RGB, screenMasks, {});
    const Hooks v = Translate(converter);
    EXPECT_EQ(v.function(v.state, 0xFFFF), RgbColour(0xF8, 0xFC, 0xF8));
}

// There is no fixture here and the test does not call CreateColorCaches, so each set-up has to
// work without a cache slot to keep its result in.
TEST(TranslationWithoutCaches, StillTranslates) {
    FakeTranslation::Install();
    FakeTranslation table(5, PAL_INDEXED, PAL_BITFIELDS, sourceColours, screenMasks);
    Hooks hooks = Translate(table);
    ASSERT_NE(hooks.table, nullptr);
    EXPECT_EQ(hooks.table[0], 0xFFFFu);
    FakeTranslation map(6, PAL_RGB, PAL_INDEXED, {}, blackWhite);
    hooks = Translate(map);
    EXPECT_EQ(hooks.function(hooks.state, RgbColour(240, 240, 240)), 1u);
    EXPECT_EQ(hooks.function(hooks.state, RgbColour(240, 240, 240)), 1u);
}

// The caches are globals shared by the tests of this executable, so this holds only while each
// test that creates them also destroys them.
TEST(ColorCaches, EmptyAtLoad) {
    for (const LruCache* cache : {&bitfieldConverterCache, &nearestColourMapCache, &toMonoColourCache, &indexTableCache})
        EXPECT_FALSE(cache->IsCreated());
}

TEST(ColorCaches, CreatedWithTheirCapacitiesAndDestroyed) {
    ASSERT_TRUE(CreateColorCaches());
    EXPECT_EQ(bitfieldConverterCache.capacity, 10);
    EXPECT_EQ(nearestColourMapCache.capacity, 2);
    EXPECT_EQ(toMonoColourCache.capacity, 10);
    EXPECT_EQ(indexTableCache.capacity, 4);
    DestroyColorCaches();
    for (const LruCache* cache : {&bitfieldConverterCache, &nearestColourMapCache, &toMonoColourCache, &indexTableCache}) {
        EXPECT_FALSE(cache->IsCreated());
        EXPECT_EQ(cache->keys, nullptr);
    }
}

// Each cache takes three arrays, in the order bit-field converters,
// nearest-colour maps, to-mono colours, index tables, then the recent-value
// caches of the two maps (allocations 13 to 18).
TEST(ColorCaches, CreationStopsAtTheFirstFailedAllocation) {
    FakeTranslation::Install();
    const LruCache* order[] = {&bitfieldConverterCache, &nearestColourMapCache, &toMonoColourCache, &indexTableCache};
    constexpr int arrays = 3 * 6;
    // The last round, 19, has no allocation to fail and is the one in which creation must succeed.
    for (int failing = 1; failing <= arrays + 1; ++failing) {
        array_hook::Reset();
        array_hook::failAllocation = failing;
        const bool created = CreateColorCaches();
        // Read before Reset, which sets the count to zero and also turns the failure off for the
        // allocations that follow.
        const int made = array_hook::allocations;
        array_hook::Reset();
        EXPECT_EQ(created, failing > arrays) << "failing allocation " << failing;
        EXPECT_EQ(made, failing > arrays ? arrays : failing) << "nothing is allocated after a failure";
        // With allocation 5 failing, (5 - 1) / 3 is 1: only the first cache is whole. From 13 on
        // the result is 4 or more, so all four caches exist although creation still reports
        // failure up to 18.
        const int complete = (failing - 1) / 3;  // caches whose three arrays were all made
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(order[i]->IsCreated(), i < complete) << "cache " << i << ", failing allocation " << failing;
        // Runs after failed creations too, so it must take a set of caches that was built only in
        // part, and it clears them for the next round.
        DestroyColorCaches();
    }
}

TEST(ColorCaches, CreatingTwiceDoesNotLeak) {
    ASSERT_TRUE(CreateColorCaches());
    ASSERT_TRUE(CreateColorCaches());
    DestroyColorCaches();
    array_hook::Reset();
}

}  // namespace
