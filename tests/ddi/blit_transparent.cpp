// DrvTransparentBlt: source pixels whose value before translation equals the
// colour key are left out, whatever they translate to; equal-sized copies,
// stretches and clipped copies.
#include <gtest/gtest.h>

#include "tests/ddi/blit_reference.h"
#include "tests/ddi/blit_surfaces.h"

namespace {

using namespace blittest;

struct TransparentPair {
    Kind dest;
    Kind source;
};
std::string PairName(const TransparentPair& p) { return std::string(p.dest.name) + "From" + p.source.name; }
std::ostream& operator<<(std::ostream& out, const TransparentPair& p) { return out << PairName(p); }

class TransparentBlit : public BlitTest, public ::testing::WithParamInterface<TransparentPair> {};

TEST_P(TransparentBlit, KeyIsComparedBeforeTranslation) {
    const TransparentPair& pair = GetParam();
    std::mt19937 random(static_cast<uint32_t>(pair.dest.code * 13 + pair.source.code + pair.dest.screen));
    Surface source(display, pair.source, 31, 21);
    Surface dest(display, pair.dest, 47, 33);
    // Few distinct source values, so that the key is frequent; `other`
    // differs from the key before translation only.
    const uint32_t key = source.Bpp() == 1 ? 1 : 2;
    // Flips the lowest bit: key 2 gives 3, and on a mono source key 1 gives 0. Both values occur
    // in the source because it is filled from 0 to 3.
    const uint32_t other = key ^ 1;
    {
        const kdxhost::PixelView view = source.View();
        for (int32_t y = 0; y < view.height; ++y)
            for (int32_t x = 0; x < view.width; ++x) view.Set(x, y, random() % 4);
    }
    const blitref::Image sourceImage = source.Snapshot();
    TranslationChoice translation = TranslationFor(source.Bpp(), dest.Bpp(), random, other);
    if (translation.model.kind == blitref::ColourModel::Table) {
        // `other` translates to what the key translates to: only the
        // untranslated value decides.
        translation.record->Record()->pulXlate[other] = translation.record->Record()->pulXlate[key];
        // The model's table must change together with the record's, or the expected image would
        // use the old colour. With key 2, a source pixel of 3 is drawn in the colour of entry 2,
        // while a source pixel of 2 is left out.
        translation.model.table[other] = translation.model.table[key];
    }
    const LONG dx = pair.dest.screen ? 150 : 0;
    const LONG dy = pair.dest.screen ? 90 : 0;

    struct Case {
        const char* name;
        RECTL dest;
        RECTL source;
        ULONG key;
        bool clipped;
    };
    // The copies are 19 x 13 on both sides; the stretches enlarge 15 x 11 to 39 x 29. In the last
    // case the key is 0xFF000002 for key 2, which no source value from 0 to 3 equals, so the whole
    // rectangle is drawn.
    const Case cases[] = {
        {"Copy", {3 + dx, 2 + dy, 22 + dx, 15 + dy}, {5, 3, 24, 16}, key, false},
        {"CopyClipped", {3 + dx, 2 + dy, 22 + dx, 15 + dy}, {5, 3, 24, 16}, key, true},
        {"Stretch", {1 + dx, 1 + dy, 40 + dx, 30 + dy}, {2, 2, 17, 13}, key, false},
        {"StretchClipped", {1 + dx, 1 + dy, 40 + dx, 30 + dy}, {2, 2, 17, 13}, key, true},
        {"KeyWithHighBitsMatchesNothing", {3 + dx, 2 + dy, 22 + dx, 15 + dy}, {5, 3, 24, 16}, 0xFF000000 | key, false},
    };
    // The copies end at row 15, so they meet only the first two rectangles; the third, from row
    // 20, is reached by the stretch alone. Some edges lie beyond the 47 x 33 bitmap.
    const std::vector<RECTL> clipRects = {RECTL{dx, dy, 12 + dx, 9 + dy}, RECTL{14 + dx, 4 + dy, 60 + dx, 11 + dy},
                                          RECTL{dx, 20 + dy, 60 + dx, 60 + dy}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ", translation " + translation.name);
        // Pixels that the key leaves out must keep these random values, which shows up any that
        // were drawn by mistake.
        dest.Randomize(random);
        blitref::Image expected = dest.Snapshot();
        blitref::StretchModel model;
        model.dest = c.dest;
        model.source = c.source;
        model.translate = translation.model;
        model.transparent = true;
        model.key = c.key;
        model.clip = clipRects;
        // The model always receives the rectangles and this flag says whether they count, matching
        // the null or non-null region passed to the call.
        model.clipped = c.clipped;
        blitref::ApplyStretch(expected, sourceImage, model);

        kdxhost::ClipRegion clip(clipRects);
        RECTL d = c.dest;
        RECTL s = c.source;
        ASSERT_TRUE(display.DrvTransparentBlt(dest.Ref(), source.Ref(), c.clipped ? &clip : nullptr,
                                              translation.record.get(), &d, &s, c.key));
        EXPECT_TRUE(Matches(expected, dest, c.name));
    }
}

// `Bpp32FromBpp24` is the pair without a translation record, so its source values arrive
// unchanged. The pairs with a table are the ones where `other` shares the key's colour.
INSTANTIATE_TEST_SUITE_P(Pairs, TransparentBlit,
                         ::testing::Values(TransparentPair{screen, bpp16}, TransparentPair{screen, bpp8},
                                           TransparentPair{bpp8, bpp8}, TransparentPair{bpp24, bpp4},
                                           TransparentPair{mono, mono}, TransparentPair{bpp32, bpp24},
                                           TransparentPair{bpp4, bpp8}, TransparentPair{bpp2, mono},
                                           TransparentPair{bpp16, screen}, TransparentPair{screen, bpp32}),
                         [](const auto& info) { return PairName(info.param); });

}  // namespace
