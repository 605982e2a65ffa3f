// What the engine base class does for the operations it implements itself:
// the default palette, the palettized question and the fixed answers of the
// spare operations.
#include "engine/display_engine.h"

#include <gtest/gtest.h>

namespace {

// The smallest concrete engine: every required operation refuses.
class BareEngine : public DisplayEngine {
public:
    HRESULT BeginBlit(BltParams*) override { return E_NOTIMPL; }
    HRESULT EndBlit(BltParams*) override { return E_NOTIMPL; }
    HRESULT PrepareLine(LineParams*, int32_t) override { return E_NOTIMPL; }
    HRESULT CreateSurface(EngineSurface**, int32_t, int32_t, PixelFormat, uint32_t) override { return E_NOTIMPL; }
    HRESULT SetCursorShape(EngineSurface*, EngineSurface*, int32_t, int32_t, int32_t, int32_t) override {
        return E_NOTIMPL;
    }
    HRESULT MoveCursor(int32_t, int32_t) override { return E_NOTIMPL; }
    HRESULT LoadPalette(const PALETTEENTRY*, uint16_t, uint16_t) override { return E_NOTIMPL; }
    HRESULT QueryMode(ModeInfo*, int32_t) override { return E_NOTIMPL; }
    // A count has no room for an error code, so zero modes stands for the refusal here; E_NOTIMPL
    // would read as a negative count.
    int32_t ModeCount() override { return 0; }
    HRESULT ApplyMode(int32_t, HPALETTE*) override { return E_NOTIMPL; }
    int32_t InVerticalBlank() override { return 0; }

    // Points currentMode at the engine's own member, so the engine must stay where it is
    // afterwards: a copy would still point at the mode of the first one. Without this call
    // currentMode stays null, which is the state NoModeGivesNoPalette relies on.
    void UseDepth(int32_t bitsPerPixel) {
        // Only the depth varies. The format stays Format16Bpp even for an 8-bit mode, so the
        // expectations hold only while the base class decides by bits per pixel and not by format.
        mode = ModeInfo{0, 320, 240, bitsPerPixel, 60, Format16Bpp};
        currentMode = &mode;
    }

    ModeInfo mode{};
};

TEST(DisplayEngineBase, ConstructorClearsTheScreenFields) {
    BareEngine engine;
    EXPECT_EQ(engine.primarySurface, nullptr);
    EXPECT_EQ(engine.screenWidth, 0);
    EXPECT_EQ(engine.screenHeight, 0);
    EXPECT_EQ(engine.currentMode, nullptr);
}

// The two answers are kept apart because they differ at 1, 2 and 4 bits, where the mode is not
// palettized and yet a default palette is given.
struct DepthCase {
    int32_t bitsPerPixel;
    bool palettized;
    bool givesDefaultPalette;
};

class ModeDepth : public ::testing::TestWithParam<DepthCase> {};

TEST_P(ModeDepth, PalettizedOnlyAt8AndDefaultPaletteUpTo8) {
    const DepthCase c = GetParam();
    BareEngine engine;
    engine.UseDepth(c.bitsPerPixel);
    EXPECT_EQ(engine.IsPalettized(), c.palettized);

    const PALETTEENTRY* entries = reinterpret_cast<const PALETTEENTRY*>(&engine);  // must be overwritten
    // 77 is neither 256 nor 0, so both outcomes have to store a count.
    uint16_t count = 77;
    const int32_t result = engine.GetDefaultPalette(&entries, &count);
    if (c.givesDefaultPalette) {
        EXPECT_EQ(result, 0);
        // Compares addresses: the caller receives the shared table itself and not a copy, so it
        // has nothing to free.
        EXPECT_EQ(entries, defaultPalette);
        // The count is the size of the whole table whatever the depth: a 1-bit mode can index two
        // colours but is still told 256.
        EXPECT_EQ(count, 256);
    } else {
        EXPECT_EQ(result, 1);
        EXPECT_EQ(entries, nullptr);
        EXPECT_EQ(count, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Depths, ModeDepth,
                         ::testing::Values(DepthCase{1, false, true}, DepthCase{2, false, true},
                                           DepthCase{4, false, true}, DepthCase{8, true, true},
                                           DepthCase{16, false, false}, DepthCase{24, false, false},
                                           DepthCase{32, false, false}),
                         [](const auto& info) { return std::to_string(info.param.bitsPerPixel) + "Bpp"; });

TEST(DisplayEngineBase, NoModeGivesNoPalette) {
    BareEngine engine;
    // Starts from what a successful call would store, so the null and zero below can only come
    // from the failing call clearing both outputs.
    const PALETTEENTRY* entries = defaultPalette;
    uint16_t count = 5;
    EXPECT_EQ(engine.GetDefaultPalette(&entries, &count), 1);
    EXPECT_EQ(entries, nullptr);
    EXPECT_EQ(count, 0);
    // With currentMode null there is no depth to read, so the question has to be answered before
    // the pointer is followed.
    EXPECT_FALSE(engine.IsPalettized());
}

TEST(DisplayEngineBase, FixedAnswersOfTheOptionalOperations) {
    BareEngine engine;
    DisplayEngine& base = engine;
    ULONG value = 9;
    EXPECT_EQ(base.ContrastControl(1, &value), 1u);
    EXPECT_EQ(value, 9u);
    EXPECT_EQ(base.DriverEscape(nullptr, 6000, 0, nullptr, 0, nullptr), 0u);
    EXPECT_EQ(base.GraphicsCaps(), 0u);
    // Two different starting values, so a write to either output or a swap of the two would show;
    // the base class leaves both as they were.
    uint32_t memoryBase = 3, memorySize = 4;
    base.QueryVideoMemory(&memoryBase, &memorySize);
    EXPECT_EQ(memoryBase, 3u);
    EXPECT_EQ(memorySize, 4u);
    // These four return nothing to compare. What is checked is that they come back on an engine
    // that has no mode and no primary surface.
    base.PowerHandler(TRUE);
    base.ReservedA();
    base.ReservedC();
    base.SyncBeforeAccess();
    EXPECT_EQ(base.ReservedB(), 0);
    EXPECT_EQ(base.ReservedD(), 0);
    EXPECT_EQ(base.ReservedE(), 0);
    EXPECT_EQ(base.ReservedF(), 0);
    EXPECT_EQ(base.ReservedG(), 0);
    EXPECT_EQ(base.ReservedH(), E_NOTIMPL);
}

}  // namespace
