// The Display driving the real driver: start-up and shutdown, the screen and
// device-bitmap surfaces the subsystem creates, and pixels seen through the
// host's own mapping of the video memory.
#include <gtest/gtest.h>

#include "host/callback_log.h"
#include "host/display.h"
#include "host/engine_callbacks.h"
#include "host/subsystem.h"
#include "host/surface_image.h"
#include "platform_control.h"
#include "tests/support/image_compare.h"

using namespace kdxhost;

namespace {

// Runs the driver through complete Display lifetimes and judges it by its output: a test opens a
// Display, draws through the Drv wrappers and compares the whole panel with an image built by hand
// on a black background, so stray pixels outside the drawn area fail as well. The platform state
// and the injected callback failures live outside the Display, so the fixture resets them before
// each test. Open must succeed before the screen surface can be used, and the driver must leave
// memory at the end for the next Display to load it afresh.
constexpr MIX copyPen = R2_COPYPEN | (R2_COPYPEN << 8);

// Pixels are 0xRRGGBB values stored row by row, so zero is black.
RgbImage BlackPanel() { return RgbImage{panelWidth, panelHeight, std::vector<uint32_t>(panelWidth * panelHeight, 0)}; }

// The right and bottom edges are excluded, as in the driver's own rectangles: {10, 20, 30, 25}
// fills 20 x 5 = 100 pixels. Nothing is clipped, so the rectangle must lie inside the image.
void FillRect(RgbImage& image, const RECTL& r, uint32_t rgb) {
    for (LONG y = r.top; y < r.bottom; ++y)
        for (LONG x = r.left; x < r.right; ++x) image.pixels[static_cast<size_t>(y) * image.width + x] = rgb;
}

class DisplayLifecycle : public testing::Test {
protected:
    void SetUp() override {
        kdxplatform::ResetAll();
        ClearCallbackFailures();
    }
    // A failure that was armed but not used up would otherwise hit a later test.
    void TearDown() override { ClearCallbackFailures(); }
};

TEST_F(DisplayLifecycle, OpenEnablesTheScreenAndCloseUnloads) {
    {
        // The inner scope destroys the Display before the checks on the library and the
        // reservations, which need everything released.
        Display display;
        ASSERT_TRUE(display.Open()) << display.Error();
        ASSERT_EQ(display.Modes().size(), 1u);
        EXPECT_EQ(display.Modes()[0].width, 320);
        EXPECT_EQ(display.Modes()[0].height, 240);
        EXPECT_EQ(display.GdiInfo().ulHorzRes, 320u);
        EXPECT_NE(display.Device(), nullptr);

        const SURFOBJ* screen = display.Screen();
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->iType, STYPE_DEVICE);
        // The record must carry both the handle the subsystem knows and the driver's device
        // pointer, as the driver finds its own state through them.
        EXPECT_EQ(screen->hsurf, display.ScreenHandle());
        EXPECT_EQ(screen->dhpdev, display.Device());
        EXPECT_NE(screen->dhsurf, nullptr);
        EXPECT_EQ(screen->sizlBitmap.cx, 320);
        EXPECT_EQ(screen->sizlBitmap.cy, 240);
        EXPECT_EQ(screen->iBitmapFormat, BMF_16BPP);

        // The document and page entries belong to printing, so a display driver leaves their slots
        // empty, and the wrappers must not call them.
        for (Entry e : {Entry::DrvEndDoc, Entry::DrvStartDoc, Entry::DrvStartPage, Entry::Reserved})
            EXPECT_FALSE(display.HasEntry(e)) << EntryName(e);
        for (Entry e : {Entry::DrvEnablePDEV, Entry::DrvBitBlt, Entry::DrvGetModes, Entry::DrvEscape})
            EXPECT_TRUE(display.HasEntry(e)) << EntryName(e);

        // This also proves that opening the display leaves no marks in the video memory, which the
        // other tests rely on when they start from BlackPanel.
        EXPECT_TRUE(ImagesEqual(BlackPanel(), display.ScreenImage(), "display_lifecycle_black"));

        EXPECT_TRUE(display.Close()) << display.Error();
        // Zero means the driver deleted its screen surface itself during shutdown.
        EXPECT_EQ(display.SurfacesLeftAtClose(), 0u);
        EXPECT_EQ(display.Screen(), nullptr);
    }
    EXPECT_FALSE(DriverLibrary::IsResident(DriverLibrary::DefaultPath()));
    EXPECT_EQ(kdxplatform::ReservationCount(), 0u);
}

TEST_F(DisplayLifecycle, DrawingReachesThePanel) {
    Display display;
    ASSERT_TRUE(display.Open()) << display.Error();
    const RECTL area{10, 20, 30, 25};
    ClipRegion clip(area);
    Brush red(0xF800);
    // copyPen holds R2_COPYPEN in the low byte for the foreground and in the high byte for the
    // background, so the brush colour replaces the destination.
    ASSERT_EQ(display.DrvPaint(display.Screen(), &clip, &red, nullptr, copyPen), TRUE);

    RgbImage expected = BlackPanel();
    // 0xF800 has all five red bits set, which widen to 0xFF in the 24-bit image.
    FillRect(expected, area, 0xFF0000);
    EXPECT_TRUE(ImagesEqual(expected, display.ScreenImage(), "display_lifecycle_paint"));
    // ScreenPixel gives the raw 16-bit value, not the widened colour that ScreenImage holds.
    EXPECT_EQ(display.ScreenPixel(10, 20), 0xF800u);
}

// The filler reads the clip rectangles without starting the enumeration; the
// Display restarts it before the call, so an enumeration used up earlier
// still yields every rectangle.
TEST_F(DisplayLifecycle, DrawingCallsRestartTheClipEnumeration) {
    Display display;
    ASSERT_TRUE(display.Open()) << display.Error();
    const RECTL left{0, 0, 10, 10}, right{20, 0, 30, 10};
    ClipRegion clip(std::vector<RECTL>{left, right});
    ENUMRECTS buffer{};
    // This uses up the enumeration: both rectangles come back in one call, so a reader continuing
    // from here would find none left.
    EngineCallbacks().CLIPOBJ_bEnum(clip.Record(), sizeof buffer, reinterpret_cast<ULONG*>(&buffer));
    ASSERT_EQ(buffer.c, 2u);

    Path path;
    // The path covers 40 x 10 pixels, more than both clip rectangles together. Columns 10 to 19
    // and 30 to 39 must stay black, so ignoring the clip fails the test too.
    path.MoveToPixel(0, 0).LineToPixel(40, 0).LineToPixel(40, 10).LineToPixel(0, 10).Close();
    Brush blue(0x001F);
    ASSERT_EQ(display.DrvFillPath(display.Screen(), &path, &clip, &blue, nullptr, copyPen, 0), TRUE);

    RgbImage expected = BlackPanel();
    FillRect(expected, left, 0x0000FF);
    FillRect(expected, right, 0x0000FF);
    EXPECT_TRUE(ImagesEqual(expected, display.ScreenImage(), "display_lifecycle_clip_restart"));
}

TEST_F(DisplayLifecycle, DeviceBitmapsAreWrappedAndDeleted) {
    Display display;
    ASSERT_TRUE(display.Open()) << display.Error();
    std::unique_ptr<DeviceBitmap> bitmap = display.CreateDeviceBitmap(16, 8, BMF_16BPP);
    ASSERT_NE(bitmap, nullptr) << display.Error();
    // The log holds the size as two separate arguments, width then height, after the driver's
    // surface handle at index 0.
    EXPECT_EQ(LastArgument(Callback::EngCreateDeviceBitmap, 1), 16u);
    EXPECT_EQ(LastArgument(Callback::EngCreateDeviceBitmap, 2), 8u);
    EXPECT_EQ(LastArgument(Callback::EngCreateDeviceBitmap, 3), BMF_16BPP);
    EXPECT_EQ(bitmap->Surface()->iType, STYPE_DEVBITMAP);
    EXPECT_EQ(bitmap->Surface()->dhsurf, reinterpret_cast<DHSURF>(LastArgument(Callback::EngCreateDeviceBitmap, 0)));
    EXPECT_EQ(bitmap->Pixels().width, 16);
    EXPECT_EQ(bitmap->Pixels().height, 8);
    // The row step is in bytes: 16 pixels of 2 bytes make 32.
    EXPECT_EQ(bitmap->Pixels().delta, 32);

    // Paint it, copy it to the panel, read it back from both.
    bitmap->Fill(0);
    // The clip leaves 4 x 3 pixels, columns 2 to 5 and rows 1 to 3. Column 6, read back below, is
    // the first one outside.
    ClipRegion inner(RECTL{2, 1, 6, 4});
    Brush green(0x07E0);
    ASSERT_EQ(display.DrvPaint(*bitmap, &inner, &green, nullptr, copyPen), TRUE);
    EXPECT_EQ(bitmap->Get(2, 1), 0x07E0u);
    EXPECT_EQ(bitmap->Get(6, 1), 0u);

    // The destination has the size of the bitmap, so the copy does not stretch. 0xCCCC copies the
    // source in both halves of the raster operation and needs neither brush nor mask.
    RECTL dest{100, 50, 116, 58};
    POINTL origin{0, 0};
    ASSERT_EQ(display.DrvBitBlt(display.Screen(), *bitmap, nullptr, nullptr, nullptr, &dest, &origin, nullptr,
                                nullptr, nullptr, 0xCCCC),
              TRUE);
    RgbImage expected = BlackPanel();
    // The painted part {2, 1, 6, 4} moves by (100, 50) to {102, 51, 106, 54}. The rest of the
    // bitmap was filled with 0 and copies as black.
    FillRect(expected, RECTL{102, 51, 106, 54}, 0x00FF00);
    EXPECT_TRUE(ImagesEqual(expected, display.ScreenImage(), "display_lifecycle_device_bitmap"));

    // The call count accumulates, so the test measures the increase rather than an absolute
    // number.
    const uint64_t deletes = CallCount(Callback::EngDeleteSurface);
    bitmap.reset();  // DrvDeleteDeviceBitmap, which releases the handle
    EXPECT_EQ(CallCount(Callback::EngDeleteSurface), deletes + 1);
    EXPECT_EQ(LiveDeviceSurfaceCount(), 1u);  // the screen
}

TEST_F(DisplayLifecycle, PatternBrushIsRealizedByTheDriverOnDemand) {
    Display display;
    ASSERT_TRUE(display.Open()) << display.Error();
    Bitmap pattern(8, 8, BMF_16BPP);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) pattern.Set(x, y, (x + y) % 2 ? 0x001F : 0xFFFF);
    // The brush takes the translation by address, so it is a named local declared before the brush
    // and outlives it.
    Translation trivial = Translation::Trivial();
    Brush checker(pattern, &trivial);
    const RECTL area{0, 0, 16, 16};
    ClipRegion clip(area);
    ASSERT_EQ(display.DrvPaint(display.Screen(), &clip, &checker, nullptr, copyPen), TRUE);
    EXPECT_TRUE(checker.IsRealized());
    // The 16 x 16 area holds four copies of the 8 x 8 pattern, yet one realization must serve them
    // all.
    EXPECT_EQ(checker.RealizeCalls(), 1);
    EXPECT_TRUE(checker.RealizationGuardsIntact());

    RgbImage expected = BlackPanel();
    // No brush origin is passed, so the pattern starts at the panel's corner: (0, 0) is white, (1,
    // 0) is blue.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) expected.pixels[y * panelWidth + x] = (x + y) % 2 ? 0x0000FF : 0xFFFFFF;
    EXPECT_TRUE(ImagesEqual(expected, display.ScreenImage(), "display_lifecycle_pattern"));
    EXPECT_TRUE(pattern.GuardsIntact());
}

TEST_F(DisplayLifecycle, FailuresStopTheStartUpWithAReason) {
    {
        // With surface creation failing, Open gets as far as DrvEnableSurface. Close must still
        // succeed on a display that was only partly started.
        FailCallback(Callback::EngCreateDeviceSurface, 1);
        Display display;
        EXPECT_FALSE(display.Open());
        EXPECT_EQ(display.Error(), "DrvEnableSurface returned no surface");
        EXPECT_TRUE(display.Close()) << display.Error();
    }
    {
        DisplayOptions options;
        options.setVirtualFrameBase = false;
        Display display(options);
        EXPECT_FALSE(display.Open());
        // Only the presence of a reason is checked here, not its wording.
        EXPECT_FALSE(display.Error().empty());
        EXPECT_TRUE(display.Close()) << display.Error();
    }
}

TEST_F(DisplayLifecycle, EveryOpenStartsFromAFreshLoad) {
    {
        DisplayOptions options;
        options.displayInitPath = u"";  // DrvEnableDriver refuses from now on
        // This Display is destroyed at the end of the block, before the next one opens; two loads
        // cannot be in memory at once.
        Display display(options);
        EXPECT_FALSE(display.Open());
        EXPECT_EQ(display.Error(), "DrvEnableDriver returned 0");
    }
    Display display;
    // The refusal was kept in the driver's module state, so success here shows that the library
    // was really loaded anew.
    EXPECT_TRUE(display.Open()) << display.Error();
}

}  // namespace
