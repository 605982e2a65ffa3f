// The "ExpensiveAntialias" setting chooses the blend of 16-bit glyphs that the
// blit selection takes: read once, at the first such glyph, and kept. The
// setting lives for one load of the driver, so each test needs a process of
// its own, as ctest runs them.
#include <gtest/gtest.h>

#include "fast_blit_fixtures.h"
#include "platform_control.h"
#include "raster/blit_selection.h"
#include "raster/generic_blit.h"
#include "raster/glyph_blits.h"
#include "raster/glyph_selection.h"

namespace {

const std::u16string gdiKey = u"System\\GDI";
const std::u16string settingName = u"ExpensiveAntialias";

// A 16-bit glyph record over random pixels and coverage.
class GlyphScene {
public:
    GlyphScene() : dest_(24, 8, Format16Bpp), mask_(24, 8, Format4Bpp) {
        dest_.FillRandom(21);
        mask_.FillRandom(22);
    }

    BltParams Record() {
        BltParams params = EmptyRecord();
        params.dest = dest_.surface();
        params.mask = mask_.surface();
        params.destRect = &destRect_;
        params.maskRect = &maskRect_;
        params.fillColor = 0xFFFF;
        params.rop4 = 0xAAF0;
        return params;
    }

    // The pixels the given blend leaves on a copy of the scene.
    std::vector<uint8_t> DrawnBy(BlitFunction blit) {
        const std::vector<uint8_t> saved = dest_.memory();
        BltParams params = Record();
        blit(nullptr, &params);
        std::vector<uint8_t> drawn = dest_.memory();
        dest_.memory() = saved;
        return drawn;
    }

    const std::vector<uint8_t>& pixels() const { return dest_.memory(); }

private:
    TestBitmap dest_;
    TestBitmap mask_;
    RECTL destRect_{1, 1, 22, 7};
    RECTL maskRect_{3, 0, 24, 6};
};

class AntialiasSetting : public ::testing::Test {
protected:
    void SetUp() override { kdxplatform::ResetAll(); }
    void TearDown() override { kdxplatform::ResetAll(); }

    // Selects the record as BeginBlit would and draws one rectangle; returns
    // what blitFunction holds afterwards.
    BlitFunction DrawSelected(GlyphScene& scene) {
        BltParams params = scene.Record();
        SelectBlit8(params);
        SelectBlit16(params);
        EXPECT_EQ(params.blitFunction, SelectGlyphAlpha16);
        EXPECT_EQ(params.blitFunction(nullptr, &params), 0);
        return params.blitFunction;
    }

    void ExpectPerChannelBlend() {
        GlyphScene scene;
        const std::vector<uint8_t> expected = scene.DrawnBy(GlyphAlphaGamma16);
        EXPECT_EQ(DrawSelected(scene), GlyphAlphaGamma16) << "installs the per-channel blend";
        EXPECT_TRUE(scene.pixels() == expected) << "pixels differ from those of the expected blend";
    }

    void ExpectTableBlend() {
        GlyphScene scene;
        const std::vector<uint8_t> expected = scene.DrawnBy(GlyphAlphaTable16);
        EXPECT_EQ(DrawSelected(scene), SelectGlyphAlpha16) << "stays installed";
        EXPECT_TRUE(scene.pixels() == expected) << "pixels differ from those of the expected blend";
    }
};

TEST_F(AntialiasSetting, NoKeyMeansPerChannelBlend) {
    ExpectPerChannelBlend();
    EXPECT_EQ(ExpensiveAntialiasSetting(), 0u);
}

TEST_F(AntialiasSetting, KeyWithoutValueMeansPerChannelBlend) {
    kdxplatform::RegistryCreateKey(gdiKey);
    ExpectPerChannelBlend();
    EXPECT_EQ(kdxplatform::RegistryOpenKeyCount(), 0u) << "the key is closed";
}

TEST_F(AntialiasSetting, ZeroMeansPerChannelBlend) {
    kdxplatform::RegistrySetDword(gdiKey, settingName, 0);
    ExpectPerChannelBlend();
}

TEST_F(AntialiasSetting, OneMeansTableBlendForEveryRectangle) {
    kdxplatform::RegistrySetDword(gdiKey, settingName, 1);
    ExpectTableBlend();
    ExpectTableBlend();
    EXPECT_EQ(ExpensiveAntialiasSetting(), 1u);
    EXPECT_EQ(kdxplatform::RegistryOpenKeyCount(), 0u) << "the key is closed";
}

TEST_F(AntialiasSetting, ReadOnceAtTheFirstGlyph) {
    kdxplatform::RegistrySetDword(gdiKey, settingName, 1);
    kdxplatform::ResetCallCounts();
    ExpectTableBlend();
    kdxplatform::RegistrySetDword(gdiKey, settingName, 0);  // no effect until the driver is loaded again
    ExpectTableBlend();
    ExpectTableBlend();
    EXPECT_EQ(kdxplatform::CallCount("RegOpenKeyExW"), 1u);
    EXPECT_EQ(kdxplatform::CallCount("RegQueryValueExW"), 1u);
}

TEST_F(AntialiasSetting, SwitchedOnAfterTheFirstGlyphHasNoEffect) {
    kdxplatform::RegistrySetDword(gdiKey, settingName, 0);
    ExpectPerChannelBlend();
    kdxplatform::RegistrySetDword(gdiKey, settingName, 1);
    ExpectPerChannelBlend();
}

TEST_F(AntialiasSetting, FailedOpenLeavesZeroAndIsNotRetried) {
    kdxplatform::RegistrySetDword(gdiKey, settingName, 1);
    kdxplatform::FailNthCall("RegOpenKeyExW", 1);
    kdxplatform::ResetCallCounts();
    ExpectPerChannelBlend();
    ExpectPerChannelBlend();
    EXPECT_EQ(kdxplatform::CallCount("RegOpenKeyExW"), 1u);
}

TEST_F(AntialiasSetting, FailedReadLeavesZeroAndClosesTheKey) {
    kdxplatform::RegistrySetDword(gdiKey, settingName, 1);
    kdxplatform::FailNthCall("RegQueryValueExW", 1);
    ExpectPerChannelBlend();
    EXPECT_EQ(kdxplatform::RegistryOpenKeyCount(), 0u);
}

// The depth step, which the default blit runs for records the selection
// steps did not take, gives 16-bit glyphs the per-channel blend whatever the
// setting says.
TEST_F(AntialiasSetting, DepthSelectionIgnoresTheSetting) {
    kdxplatform::RegistrySetDword(gdiKey, settingName, 1);
    GlyphScene scene;
    BltParams params = scene.Record();
    SelectGlyphBlitByDepth(params);
    EXPECT_EQ(params.blitFunction, GlyphAlphaGamma16);
}

// A 16-bit glyph that the selection steps do not take (here one with a
// colour table) reaches the depth step through the default blit, and gets the
// per-channel blend although the setting asks for the table blend.
TEST_F(AntialiasSetting, GlyphTheSelectionStepsRefuseGetsThePerChannelBlend) {
    kdxplatform::RegistrySetDword(gdiKey, settingName, 1);
    ExpectTableBlend();  // the setting is in force for glyphs the steps take
    GlyphScene scene;
    const std::vector<uint8_t> expected = scene.DrawnBy(GlyphAlphaGamma16);
    ULONG table[16] = {};
    BltParams params = scene.Record();
    params.lookupTable = table;
    params.blitFunction = DefaultBlit;
    SelectBlit8(params);
    SelectBlit16(params);
    ASSERT_EQ(params.blitFunction, DefaultBlit);
    EXPECT_EQ(params.blitFunction(nullptr, &params), 0);
    EXPECT_EQ(params.blitFunction, GlyphAlphaGamma16);
    EXPECT_TRUE(scene.pixels() == expected) << "pixels differ from those of the per-channel blend";
}

}  // namespace
