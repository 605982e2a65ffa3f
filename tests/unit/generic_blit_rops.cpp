// Every three-operand raster operation, at every depth, with and without a
// mask, against the truth-table definition.
#include <gtest/gtest.h>

#include <random>

#include "generic_blit_reference.h"
#include "raster/blit_walk.h"
#include "raster/generic_blit.h"
#include "raster/inner_loops.h"

using namespace blit_test;

namespace {

constexpr PixelFormat kDepths[] = {Format1Bpp, Format2Bpp, Format4Bpp, Format8Bpp,
                                   Format16Bpp, Format24Bpp, Format32Bpp};

struct RopCase {
    PixelFormat format;
    uint32_t rop4;
    bool patternBrush;  // a brush surface instead of a solid colour
};

// Draws one case through GenericBlit and through the reference model on the
// same random surfaces and compares the whole destination buffers.
::testing::AssertionResult DrawsLikeTheTruthTable(const RopCase& test, uint32_t seed) {
    std::mt19937 random(seed);
    const PixelFormat brushFormat = test.format == Format24Bpp ? Format32Bpp : test.format;
    TestSurface dest(test.format, 45, 6, 3);
    TestSurface source(test.format, 50, 7, 1);
    TestSurface mask(Format1Bpp, 44, 6, 2);
    TestSurface brush(brushFormat, 8, 8);
    dest.Randomize(random);
    source.Randomize(random);
    mask.Randomize(random);
    brush.Randomize(random);

    // Odd positions, so that rows start and end inside bytes and words.
    RECTL destRect{3, 1, 3 + 37, 1 + 4};
    RECTL sourceRect{11, 2, 11 + 37, 2 + 4};
    RECTL maskRect{5, 1, 5 + 37, 1 + 4};
    POINTL origin{static_cast<LONG>(random() % 20) - 10, static_cast<LONG>(random() % 20) - 10};

    BltParams record = MakeRecord(dest.get(), &destRect, test.rop4);
    Operands operands;
    if (RopUsesSource(test.rop4)) {
        record.source = source.get();
        record.sourceRect = &sourceRect;
        operands.source = &source;
    }
    if (RopUsesMask(test.rop4)) {
        record.mask = mask.get();
        record.maskRect = &maskRect;
        operands.mask = &mask;
    }
    if (RopUsesPattern(test.rop4)) {
        if (test.patternBrush) {
            record.brush = brush.get();
            record.brushOrigin = &origin;
            operands.brush = &brush;
        } else {
            record.fillColor = random();
        }
    }

    TestSurface expected(dest);
    operands.dest = &expected;
    const HRESULT expectedStatus = ReferenceBlit(record, operands, expected);
    CountingEngine engine;
    const HRESULT status = GenericBlit(&engine, &record);
    if (status != expectedStatus) return ::testing::AssertionFailure() << "status " << status;
    return SameSurface(expected, dest);
}

std::string Describe(const RopCase& test) {
    std::ostringstream text;
    text << FormatName(test.format) << " rop4 0x" << std::hex << test.rop4 << (test.patternBrush ? " brush" : " solid");
    return text.str();
}

TEST(GenericBlitRops, EveryRop3AtEveryDepthMatchesItsTruthTable) {
    uint32_t seed = 1;
    for (PixelFormat format : kDepths) {
        for (uint32_t rop3 = 0; rop3 < 256; ++rop3) {
            for (bool patternBrush : {false, true}) {
                if (patternBrush && !RopUsesPattern(rop3)) continue;
                const RopCase test{format, rop3 | rop3 << 8, patternBrush};
                ASSERT_TRUE(DrawsLikeTheTruthTable(test, seed++)) << Describe(test);
            }
        }
    }
}

// Through a mask, every code serves once as the foreground (mask bit 1) and
// once as the background (mask bit 0), paired with a code that differs.
TEST(GenericBlitRops, MaskedRop4UsesTheLowByteWhereTheMaskIsOne) {
    uint32_t seed = 1000;
    for (PixelFormat format : kDepths) {
        for (uint32_t code = 0; code < 256; ++code) {
            const uint32_t other = (code * 73 + 29) & 0xFF;
            for (uint32_t rop4 : {code | other << 8, other | code << 8}) {
                const RopCase test{format, rop4, (code & 1) != 0};
                ASSERT_TRUE(DrawsLikeTheTruthTable(test, seed++)) << Describe(test);
            }
        }
    }
}

TEST(GenericBlitRops, SpecialCasesOfTheTableAreAmongThoseChecked) {
    // The codes evaluated with one or two logical operations; each must equal
    // its truth table on arbitrary operands at the full 32 bits.
    const uint32_t codes[] = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x5A, 0x66, 0x88, 0xAA, 0xAC,
                              0xB8, 0xBB, 0xC0, 0xCC, 0xE2, 0xEE, 0xF0, 0xFB, 0xFF};
    uint32_t seed = 5000;
    for (uint32_t code : codes) {
        for (bool patternBrush : {false, true}) {
            const RopCase test{Format32Bpp, code | code << 8, patternBrush};
            ASSERT_TRUE(DrawsLikeTheTruthTable(test, seed++)) << Describe(test);
        }
    }
}

TEST(EvaluateRop3, AllThirtyTwoBitsEqualThePlainBitwiseEvaluation) {
    std::mt19937 random(77);
    for (uint32_t rop3 = 0; rop3 < 256; ++rop3) {
        for (int i = 0; i < 8; ++i) {
            const uint32_t d = random(), s = random(), p = random();
            ASSERT_EQ(EvaluateRop3(d, s, p, rop3, 32), Rop3ByTruthTable(rop3, d, s, p)) << "rop3 " << rop3;
        }
    }
    // A few codes whose bitwise forms are known.
    EXPECT_EQ(EvaluateRop3(0xF0F0F0F0, 0xFF00FF00, 0x12345678, 0xCC, 32), 0xFF00FF00u);
    EXPECT_EQ(EvaluateRop3(0xF0F0F0F0, 0xFF00FF00, 0x12345678, 0x66, 32), 0x0FF00FF0u);
    EXPECT_EQ(EvaluateRop3(0xF0F0F0F0, 0xFF00FF00, 0x12345678, 0x5A, 32), 0xE2C4A688u);
    EXPECT_EQ(EvaluateRop3(0, 0, 0, 0xFF, 32), 0xFFFFFFFFu);
}

TEST(EvaluateRop3, BitsAboveTheCountAreZero) {
    std::mt19937 random(78);
    for (int32_t bits : {1, 2, 4, 8, 15, 16, 17, 24, 25, 31}) {
        const uint32_t keep = (uint32_t{1} << bits) - 1;
        for (uint32_t rop3 = 0; rop3 < 256; rop3 += 3) {
            const uint32_t d = random(), s = random(), p = random();
            ASSERT_EQ(EvaluateRop3(d, s, p, rop3, bits), Rop3ByTruthTable(rop3, d, s, p) & keep)
                << "rop3 " << rop3 << " bits " << bits;
        }
    }
    EXPECT_EQ(EvaluateRop3(1, 2, 3, 0xFF, 0), 0u);
}

}  // namespace

// Unmasked operations on 8-bit and 16-bit destinations go a word at a time;
// on the same random records (every ROP3, widths 0 to 40, rows at odd
// addresses, bottom-up surfaces, brushes of any size with origins on either
// side, a source that is the destination itself moved either way and walked
// in either direction, a source whose columns overhang its edges) they must
// leave what the pixel-by-pixel blit leaves,
// and ask for the same synchronisations.
namespace {

// How large the scenes are: surfaces, rectangles and brushes.
struct WordRowSize {
    int32_t surfaceWidth;
    int32_t surfaceHeight;
    int32_t maxWidth;
    int32_t maxRows;
    int32_t maxBrush;
};
// Rows within one 128-pixel chunk of the word rows.
constexpr WordRowSize narrowRows{56, 20, 40, 12, 12};
// Rows of up to about three chunks, and brushes wide enough that their rows
// cross the chunks' ends at every phase.
constexpr WordRowSize wideRows{416, 14, 400, 6, 48};

class WordRowScene {
public:
    WordRowScene(PixelFormat format, uint32_t seed, const WordRowSize& size = narrowRows) : random_(seed) {
        const int32_t surfaceWidth = size.surfaceWidth, surfaceHeight = size.surfaceHeight;
        dest_ = std::make_unique<TestSurface>(format, surfaceWidth, surfaceHeight, Pick(0, 5), Pick(0, 3) == 0);
        dest_->Randomize(random_);
        const int32_t width = Pick(0, size.maxWidth), rows = Pick(0, size.maxRows);
        const int32_t left = Pick(4, surfaceWidth - 4 - width), top = Pick(3, surfaceHeight - 3 - rows);
        destRect_ = {left, top, left + width, top + rows};
        const uint32_t rop3 = seed % 4 == 0 ? 0xF0 : Next() & 0xFF;
        const uint32_t rop4 = seed % 50 == 0 ? 0 : seed % 50 == 1 ? 0xFFFF : rop3 | rop3 << 8;
        record_ = MakeRecord(dest_->get(), &destRect_, rop4);
        record_.fillColor = Next();
        dest_->get()->needsSync = Pick(0, 3) == 0;

        const int32_t sourceKind = Pick(0, 2);  // none, another surface, the destination itself
        if (sourceKind != 0) {
            int32_t dx = Pick(-4, 4);
            const int32_t dy = Pick(-3, 3);
            if (sourceKind == 1) {
                source_ = std::make_unique<TestSurface>(format, surfaceWidth, surfaceHeight, Pick(0, 3), Pick(0, 1) == 0);
                source_->Randomize(random_);
                source_->get()->needsSync = Pick(0, 3) == 0;
                record_.source = source_->get();
            } else {
                record_.source = dest_->get();
            }
            // Any directions: those the blit driver would choose for the
            // overlap and the opposite ones.
            record_.leftToRight = Pick(0, 1);
            record_.topToBottom = Pick(0, 1);
            // Now and then another surface's columns start before its left
            // edge or end beyond its right one.
            if (sourceKind == 1 && Pick(0, 9) == 0)
                dx = Pick(0, 1) == 0 ? -left - Pick(1, 3) : surfaceWidth - left - width + Pick(1, 3);
            sourceRect_ = {left + dx, top + dy, left + dx + width, top + dy + rows};
            record_.sourceRect = &sourceRect_;
        }
        if (Pick(0, 1) == 0) {
            brush_ = std::make_unique<TestSurface>(format, Pick(1, size.maxBrush), Pick(1, size.maxBrush), Pick(0, 3),
                                                   Pick(0, 1) == 0);
            brush_->Randomize(random_);
            record_.brush = brush_->get();
            record_.fillColor = NoSolidColor;
            origin_ = {Pick(-30, 30), Pick(-30, 30)};
            if (Pick(0, 4) != 0) record_.brushOrigin = &origin_;
        }
    }

    BltParams& record() { return record_; }
    const TestSurface& dest() const { return *dest_; }

private:
    int32_t Pick(int32_t low, int32_t high) {
        return low + static_cast<int32_t>(random_() % static_cast<uint32_t>(high - low + 1));
    }
    uint32_t Next() { return static_cast<uint32_t>(random_()); }

    std::mt19937 random_;
    std::unique_ptr<TestSurface> dest_, source_, brush_;
    RECTL destRect_{}, sourceRect_{};
    POINTL origin_{};
    BltParams record_{};
};

// One seed drawn by the word rows and by the pixel walk: the same status,
// synchronisations and surface.
// `loop` is set to the inner loop the table chooses for the record.
::testing::AssertionResult WordRowsMatch(PixelFormat format, uint32_t seed, const WordRowSize& size,
                                         std::string& loop) {
    WordRowScene words(format, seed, size), pixels(format, seed, size);
    loop = "none";
    BlitWalk walk;
    HRESULT prepared = S_OK;
    if (PrepareBlitWalk(nullptr, words.record(), walk, prepared)) {
        LoopRequest request{LoopKind::Blit};
        request.blit = &words.record();
        request.walk = &walk;
        loop = ChooseInnerLoop(request).name;
    }
    CountingEngine wordEngine, pixelEngine;
    const HRESULT status = GenericBlit(&wordEngine, &words.record());
    if (status != GenericBlitPixelByPixel(&pixelEngine, &pixels.record())) return ::testing::AssertionFailure() << "status";
    if (wordEngine.syncs != pixelEngine.syncs) return ::testing::AssertionFailure() << "synchronisations";
    const RECTL& r = *words.record().destRect;
    return SameSurface(pixels.dest(), words.dest())
           << " rop4 0x" << std::hex << words.record().rop4 << std::dec << ": rectangle (" << r.left << ", " << r.top
           << ") to (" << r.right << ", " << r.bottom << ")"
           << (words.record().source == words.record().dest ? ", source is the destination" : "");
}

}  // namespace

TEST(GenericBlitRops, WordRowsMatchThePixelByPixelBlit) {
    for (PixelFormat format : {Format8Bpp, Format16Bpp}) {
        for (uint32_t seed = 1; seed <= 3000; ++seed) {
            WordRowScene words(format, seed), pixels(format, seed);
            CountingEngine wordEngine, pixelEngine;
            ASSERT_EQ(GenericBlit(&wordEngine, &words.record()), GenericBlitPixelByPixel(&pixelEngine, &pixels.record()));
            const RECTL& r = *words.record().destRect;
            ASSERT_TRUE(SameSurface(pixels.dest(), words.dest()))
                << FormatName(format) << " seed " << seed << " rop4 0x" << std::hex << words.record().rop4 << std::dec
                << ": rectangle (" << r.left << ", " << r.top << ") to (" << r.right << ", " << r.bottom << ")"
                << (words.record().source == words.record().dest ? ", source is the destination" : "");
            ASSERT_EQ(wordEngine.syncs, pixelEngine.syncs) << "seed " << seed;
        }
    }
}

// The same on rows of several chunks of the word rows and brushes that cross
// the chunks' ends.
TEST(GenericBlitRops, WideWordRowsMatchThePixelByPixelBlit) {
    for (PixelFormat format : {Format8Bpp, Format16Bpp}) {
        int32_t byWords = 0;
        for (uint32_t seed = 1; seed <= 1000; ++seed) {
            std::string loop;
            ASSERT_TRUE(WordRowsMatch(format, seed, wideRows, loop)) << FormatName(format) << " seed " << seed;
            byWords += loop == "rop3 words";
        }
        // Most records reach the word rows; the others go to the pixel walk.
        EXPECT_GT(byWords, 800) << FormatName(format);
    }
}
