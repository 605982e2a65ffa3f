// The antialiased glyph blits: worked values, a per-pixel formula over random
// coverage, nibble order, and destinations that want every pixel addressed.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <random>
#include <utility>

#include "fast_blit_fixtures.h"
#include "raster/color_mask_provider.h"
#include "raster/gamma_blend.h"
#include "raster/glyph_blits.h"
#include "raster/glyph_tables.h"

namespace {

constexpr uint32_t Rgb565(uint32_t r, uint32_t g, uint32_t b) { return (r << 11) | (g << 5) | b; }
constexpr uint32_t White565 = 0xFFFF;

// A glyph blit of a row of pixels: the destination row holds one pixel per
// coverage value given, each under that coverage.
class GlyphRow {
public:
    GlyphRow(PixelFormat format, const std::vector<uint32_t>& coverage, uint32_t background, int32_t maskLeft = 0)
        : width_(static_cast<int32_t>(coverage.size())),
          dest_(width_ + 2, 3, format),
          mask_(maskLeft + width_ + 2, 3, Format4Bpp) {
        for (int32_t y = 0; y < 3; ++y)
            for (int32_t x = 0; x < dest_.width(); ++x) dest_.SetPixel(x, y, background);
        for (int32_t i = 0; i < width_; ++i) mask_.SetPixel(maskLeft + i, 1, coverage[static_cast<size_t>(i)]);
        destRect_ = {1, 1, 1 + width_, 2};
        maskRect_ = {maskLeft, 1, maskLeft + width_, 2};
    }

    BltParams Record(uint32_t textColor) {
        return MaskedColourRecord(dest_.surface(), mask_.surface(), &destRect_, &maskRect_, textColor);
    }

    uint32_t Pixel(int32_t i) const { return dest_.Pixel(1 + i, 1); }
    TestBitmap& dest() { return dest_; }

private:
    int32_t width_;
    TestBitmap dest_;
    TestBitmap mask_;
    RECTL destRect_;
    RECTL maskRect_;
};

class GlyphBlits : public ::testing::Test {
protected:
    // Fresh blend state, as after a load with no colour-mask provider.
    void SetUp() override { gammaBlendState = {}; }
};

std::vector<uint32_t> AllCoverages() {
    std::vector<uint32_t> coverage;
    for (uint32_t k = 0; k < 16; ++k) coverage.push_back(k);
    return coverage;
}

TEST_F(GlyphBlits, Alpha8RampsForBlackAndWhiteAndThresholdOtherwise) {
    struct Case {
        uint32_t colour;
        uint32_t expected[16];  // 0x100: pixel left as it was
    };
    constexpr uint32_t Kept = 0x100;
    const Case cases[] = {
        {0, {Kept, 255, 255, 255, 7, 7, 7, 7, 7, 248, 248, 248, 248, 248, 0, 0}},
        {0xABCD00, {Kept, 255, 255, 255, 7, 7, 7, 7, 7, 248, 248, 248, 248, 248, 0, 0}},  // low byte counts
        {255, {Kept, 0, 248, 248, 248, 7, 7, 7, 7, 7, 7, 255, 255, 255, 255, 255}},
        {200, {Kept, Kept, Kept, Kept, Kept, Kept, Kept, Kept, Kept, 200, 200, 200, 200, 200, 200, 200}},
    };
    for (const Case& c : cases) {
        GlyphRow row(Format8Bpp, AllCoverages(), 0x33);
        BltParams params = row.Record(c.colour);
        EXPECT_EQ(GlyphAlpha8(nullptr, &params), 0);
        for (int32_t k = 0; k < 16; ++k)
            EXPECT_EQ(row.Pixel(k), c.expected[k] == Kept ? 0x33 : c.expected[k])
                << "colour " << c.colour << " coverage " << k;
    }
}

TEST_F(GlyphBlits, Table16WorkedValues) {
    struct Case {
        uint32_t text;
        uint32_t background;
        uint32_t coverage;
        uint32_t expected;
    };
    const Case cases[] = {
        {0x0000, White565, 0, White565},  // uncovered pixels are left, whatever the text
        {0xF800, White565, 0, White565},
        {0x1234, 0x5678, 0, 0x5678},
        {0x0000, White565, 15, 0},  // black text at full coverage gives black
        {0x0000, 0x1234, 15, 0},
        {White565, 0x0000, 15, White565},  // full coverage stores the text colour itself
        {0x1234, 0x5678, 15, 0x1234},
        {White565, 0x0000, 8, Rgb565(19, 40, 19)},
        {White565, 0x0000, 1, Rgb565(4, 9, 4)},  // a = 37
        {0x0000, White565, 14, Rgb565(1, 2, 1)},  // a = 243
    };
    for (const Case& c : cases) {
        GlyphRow row(Format16Bpp, {c.coverage}, c.background);
        BltParams params = row.Record(0xABCD0000 | c.text);
        EXPECT_EQ(GlyphAlphaTable16(nullptr, &params), 0);
        EXPECT_EQ(row.Pixel(0), c.expected) << std::hex << "text 0x" << c.text << " over 0x" << c.background
                                            << " at coverage " << c.coverage;
    }
}

TEST_F(GlyphBlits, Gamma16WorkedValues) {
    struct Case {
        uint32_t text;
        uint32_t background;
        uint32_t coverage;
        uint32_t expected;
    };
    const Case cases[] = {
        {White565, 0, 1, Rgb565(12, 25, 12)},         {White565, 0, 7, Rgb565(23, 46, 23)},
        {White565, 0, 8, Rgb565(24, 49, 24)},         {White565, 0, 14, Rgb565(30, 61, 30)},
        {0, White565, 1, Rgb565(29, 59, 29)},         {0, White565, 7, Rgb565(23, 46, 23)},
        {0, White565, 8, Rgb565(21, 44, 21)},         {0x1234, White565, 15, 0x1234},
        {0x1234, 0x5678, 0, 0x5678},
    };
    for (const Case& c : cases) {
        GlyphRow row(Format16Bpp, {c.coverage}, c.background);
        BltParams params = row.Record(0xFFFF0000 | c.text);
        EXPECT_EQ(GlyphAlphaGamma16(nullptr, &params), 0);
        EXPECT_EQ(row.Pixel(0), c.expected) << std::hex << "text 0x" << c.text << " over 0x" << c.background
                                            << " at coverage " << std::dec << c.coverage;
    }
}

TEST_F(GlyphBlits, Gamma24And32FullCoverageStoresTheColourBlendsClearTheTopByte) {
    {
        GlyphRow row(Format24Bpp, {15, 0, 7}, 0x808080);
        BltParams params = row.Record(0xAB123456);
        EXPECT_EQ(GlyphAlphaGamma24(nullptr, &params), 0);
        EXPECT_EQ(row.Pixel(0), 0x123456u);
        EXPECT_EQ(row.Pixel(1), 0x808080u);
        EXPECT_EQ(row.dest().Pixel(0, 1), 0x808080u);  // beside the rectangle
        EXPECT_EQ(row.dest().Pixel(4, 1), 0x808080u);
    }
    {
        gammaBlendState = {};
        GlyphRow row(Format32Bpp, {15, 7, 0}, 0xFF808080);
        BltParams params = row.Record(0xAB123456);
        EXPECT_EQ(GlyphAlphaGamma32(nullptr, &params), 0);
        EXPECT_EQ(row.Pixel(0), 0xAB123456u);
        EXPECT_EQ(row.Pixel(1) >> 24, 0u) << "a blended pixel has its top byte 0";
        EXPECT_NE(row.Pixel(1), 0u);
        EXPECT_EQ(row.Pixel(2), 0xFF808080u);
    }
}

// Independent per-channel blend for 5-6-5 on the 8-bit scale.
uint32_t ExpectedGamma565(uint32_t pixel, uint32_t text, uint32_t k) {
    if (k == 0) return pixel;
    if (k == 15) return text;
    struct Channel {
        uint32_t value;   // of the pixel, on the 8-bit scale
        uint32_t target;  // of the text
    };
    const Channel red{(pixel & 0xF800) >> 8, (text & 0xF800) >> 8};
    const Channel green{(pixel & 0x07E0) >> 3, (text & 0x07E0) >> 3};
    const Channel blue{(pixel & 0x001F) << 3, (text & 0x001F) << 3};
    auto blend = [k](const Channel& c) {
        const int64_t d = static_cast<int64_t>(c.target) - c.value;
        const int64_t w = d >= 0 ? LighteningWeights[k] : DarkeningWeights[k];
        return static_cast<uint32_t>((w * d + c.value * 65536) >> 16);
    };
    return ((blend(red) << 8) & 0xF800) | ((blend(green) << 3) & 0x07E0) | ((blend(blue) >> 3) & 0x001F);
}

// The table blend with weights straight from the gamma curve; uncovered
// pixels are left and fully covered ones get the text colour.
uint32_t ExpectedTable565(uint32_t pixel, uint32_t text, uint32_t k) {
    if (k == 0) return pixel;
    if (k == 15) return text;
    const uint32_t a = static_cast<uint32_t>(std::lround(255 * std::pow(17.0 * k / 255.0, 1 / 1.4)));
    uint32_t result = 0;
    for (const uint32_t m : {0xF800u, 0x07E0u, 0x001Fu}) result |= (((pixel & m) * (255 - a) + (text & m) * a) >> 8) & m;
    return result;
}

// Random coverage over a random destination, the mask starting at every
// nibble parity; every pixel of the surface against the formula.
TEST_F(GlyphBlits, Random16BitGlyphsFollowTheFormulas) {
    std::mt19937 random(1234);
    for (int32_t round = 0; round < 40; ++round) {
        const int32_t width = static_cast<int32_t>(random() % 30) + 1, rows = static_cast<int32_t>(random() % 6) + 1;
        const int32_t maskLeft = static_cast<int32_t>(random() % 5), maskTop = static_cast<int32_t>(random() % 3);
        const uint32_t text = random() & 0xFFFF;
        for (const bool table : {false, true}) {
            TestBitmap dest(width + 4, rows + 4, Format16Bpp, 2, round % 2 == 1);
            dest.FillRandom(static_cast<uint32_t>(round));
            TestBitmap mask(maskLeft + width, maskTop + rows, Format4Bpp);
            mask.FillRandom(static_cast<uint32_t>(round + 100));
            TestBitmap expected(width + 4, rows + 4, Format16Bpp, 2, round % 2 == 1);
            expected.memory() = dest.memory();
            RECTL destRect{2, 1, 2 + width, 1 + rows}, maskRect{maskLeft, maskTop, maskLeft + width, maskTop + rows};
            for (int32_t y = 0; y < rows; ++y)
                for (int32_t x = 0; x < width; ++x) {
                    const uint32_t k = mask.Pixel(maskLeft + x, maskTop + y);
                    const uint32_t d = dest.Pixel(2 + x, 1 + y);
                    expected.SetPixel(2 + x, 1 + y, table ? ExpectedTable565(d, text, k) : ExpectedGamma565(d, text, k));
                }
            BltParams params =
                MaskedColourRecord(dest.surface(), mask.surface(), &destRect, &maskRect, text | (random() & 0xFFFF0000));
            EXPECT_EQ((table ? GlyphAlphaTable16 : GlyphAlphaGamma16)(nullptr, &params), 0);
            ASSERT_TRUE(SameBitmaps(expected, dest)) << (table ? "table" : "per-channel") << " round " << round;
        }
    }
}

// The 16-bit per-channel blit against the per-pixel blend, for masks that
// take the table's fixed 5-6-5 loop, its general loop over the whole pixel,
// its loop that leaves pixels alone where the masks leave bits out, and masks
// no table suits. Each layout draws a sequence of glyph runs in colours that
// come back, small and large, so that tables are built, kept, passed over and
// rebuilt; the rows start and end with runs of uncovered pixels of every
// length and either nibble. Every run is checked on the whole surface.
TEST_F(GlyphBlits, Gamma16LooksUpExactlyWhatThePixelBlendGives) {
    struct Layout {
        const char* name;
        ULONG masks[3];
    };
    static const Layout layouts[] = {
        {"Rgb565", {0xF800, 0x07E0, 0x001F}}, {"Bgr565", {0x001F, 0x07E0, 0xF800}},
        {"Rgb655", {0xFC00, 0x03E0, 0x001F}}, {"Rgb555", {0x7C00, 0x03E0, 0x001F}},
        {"NoBlue", {0xFF00, 0x00FF, 0}},      {"Scattered", {0xF00F, 0x0FF0, 0}},
        {"NineBitRed", {0xFF80, 0x007E, 0x0001}},
    };
    static const Layout* current = nullptr;
    struct Run {
        uint32_t colour;  // index into the round's colours
        int32_t width, rows;
    };
    // Large runs build a table at once; small ones only for the colour the
    // previous run asked for.
    const Run runs[] = {{0, 40, 30}, {0, 5, 3}, {1, 7, 2},  {0, 9, 3}, {1, 6, 4},
                        {1, 11, 2}, {2, 40, 30}, {0, 3, 1}, {0, 1, 1}, {2, 13, 5}};
    for (const Layout& layout : layouts) {
        current = &layout;
        gammaBlendState = {};
        SetColorMaskProvider([](ULONG* red, ULONG* green, ULONG* blue) {
            *red = current->masks[0], *green = current->masks[1], *blue = current->masks[2];
        });
        std::mt19937 random(99);
        uint32_t colours[3];
        for (uint32_t& colour : colours) colour = static_cast<uint32_t>(random() & 0xFFFF);
        int32_t step = 0;
        for (const Run& run : runs) {
            ++step;
            const int32_t maskLeft = static_cast<int32_t>(random() % 4);
            TestBitmap dest(run.width + 3, run.rows + 2, Format16Bpp, 2, step % 2 == 0);
            dest.FillRandom(static_cast<uint32_t>(step));
            TestBitmap mask(maskLeft + run.width, run.rows, Format4Bpp);
            mask.FillRandom(static_cast<uint32_t>(step + 50));
            for (int32_t y = 0; y < run.rows; ++y) {
                // Uncovered at the row's ends: none up to the whole row.
                const int32_t head = static_cast<int32_t>(random() % static_cast<uint32_t>(run.width + 1));
                const int32_t tail = static_cast<int32_t>(random() % static_cast<uint32_t>(run.width + 1));
                for (int32_t x = 0; x < head; ++x) mask.SetPixel(maskLeft + x, y, 0);
                for (int32_t x = run.width - tail; x < run.width; ++x) mask.SetPixel(maskLeft + x, y, 0);
            }
            const uint32_t text = colours[run.colour];
            TestBitmap expected(run.width + 3, run.rows + 2, Format16Bpp, 2, step % 2 == 0);
            expected.memory() = dest.memory();
            PrepareGammaState(16);
            SetGammaTarget(text);
            for (int32_t y = 0; y < run.rows; ++y)
                for (int32_t x = 0; x < run.width; ++x) {
                    const uint32_t k = mask.Pixel(maskLeft + x, y), d = dest.Pixel(1 + x, 1 + y);
                    expected.SetPixel(1 + x, 1 + y, k == 0 ? d : k == 15 ? text : BlendPixelGamma(d, k));
                }
            RECTL destRect{1, 1, 1 + run.width, 1 + run.rows}, maskRect{maskLeft, 0, maskLeft + run.width, run.rows};
            BltParams params = MaskedColourRecord(dest.surface(), mask.surface(), &destRect, &maskRect,
                                                  0xA5A50000 | text);
            EXPECT_EQ(GlyphAlphaGamma16(nullptr, &params), 0);
            ASSERT_TRUE(SameBitmaps(expected, dest)) << layout.name << " run " << step << " colour 0x" << std::hex
                                                     << text;
        }
    }
    SetColorMaskProvider(nullptr);
}

// An odd maskRect.left starts each row with the low nibble of its first
// byte.
TEST_F(GlyphBlits, OddMaskLeftStartsWithTheLowNibble) {
    TestBitmap mask(8, 2, Format4Bpp);
    mask.memory()[0] = 0x0F;  // columns 0 (0) and 1 (15)
    mask.memory()[1] = 0xF0;  // columns 2 (15) and 3 (0)
    TestBitmap dest(3, 1, Format8Bpp);
    RECTL destRect{0, 0, 3, 1}, maskRect{1, 0, 4, 1};
    BltParams params = MaskedColourRecord(dest.surface(), mask.surface(), &destRect, &maskRect, 200);
    EXPECT_EQ(GlyphAlpha8(nullptr, &params), 0);
    EXPECT_EQ(dest.Pixel(0, 0), 200u);
    EXPECT_EQ(dest.Pixel(1, 0), 200u);
    EXPECT_EQ(dest.Pixel(2, 0), 0u);
}

// A destination whose pixels live elsewhere than its rows say: the blits
// must reach every pixel they write through PixelAddress.
class AddressedSurface : public EngineSurface {
public:
    AddressedSurface(int32_t width, int32_t height, PixelFormat format, uint8_t* decoy, uint8_t* real)
        : EngineSurface(width, height, decoy, width * BitsPerPixel(format) / 8, format), real_(real) {}

    bool NeedsPixelAddress() const override {
        ++questions;
        return true;
    }
    uint8_t* PixelAddress(int32_t x, int32_t y) const override {
        addressed.push_back({x, y});
        return real_ + (static_cast<intptr_t>(y) * width + x) * (BitsPerPixel(format) / 8);
    }

    mutable int questions = 0;
    mutable std::vector<std::pair<int32_t, int32_t>> addressed;

private:
    uint8_t* real_;
};

TEST_F(GlyphBlits, PixelAddressForEveryWrittenPixelAndNoUncoveredOne) {
    struct Case {
        PixelFormat format;
        BlitFunction blit;
        uint32_t colour;
    };
    const Case cases[] = {{Format8Bpp, GlyphAlpha8, 0},     {Format8Bpp, GlyphAlpha8, 200},
                          {Format16Bpp, GlyphAlphaGamma16, 0xFFFF}, {Format24Bpp, GlyphAlphaGamma24, 0xFFFFFF},
                          {Format32Bpp, GlyphAlphaGamma32, 0xFFFFFFFF}};
    for (const Case& c : cases) {
        gammaBlendState = {};
        const int32_t bytes = BitsPerPixel(c.format) / 8, width = 12, height = 5;  // rows of whole words
        std::vector<uint8_t> decoy(static_cast<size_t>(width * height * bytes), 0x11);
        std::vector<uint8_t> real(decoy.size(), 0xEE);
        AddressedSurface dest(width, height, c.format, decoy.data(), real.data());
        TestBitmap mask(8, 3, Format4Bpp);
        mask.FillRandom(77);
        for (int32_t x = 0; x < 8; ++x) mask.SetPixel(x, 1, 0);  // an uncovered row
        RECTL destRect{2, 1, 9, 4}, maskRect{1, 0, 8, 3};
        BltParams params = MaskedColourRecord(&dest, mask.surface(), &destRect, &maskRect, c.colour);
        EXPECT_EQ(c.blit(nullptr, &params), 0);

        EXPECT_EQ(dest.questions, 1) << "asked once per call";
        EXPECT_EQ(decoy, std::vector<uint8_t>(decoy.size(), 0x11)) << "nothing written along the rows";
        std::vector<std::pair<int32_t, int32_t>> written;
        for (int32_t y = 0; y < 3; ++y)
            for (int32_t x = 0; x < 7; ++x) {
                const uint32_t k = mask.Pixel(1 + x, y);
                const bool writes = c.blit == GlyphAlpha8 && c.colour == 200 ? k > 8 : k != 0;
                if (writes) written.push_back({2 + x, 1 + y});
            }
        EXPECT_EQ(dest.addressed, written) << BitsPerPixel(c.format) << " bits, colour " << c.colour;
        // The pixels reached through PixelAddress are those a plain surface
        // of the same layout gets.
        gammaBlendState = {};
        TestBitmap plain(width, height, c.format);
        std::fill(plain.memory().begin(), plain.memory().end(), uint8_t{0xEE});
        params.dest = plain.surface();
        EXPECT_EQ(c.blit(nullptr, &params), 0);
        EXPECT_EQ(real, plain.memory());
    }
}

// The 16-bit table blend touches no uncovered pixel, also between covered
// ones in the middle of a row: the row runs across a page that allows no
// access, under coverage 0, with covered and partly covered pixels on the
// pages before and after it. A read or a write there ends the test.
TEST_F(GlyphBlits, Gamma16LeavesUncoveredPixelsUntouched) {
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    const int32_t pagePixels = static_cast<int32_t>(page / 2);
    const int32_t width = 3 * pagePixels;
    void* memory = mmap(nullptr, 3 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(memory, MAP_FAILED);
    uint8_t* const row = static_cast<uint8_t*>(memory);
    std::fill(row, row + 3 * page, uint8_t{0x5A});
    ASSERT_EQ(mprotect(row + page, page, PROT_NONE), 0);

    TestBitmap mask(width, 1, Format4Bpp);
    std::mt19937 random(31);
    for (int32_t x = 0; x < width; ++x) {
        const bool inTheMiddle = x >= pagePixels && x < 2 * pagePixels;
        mask.SetPixel(x, 0, inTheMiddle ? 0 : static_cast<uint32_t>(random() % 16));
    }
    EngineSurface dest(width, 1, row, static_cast<int32_t>(3 * page), Format16Bpp);
    RECTL destRect{0, 0, width, 1}, maskRect{0, 0, width, 1};
    BltParams params = MaskedColourRecord(&dest, mask.surface(), &destRect, &maskRect, 0x07E0);
    EXPECT_EQ(GlyphAlphaGamma16(nullptr, &params), 0);

    // The pages on either side got what the per-pixel blend gives.
    PrepareGammaState(16);
    SetGammaTarget(0x07E0);
    for (int32_t x = 0; x < width; ++x) {
        if (x == pagePixels) x = 2 * pagePixels;
        const uint32_t k = mask.Pixel(x, 0);
        const uint32_t expected = k == 0 ? 0x5A5A : k == 15 ? 0x07E0 : BlendPixelGamma(0x5A5A, k);
        uint16_t actual;
        std::memcpy(&actual, row + 2 * x, 2);
        ASSERT_EQ(actual, expected) << "pixel " << x << ", coverage " << k;
    }
    munmap(memory, 3 * page);
}

TEST_F(GlyphBlits, Table16NeitherAsksNorAddresses) {
    std::vector<uint8_t> decoy(10 * 4 * 2, 0), real(decoy.size(), 0);
    AddressedSurface dest(10, 4, Format16Bpp, decoy.data(), real.data());
    TestBitmap mask(8, 4, Format4Bpp);
    mask.FillRandom(5);
    RECTL destRect{1, 0, 9, 4}, maskRect{0, 0, 8, 4};
    BltParams params = MaskedColourRecord(&dest, mask.surface(), &destRect, &maskRect, 0xFFFF);
    EXPECT_EQ(GlyphAlphaTable16(nullptr, &params), 0);
    EXPECT_EQ(dest.questions, 0);
    EXPECT_TRUE(dest.addressed.empty());
    EXPECT_NE(decoy, std::vector<uint8_t>(decoy.size(), 0)) << "drawn along the rows";
}

}  // namespace
