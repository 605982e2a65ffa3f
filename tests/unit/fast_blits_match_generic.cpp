// Every specialised loop against the generic blit taken pixel by pixel (the
// definition, without its own word-at-a-time rows): the same random records
// (fixed seeds) drawn once by the loop and once by GenericBlit, each installed
// directly in blitFunction, must leave identical surfaces.
#include <gtest/gtest.h>

#include <cstdlib>

#include "fast_blit_fixtures.h"
#include "raster/fast_blits.h"
#include "raster/generic_blit.h"

namespace {

enum class Source { None, SameFormat, OneBit, FourBit };

struct LoopCase {
    const char* name;
    BlitFunction loop;
    ULONG rop4;
    PixelFormat dest;
    Source source;
    bool mask;        // a 1-bit mask
    bool brush;       // a brush pattern instead of a solid colour
    bool translates;  // records may carry a colour table and function
    ULONG fillColor;  // NoSolidColor: random colour; else this value
};

constexpr ULONG RandomColor = NoSolidColor;

const LoopCase loopCases[] = {
    // name                  loop                  rop4    dest         source              mask   brush  transl fill
    {"FillSolid8",           FillSolid8,           0xF0F0, Format8Bpp,  Source::None,       false, false, false, RandomColor},
    {"FillSolid16",          FillSolid16,          0xF0F0, Format16Bpp, Source::None,       false, false, false, RandomColor},
    {"Clear8",               FillSolid8,           0x0000, Format8Bpp,  Source::None,       false, false, false, 0},
    {"Clear16",              FillSolid16,          0x0000, Format16Bpp, Source::None,       false, false, false, 0},
    {"Ones8",                FillSolid8,           0xFFFF, Format8Bpp,  Source::None,       false, false, false, 0x00FFFFFF},
    {"Ones16",               FillSolid16,          0xFFFF, Format16Bpp, Source::None,       false, false, false, 0x00FFFFFF},
    {"InvertDest8",          InvertDest8,          0x5555, Format8Bpp,  Source::None,       false, false, false, RandomColor},
    {"InvertDest16",         InvertDest16,         0x5555, Format16Bpp, Source::None,       false, false, false, RandomColor},
    {"XorSolid8",            XorSolid8,            0x5A5A, Format8Bpp,  Source::None,       false, false, false, RandomColor},
    {"CopyPattern8",         CopyPattern8,         0xF0F0, Format8Bpp,  Source::None,       false, true,  false, NoSolidColor},
    {"XorPattern8",          XorPattern8,          0x5A5A, Format8Bpp,  Source::None,       false, true,  false, NoSolidColor},
    {"CopySource8",          CopySource8,          0xCCCC, Format8Bpp,  Source::SameFormat, false, false, false, NoSolidColor},
    {"CopySource16",         CopySource16,         0xCCCC, Format16Bpp, Source::SameFormat, false, false, false, NoSolidColor},
    {"OrSource8",            OrSource8,            0xEEEE, Format8Bpp,  Source::SameFormat, false, false, false, NoSolidColor},
    {"OrSource16",           OrSource16,           0xEEEE, Format16Bpp, Source::SameFormat, false, false, false, NoSolidColor},
    {"AndSource8",           AndSource8,           0x8888, Format8Bpp,  Source::SameFormat, false, false, false, NoSolidColor},
    {"AndSource16",          AndSource16,          0x8888, Format16Bpp, Source::SameFormat, false, false, false, NoSolidColor},
    {"XorSource8",           XorSource8,           0x6666, Format8Bpp,  Source::SameFormat, false, false, false, NoSolidColor},
    {"XorSource16",          XorSource16,          0x6666, Format16Bpp, Source::SameFormat, false, false, false, NoSolidColor},
    {"MergeSolidBySource8",  MergeSolidBySource8,  0xB8B8, Format8Bpp,  Source::SameFormat, false, false, false, RandomColor},
    {"MergeSolidBySource16", MergeSolidBySource16, 0xB8B8, Format16Bpp, Source::SameFormat, false, false, false, RandomColor},
    {"Expand1To8",           Expand1To8,           0xCCCC, Format8Bpp,  Source::OneBit,     false, false, true,  NoSolidColor},
    {"Expand1To16",          Expand1To16,          0xCCCC, Format16Bpp, Source::OneBit,     false, false, true,  NoSolidColor},
    {"Expand4To8",           Expand4To8,           0xCCCC, Format8Bpp,  Source::FourBit,    false, false, true,  NoSolidColor},
    {"Expand4To16",          Expand4To16,          0xCCCC, Format16Bpp, Source::FourBit,    false, false, true,  NoSolidColor},
    {"MaskedSolid8",         MaskedSolid8,         0xAAF0, Format8Bpp,  Source::None,       true,  false, false, RandomColor},
    {"MaskedSolid16",        MaskedSolid16,        0xAAF0, Format16Bpp, Source::None,       true,  false, false, RandomColor},
};

void PrintTo(const LoopCase& c, std::ostream* os) { *os << c.name; }

const LoopCase& LoopCaseNamed(const std::string& name) {
    for (const LoopCase& c : loopCases)
        if (name == c.name) return c;
    std::abort();
}

ULONG Scramble(void* state, ULONG value) { return value * 2654435761u + *static_cast<ULONG*>(state); }

// How large the scenes are: surfaces, rectangles and brushes.
struct SceneSize {
    int32_t surfaceWidth;
    int32_t surfaceHeight;
    int32_t maxWidth;  // rectangles 0 to maxWidth pixels wide, shifted by up to 4 either way
    int32_t maxRows;
    int32_t maxBrush;  // brushes up to maxBrush x maxBrush
};

// Rows within one 128-pixel chunk of the word loops.
constexpr SceneSize narrowScenes{56, 20, 40, 12, 12};
// Rows of up to about three chunks, and brushes wide enough that their rows
// cross the chunks' ends at every phase.
constexpr SceneSize wideScenes{416, 14, 400, 6, 48};

// One random record and the surfaces it draws on, made from a seed; the same
// seed makes the same scene.
class Scene {
public:
    // A text-like mask holds whole bytes of empty and of full coverage
    // among the mixed ones, as glyphs do.
    Scene(const LoopCase& c, uint32_t seed, bool textLikeMask = false, const SceneSize& size = narrowScenes)
        : random_(seed), textLikeMask_(textLikeMask), size_(size),
          surfaceWidth(size.surfaceWidth), surfaceHeight(size.surfaceHeight) {
        const int32_t padding = Pick(0, 5);
        const bool bottomUp = Pick(0, 3) == 0;
        dest_ = std::make_unique<TestBitmap>(surfaceWidth, surfaceHeight, c.dest, padding, bottomUp);
        dest_->FillRandom(seed ^ 0x5EED);

        const int32_t width = Pick(0, size_.maxWidth), rows = Pick(0, size_.maxRows);
        const int32_t left = Pick(4, surfaceWidth - 4 - width), top = Pick(3, surfaceHeight - 3 - rows);
        destRect_ = {left, top, left + width, top + rows};

        params_ = EmptyRecord();
        params_.dest = dest_->surface();
        params_.destRect = &destRect_;
        params_.rop4 = c.rop4;
        params_.fillColor = c.fillColor == RandomColor ? Next() : c.fillColor;

        if (c.source == Source::SameFormat) MakeSameFormatSource(c);
        if (c.source == Source::OneBit) MakePackedSource(Format1Bpp);
        if (c.source == Source::FourBit) MakePackedSource(Format4Bpp);
        if (c.translates) MakeTranslation();
        if (c.mask) MakeMask();
        if (c.brush) MakeBrush(c);
    }

    BltParams& params() { return params_; }
    const TestBitmap& dest() const { return *dest_; }

private:
    int32_t Pick(int32_t low, int32_t high) { return low + static_cast<int32_t>(random_() % static_cast<uint32_t>(high - low + 1)); }
    ULONG Next() { return static_cast<ULONG>(random_()); }

    // Half the time the source is the destination itself, moved by up to 4
    // pixels and 3 rows either way; the directions are then chosen as the
    // blit driver chooses them, so that no pixel is overwritten before it is
    // read.
    void MakeSameFormatSource(const LoopCase& c) {
        int32_t dx = 0, dy = 0;
        if (Pick(0, 1) == 0) {
            dx = Pick(-4, 4);
            dy = Pick(-3, 3);
            params_.source = dest_->surface();
            params_.leftToRight = dx >= 0;
            params_.topToBottom = dy >= 0;
        } else {
            source_ = std::make_unique<TestBitmap>(surfaceWidth, surfaceHeight, c.dest, Pick(0, 3), Pick(0, 1) == 0);
            source_->FillRandom(Next());
            params_.source = source_->surface();
            dx = Pick(-4, 4);
            dy = Pick(-3, 3);
        }
        sourceRect_ = {destRect_.left + dx, destRect_.top + dy, destRect_.right + dx, destRect_.bottom + dy};
        params_.sourceRect = &sourceRect_;
    }

    // 1-bit and 4-bit sources start at any column, so every alignment
    // within a source byte occurs.
    void MakePackedSource(PixelFormat format) {
        source_ = std::make_unique<TestBitmap>(surfaceWidth + 16, surfaceHeight, format, Pick(0, 3), Pick(0, 1) == 0);
        source_->FillRandom(Next());
        params_.source = source_->surface();
        const int32_t left = Pick(0, 15), top = Pick(0, surfaceHeight - (destRect_.bottom - destRect_.top));
        sourceRect_ = {left, top, left + destRect_.right - destRect_.left, top + destRect_.bottom - destRect_.top};
        params_.sourceRect = &sourceRect_;
    }

    void MakeTranslation() {
        const int32_t kind = Pick(0, 3);  // none, table, function, both
        for (ULONG& entry : table_) entry = Next();
        salt_ = Next();
        if (kind & 1) params_.lookupTable = table_;
        if (kind & 2) {
            params_.convertFunction = Scramble;
            params_.converterState = &salt_;
        }
    }

    void MakeMask() {
        mask_ = std::make_unique<TestBitmap>(surfaceWidth + 16, surfaceHeight, Format1Bpp, Pick(0, 3));
        mask_->FillRandom(Next());
        if (textLikeMask_) {
            for (uint8_t& byte : mask_->memory()) {
                const uint32_t kind = Next() % 3;
                if (kind != 2) byte = kind == 0 ? 0x00 : 0xFF;
            }
        }
        params_.mask = mask_->surface();
        const int32_t left = Pick(0, 15), top = Pick(0, surfaceHeight - (destRect_.bottom - destRect_.top));
        maskRect_ = {left, top, left + destRect_.right - destRect_.left, top + destRect_.bottom - destRect_.top};
        params_.maskRect = &maskRect_;
    }

    // Brushes of any size up to the scene's largest, with origins on either
    // side of the destination, sometimes none.
    void MakeBrush(const LoopCase& c) {
        brush_ = std::make_unique<TestBitmap>(Pick(1, size_.maxBrush), Pick(1, size_.maxBrush), c.dest, Pick(0, 3));
        brush_->FillRandom(Next());
        params_.brush = brush_->surface();
        origin_ = {Pick(-30, 30), Pick(-30, 30)};
        if (Pick(0, 4) != 0) params_.brushOrigin = &origin_;
    }

    std::mt19937 random_;
    bool textLikeMask_;
    SceneSize size_;
    int32_t surfaceWidth;
    int32_t surfaceHeight;
    std::unique_ptr<TestBitmap> dest_, source_, mask_, brush_;
    RECTL destRect_{}, sourceRect_{}, maskRect_{};
    POINTL origin_{};
    ULONG table_[16];
    ULONG salt_ = 0;
    BltParams params_;
};

class LoopMatchesGeneric : public ::testing::TestWithParam<LoopCase> {};

TEST_P(LoopMatchesGeneric, OnRandomRecords) {
    const LoopCase& c = GetParam();
    for (uint32_t seed = 1; seed <= 400; ++seed) {
        Scene fast(c, seed), generic(c, seed);
        fast.params().blitFunction = c.loop;
        generic.params().blitFunction = GenericBlitPixelByPixel;
        ASSERT_EQ(fast.params().blitFunction(nullptr, &fast.params()), 0);
        ASSERT_EQ(generic.params().blitFunction(nullptr, &generic.params()), 0);
        const RECTL& r = *fast.params().destRect;
        ASSERT_TRUE(SameBitmaps(generic.dest(), fast.dest()))
            << c.name << ", seed " << seed << ": rectangle (" << r.left << ", " << r.top << ") to (" << r.right
            << ", " << r.bottom << ")";
    }
}

// The same on rows of several chunks of the word loops and brushes that
// cross the chunks' ends.
TEST_P(LoopMatchesGeneric, OnWideRandomRecords) {
    const LoopCase& c = GetParam();
    for (uint32_t seed = 1; seed <= 150; ++seed) {
        Scene fast(c, seed, false, wideScenes), generic(c, seed, false, wideScenes);
        ASSERT_EQ(c.loop(nullptr, &fast.params()), 0);
        ASSERT_EQ(GenericBlitPixelByPixel(nullptr, &generic.params()), 0);
        const RECTL& r = *fast.params().destRect;
        ASSERT_TRUE(SameBitmaps(generic.dest(), fast.dest()))
            << c.name << ", seed " << seed << ": rectangle (" << r.left << ", " << r.top << ") to (" << r.right
            << ", " << r.bottom << ")";
    }
}

INSTANTIATE_TEST_SUITE_P(Loops, LoopMatchesGeneric, ::testing::ValuesIn(loopCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The masked loops skip empty mask bytes and store full ones as a block.
class TextMaskMatchesGeneric : public ::testing::TestWithParam<LoopCase> {};

TEST_P(TextMaskMatchesGeneric, OnRandomRecords) {
    const LoopCase& c = GetParam();
    for (uint32_t seed = 1; seed <= 400; ++seed) {
        Scene fast(c, seed, true), generic(c, seed, true);
        ASSERT_EQ(c.loop(nullptr, &fast.params()), 0);
        ASSERT_EQ(GenericBlitPixelByPixel(nullptr, &generic.params()), 0);
        const RECTL& r = *fast.params().destRect;
        ASSERT_TRUE(SameBitmaps(generic.dest(), fast.dest()))
            << c.name << ", seed " << seed << ": rectangle (" << r.left << ", " << r.top << ") to (" << r.right
            << ", " << r.bottom << ")";
    }
}

TEST_P(TextMaskMatchesGeneric, OnWideRandomRecords) {
    const LoopCase& c = GetParam();
    for (uint32_t seed = 1; seed <= 150; ++seed) {
        Scene fast(c, seed, true, wideScenes), generic(c, seed, true, wideScenes);
        ASSERT_EQ(c.loop(nullptr, &fast.params()), 0);
        ASSERT_EQ(GenericBlitPixelByPixel(nullptr, &generic.params()), 0);
        const RECTL& r = *fast.params().destRect;
        ASSERT_TRUE(SameBitmaps(generic.dest(), fast.dest()))
            << c.name << ", seed " << seed << ": rectangle (" << r.left << ", " << r.top << ") to (" << r.right
            << ", " << r.bottom << ")";
    }
}

INSTANTIATE_TEST_SUITE_P(MaskedLoops, TextMaskMatchesGeneric,
                         ::testing::Values(LoopCaseNamed("MaskedSolid8"), LoopCaseNamed("MaskedSolid16")),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
