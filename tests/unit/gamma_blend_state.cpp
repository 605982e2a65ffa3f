// Where the per-channel glyph blend takes its channel masks from: by the
// destination's depth, the registered colour-mask provider's for the screen's
// 16 bits (5-6-5 without one) and 8-8-8 for 24 and 32 bits; the provider is
// asked once, while the text colour's targets follow every call.
#include <gtest/gtest.h>

#include "fast_blit_fixtures.h"
#include "raster/color_mask_provider.h"
#include "raster/gamma_blend.h"
#include "raster/glyph_blits.h"
#include "raster/glyph_tables.h"

namespace {

void Masks565(ULONG* red, ULONG* green, ULONG* blue) { *red = 0xF800, *green = 0x07E0, *blue = 0x001F; }
void Masks555(ULONG* red, ULONG* green, ULONG* blue) { *red = 0x7C00, *green = 0x03E0, *blue = 0x001F; }

// Each test starts as a fresh load does: no provider, state not set up.
class GammaBlendStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        gammaBlendState = {};
        SetColorMaskProvider(nullptr);
    }
    void TearDown() override { SetColorMaskProvider(nullptr); }

    // One pixel of the given depth over `background` at coverage k.
    static uint32_t Blend(PixelFormat format, BlitFunction blit, uint32_t background, uint32_t text, uint32_t k) {
        TestBitmap dest(1, 1, format);
        dest.SetPixel(0, 0, background);
        TestBitmap mask(1, 1, Format4Bpp);
        mask.SetPixel(0, 0, k);
        RECTL rect{0, 0, 1, 1};
        BltParams params = EmptyRecord();
        params.dest = dest.surface();
        params.mask = mask.surface();
        params.destRect = params.maskRect = &rect;
        params.fillColor = text;
        params.rop4 = 0xAAF0;
        EXPECT_EQ(blit(nullptr, &params), 0);
        return dest.Pixel(0, 0);
    }
};

struct Shifts {
    uint32_t masks[3];
    uint32_t left[3];
    uint32_t right[3];
};

void ExpectState(const Shifts& s) {
    const GammaBlendState& g = gammaBlendState;
    EXPECT_EQ(g.initialised, 1);
    EXPECT_EQ(g.redMask, s.masks[0]);
    EXPECT_EQ(g.greenMask, s.masks[1]);
    EXPECT_EQ(g.blueMask, s.masks[2]);
    EXPECT_EQ(g.redLeftShift, s.left[0]);
    EXPECT_EQ(g.greenLeftShift, s.left[1]);
    EXPECT_EQ(g.blueLeftShift, s.left[2]);
    EXPECT_EQ(g.redRightShift, s.right[0]);
    EXPECT_EQ(g.greenRightShift, s.right[1]);
    EXPECT_EQ(g.blueRightShift, s.right[2]);
}

constexpr Shifts shifts565 = {{0xF800, 0x07E0, 0x001F}, {0, 0, 3}, {8, 3, 0}};
constexpr Shifts shifts888 = {{0xFF0000, 0x00FF00, 0x0000FF}, {0, 0, 0}, {16, 8, 0}};
constexpr Shifts shifts555 = {{0x7C00, 0x03E0, 0x001F}, {0, 0, 3}, {7, 2, 0}};

TEST_F(GammaBlendStateTest, WithoutProviderTheFirstDepthDecides) {
    struct Case {
        int32_t depth;
        Shifts expected;
    };
    for (const Case& c : {Case{16, shifts565}, Case{24, shifts888}, Case{32, shifts888}}) {
        gammaBlendState = {};
        InitGammaState(c.depth);
        ExpectState(c.expected);
    }
}

// Each blit gets the masks of its own depth, whichever came first.
TEST_F(GammaBlendStateTest, EveryBlitUsesTheMasksOfItsDepth) {
    for (const bool provider : {false, true}) {
        gammaBlendState = {};
        SetColorMaskProvider(provider ? Masks565 : nullptr);
        Blend(Format32Bpp, GlyphAlphaGamma32, 0, 0xFFFFFF, 7);
        ExpectState(shifts888);
        // White text over black at coverage 8 on the 5-6-5 scale: (24, 49, 24).
        EXPECT_EQ(Blend(Format16Bpp, GlyphAlphaGamma16, 0, 0xFFFF, 8), (24u << 11) | (49u << 5) | 24u);
        ExpectState(shifts565);
        const uint32_t channel = (LighteningWeights[8] * 0xFF) >> 16;
        EXPECT_EQ(channel, 0xC7u);
        EXPECT_EQ(Blend(Format24Bpp, GlyphAlphaGamma24, 0, 0xFFFFFF, 8), channel * 0x010101u);
        ExpectState(shifts888);
        EXPECT_EQ(Blend(Format32Bpp, GlyphAlphaGamma32, 0, 0xFFFFFF, 8), channel * 0x010101u);
    }
}

// The provider tells the screen's masks: 16-bit blits use them, deeper
// bitmaps keep 8-8-8 (black text over red stays a shade of red).
TEST_F(GammaBlendStateTest, ProviderMasksServeTheScreensDepth) {
    EXPECT_EQ(SetColorMaskProvider(Masks555), 1);
    const uint32_t red = Blend(Format32Bpp, GlyphAlphaGamma32, 0xFF0000, 0x000000, 8);
    ExpectState(shifts888);
    EXPECT_EQ(red, ((0xFFu * 65536 - DarkeningWeights[8] * 0xFF) >> 16) << 16);
    Blend(Format16Bpp, GlyphAlphaGamma16, 0, 0x7FFF, 7);
    ExpectState(shifts555);
}

TEST_F(GammaBlendStateTest, ProviderShiftsFollowTheMasksSignificantBits) {
    SetColorMaskProvider(Masks555);
    Blend(Format16Bpp, GlyphAlphaGamma16, 0, 0x7FFF, 7);
    ExpectState(shifts555);
}

TEST_F(GammaBlendStateTest, ScreenMasksAreSetOnceAndNotRecomputed) {
    SetColorMaskProvider(Masks565);
    Blend(Format16Bpp, GlyphAlphaGamma16, 0, 0xFFFF, 7);
    ExpectState(shifts565);
    SetColorMaskProvider(Masks555);  // a later registration changes nothing
    Blend(Format32Bpp, GlyphAlphaGamma32, 0, 0xFFFFFF, 7);
    ExpectState(shifts888);
    Blend(Format16Bpp, GlyphAlphaGamma16, 0, 0xFFFF, 7);
    ExpectState(shifts565);
}

TEST_F(GammaBlendStateTest, TargetsFollowEveryCall) {
    Blend(Format16Bpp, GlyphAlphaGamma16, 0, 0xFFFF, 7);
    EXPECT_EQ(gammaBlendState.redTarget, 0xF8u);
    EXPECT_EQ(gammaBlendState.greenTarget, 0xFCu);
    EXPECT_EQ(gammaBlendState.blueTarget, 0xF8u);
    // White text over black then black text over white at coverage 7 meet in
    // the same grey: (23, 46, 23).
    EXPECT_EQ(Blend(Format16Bpp, GlyphAlphaGamma16, 0, 0xFFFF, 7), (23u << 11) | (46u << 5) | 23u);
    EXPECT_EQ(Blend(Format16Bpp, GlyphAlphaGamma16, 0xFFFF, 0x0000, 7), (23u << 11) | (46u << 5) | 23u);
    EXPECT_EQ(gammaBlendState.redTarget, 0u);
    EXPECT_EQ(gammaBlendState.greenTarget, 0u);
    EXPECT_EQ(gammaBlendState.blueTarget, 0u);
}

// Masks without a single set bit, and masks reaching the top bit.
TEST_F(GammaBlendStateTest, ShiftsAtTheEndsOfTheWord) {
    SetColorMaskProvider([](ULONG* red, ULONG* green, ULONG* blue) { *red = 0xFF000000, *green = 0, *blue = 1; });
    InitGammaState(16);
    ExpectState({{0xFF000000, 0, 1}, {0, 8, 7}, {24, 0, 0}});
    SetGammaTarget(0xFFFFFFFF);
    EXPECT_EQ(gammaBlendState.redTarget, 0xFFu);
    EXPECT_EQ(gammaBlendState.greenTarget, 0u);
    EXPECT_EQ(gammaBlendState.blueTarget, 0x80u);
    // Red from 0 towards 0xFF at coverage 14; green has no bits; blue 0 towards 0x80.
    const uint32_t red = (LighteningWeights[14] * 0xFF) >> 16, blue = (LighteningWeights[14] * 0x80) >> 16;
    EXPECT_EQ(BlendPixelGamma(0, 14), ((red << 24) & 0xFF000000u) | ((blue >> 7) & 1u));
}

}  // namespace
