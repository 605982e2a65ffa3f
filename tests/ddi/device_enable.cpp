// DrvEnablePDEV's capability records, DrvGetMasks, and the screen surface of
// DrvEnableSurface and DrvDisableSurface.
#include <gtest/gtest.h>

#include <cstring>

#include "host/host.h"
#include "lcd_mode_record.h"
#include "platform_control.h"

namespace {

using namespace kdxhost;

// Brings the driver up to the point just before the device is enabled, then passes altered mode
// records to DrvEnablePDEV and checks which capability fields it writes. SetUp fills both output
// records with a marker, so a field the driver left alone can be told from one it set. Whether a
// mode was applied shows in the default palette, which is created only then. The later tests go on
// to the masks and the screen surface, which need EnablePDEV first, and compare the surface with
// the arguments recorded for the engine callbacks.
constexpr uint8_t marker = 0xEE;
// The marker byte repeated four times, which is how an untouched 32-bit field reads back after the
// memset.
constexpr ULONG markerWord = 0xEEEEEEEEu;
const HPALETTE markerPalette = reinterpret_cast<HPALETTE>(static_cast<uintptr_t>(0x7777));

// The driver enabled and its mode list read, the device not yet enabled.
class DeviceEnable : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(display.SetUpPlatform()) << display.Error();
        ASSERT_TRUE(display.Load()) << display.Error();
        ASSERT_TRUE(display.DisplayInit(display.Options().registryKey.c_str()));
        ASSERT_TRUE(display.EnableDriver()) << display.Error();
        // Reading the modes also makes the engine, so an enable that follows starts with one in
        // place.
        ASSERT_TRUE(display.QueryModes()) << display.Error();
        std::memset(&caps, marker, sizeof(caps));
        std::memset(&info, marker, sizeof(info));
        // Set after the memset, which would otherwise overwrite it.
        info.hpalDefault = markerPalette;
        // Drops the calls made while setting up, so the callback counts in the tests start from
        // zero.
        ResetCallLog();
    }
    // The driver is handed only the devmode member; the record's modeId reaches it as the driver
    // data that dmDriverExtra announces. A null devinfo is allowed and is tested below.
    DHPDEV Enable(ModeRecord& record, DEVINFO* devinfo) {
        return display.DrvEnablePDEV(&record.devmode, reinterpret_cast<ULONG*>(&caps), devinfo);
    }
    // Compares every byte, padding included, so a refused enable that wrote even part of one field
    // is noticed.
    bool CapsUntouched() const {
        const auto* bytes = reinterpret_cast<const uint8_t*>(&caps);
        for (size_t i = 0; i < sizeof(caps); ++i)
            if (bytes[i] != marker) return false;
        return true;
    }

    Display display;
    GDIINFO caps;
    DEVINFO info;
};

TEST_F(DeviceEnable, PanelModeCapabilities) {
    ModeRecord record = display.Modes().front();
    ASSERT_NE(Enable(record, &info), nullptr) << display.Error();
    EXPECT_EQ(caps.ulVersion, 0x40001u);
    EXPECT_EQ(caps.ulTechnology, 1u);
    EXPECT_EQ(caps.ulHorzSize, 64u);
    EXPECT_EQ(caps.ulVertSize, 60u);
    EXPECT_EQ(caps.ulHorzRes, 320u);
    EXPECT_EQ(caps.ulVertRes, 240u);
    EXPECT_EQ(caps.cBitsPixel, 16u);
    EXPECT_EQ(caps.cPlanes, 1u);
    EXPECT_EQ(caps.ulNumColors, 65536u);
    EXPECT_EQ(caps.flRaster, 0x801u);
    EXPECT_EQ(caps.ulLogPixelsX, 96u);
    EXPECT_EQ(caps.ulLogPixelsY, 96u);
    EXPECT_EQ(caps.flTextCaps, 0x1000000u);
    EXPECT_EQ(caps.ulAspectX, 1u);
    EXPECT_EQ(caps.ulAspectY, 1u);
    EXPECT_EQ(caps.ulAspectXY, 1u);
    // Fields the driver does not describe are left as they were.
    EXPECT_EQ(caps.ulDACRed, markerWord);
    EXPECT_EQ(caps.ulDACBlue, markerWord);
    EXPECT_EQ(static_cast<ULONG>(caps.xStyleStep), markerWord);
    EXPECT_EQ(caps.ulNumPalReg, markerWord);
    EXPECT_EQ(caps.ulVRefresh, markerWord);
    EXPECT_EQ(caps.ulBltAlignment, markerWord);

    EXPECT_EQ(info.flGraphicsCaps, 0x1000000u);
    EXPECT_EQ(info.cFonts, markerWord);
    EXPECT_EQ(info.cyDither, markerWord);
    // The default palette is the bit-field palette of the screen's masks.
    EXPECT_EQ(CallCount(Callback::EngCreatePalette), 1u);
    // The lookup uses the handle the driver stored in the DEVINFO, which ties that field to a
    // palette the host really created.
    const Palette* palette = FindCreatedPalette(info.hpalDefault);
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(palette->Mode(), PAL_MODE_BITFIELDS);
    // The masks give red 5 bits, green 6 and blue 5, filling the 16 bits of a pixel without
    // overlap.
    EXPECT_EQ(palette->RedMask(), 0xF800u);
    EXPECT_EQ(palette->GreenMask(), 0x07E0u);
    EXPECT_EQ(palette->BlueMask(), 0x001Fu);
    // No colours are given for a bit-field palette.
    EXPECT_EQ(LastArgument(Callback::EngCreatePalette, 1), 0u);
    EXPECT_EQ(LastArgument(Callback::EngCreatePalette, 2), 0u);
}

TEST_F(DeviceEnable, EightBitRecordAtTheFirstEnable) {
    ModeRecord record = display.Modes().front();
    // Only the depth changes. The mode id is still the panel's, so the enable is accepted and the
    // colour count becomes 2^8 = 256.
    record.devmode.dmBitsPerPel = 8;
    ASSERT_NE(Enable(record, &info), nullptr) << display.Error();
    EXPECT_EQ(caps.cBitsPixel, 8u);
    EXPECT_EQ(caps.ulNumColors, 256u);
    EXPECT_EQ(caps.flTextCaps, 0x1000000u);
    // The raster capability follows the engine's own mode, not the record.
    EXPECT_EQ(caps.flRaster, 0x801u);
    EXPECT_EQ(info.flGraphicsCaps, 0x1000000u);
}

TEST_F(DeviceEnable, ResolutionAndColoursComeFromTheRecord) {
    // The colour count is 2 to the power of the depth as long as that fits 32 bits: 31 gives
    // 0x80000000, and from 32 on the count is 0. The last two cases rule out a shift that uses
    // only the low five bits of the depth, which would give 2 for 33 and 0x80000000 for
    // 0xFFFFFFFF.
    const struct {
        DWORD bitsPerPixel;
        ULONG colours;
    } cases[] = {{1, 2}, {2, 4}, {4, 16}, {8, 256}, {15, 32768}, {16, 65536}, {24, 16777216},
                 {31, 0x80000000u}, {32, 0}, {33, 0}, {0xFFFFFFFF, 0}};
    for (const auto& c : cases) {
        // A fresh copy each round, so the changes below reach neither the display's mode list nor
        // the next case.
        ModeRecord record = display.Modes().front();
        record.devmode.dmBitsPerPel = c.bitsPerPixel;
        // The size differs from the panel's 320 by 240, so the checks show that the record is the
        // source and not the engine's mode.
        record.devmode.dmPelsWidth = 1024;
        record.devmode.dmPelsHeight = 768;
        ASSERT_NE(Enable(record, &info), nullptr) << c.bitsPerPixel << " bpp";
        EXPECT_EQ(caps.ulNumColors, c.colours) << c.bitsPerPixel << " bpp";
        EXPECT_EQ(caps.cBitsPixel, c.bitsPerPixel);
        EXPECT_EQ(caps.ulHorzRes, 1024u);
        EXPECT_EQ(caps.ulVertRes, 768u);
        EXPECT_EQ(caps.flTextCaps, 0x1000000u);
    }
}

TEST_F(DeviceEnable, RecordWithoutDriverDataAppliesNoMode) {
    ModeRecord record = display.Modes().front();
    record.devmode.dmDriverExtra = 0;
    // Mode id 1 is refused when driver data is present, as a later test shows, so success here
    // proves that the id was ignored.
    record.modeId = 1;  // not read
    EXPECT_NE(Enable(record, &info), nullptr) << display.Error();
    EXPECT_EQ(CallCount(Callback::EngCreatePalette), 0u);
    EXPECT_EQ(info.hpalDefault, markerPalette);
    EXPECT_EQ(caps.ulNumColors, 65536u);
    EXPECT_EQ(info.flGraphicsCaps, 0x1000000u);
}

TEST_F(DeviceEnable, NoDevinfoAppliesNoMode) {
    ModeRecord record = display.Modes().front();
    EXPECT_NE(Enable(record, nullptr), nullptr) << display.Error();
    EXPECT_EQ(CallCount(Callback::EngCreatePalette), 0u);
    // The first record is filled in even though no mode is applied.
    EXPECT_EQ(caps.flTextCaps, 0x1000000u);
}

TEST_F(DeviceEnable, UnknownModeIdIsRefusedBeforeAnyRecordIsWritten) {
    for (int32_t modeId : {1, -1, 2}) {
        ModeRecord record = display.Modes().front();
        record.modeId = modeId;
        EXPECT_EQ(Enable(record, &info), nullptr) << modeId;
        // The records are marked just once, in SetUp. That is enough for the whole loop because a
        // refused enable writes nothing, and a stray write in one round would still show in the
        // next.
        EXPECT_TRUE(CapsUntouched()) << modeId;
        EXPECT_EQ(info.hpalDefault, markerPalette);
        EXPECT_EQ(info.flGraphicsCaps, markerWord);
    }
    EXPECT_EQ(CallCount(Callback::EngCreatePalette), 0u);
    // The refusal keeps nothing from happening later.
    ModeRecord record = display.Modes().front();
    EXPECT_NE(Enable(record, &info), nullptr);
}

TEST_F(DeviceEnable, CachesThatCannotBeMadeRefuseTheEnableUntilTheyCan) {
    // What is live without engine and caches.
    display.DrvDisablePDEV(nullptr);
    // Taken after the disable, so the engine that SetUp made is not counted. The last check of the
    // test has to come back to this number.
    const size_t baseline = kdxplatform::LiveAllocations();
    // With the engine made by the mode list, the next allocations are the
    // colour caches'. Whichever of them fails, the enable fails before any
    // record is written, and the next one tries again. A failed enable
    // releases the engine too, so each try starts with the mode list.
    for (int n : {1, 2, 3}) {
        ASSERT_TRUE(display.QueryModes()) << display.Error();
        // Armed only after QueryModes, because otherwise the count would run down on the engine's
        // own allocations instead of those of the caches.
        kdxplatform::FailNthAllocation(n);
        ModeRecord record = display.Modes().front();
        EXPECT_EQ(Enable(record, &info), nullptr) << "allocation " << n;
        EXPECT_TRUE(CapsUntouched()) << "allocation " << n;
        EXPECT_EQ(info.hpalDefault, markerPalette);
        kdxplatform::ClearFailures();
    }
    // QueryModes is not called again here. The last failed try released the engine, so this enable
    // has to succeed without one being prepared for it.
    ModeRecord record = display.Modes().front();
    ASSERT_NE(Enable(record, &info), nullptr) << display.Error();
    EXPECT_EQ(caps.ulNumColors, 65536u);
    display.DisablePDEV();
    EXPECT_EQ(kdxplatform::LiveAllocations(), baseline) << "caches made on a failed try are released";
}

TEST_F(DeviceEnable, EveryEnableReturnsTheOneEngine) {
    ModeRecord record = LcdModeRecord();
    const DHPDEV first = Enable(record, &info);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Enable(record, &info), first);
    // Without a DEVINFO no mode is applied, yet the same device handle comes back.
    EXPECT_EQ(Enable(record, nullptr), first);
}

TEST_F(DeviceEnable, MasksAreTheScreensRgb565Masks) {
    ASSERT_NE(display.EnablePDEV(), nullptr);
    ULONG* masks = display.DrvGetMasks();
    ASSERT_NE(masks, nullptr);
    EXPECT_EQ(masks[0], 0xF800u);
    EXPECT_EQ(masks[1], 0x07E0u);
    EXPECT_EQ(masks[2], 0x001Fu);
    // The argument is not used.
    EXPECT_EQ(display.Entries().DrvGetMasks(nullptr), masks);
}

TEST_F(DeviceEnable, ScreenSurfaceIsTheMappedFrameBuffer) {
    ASSERT_NE(display.EnablePDEV(), nullptr) << display.Error();
    const HSURF handle = display.EnableSurface();
    ASSERT_NE(handle, nullptr) << display.Error();
    EXPECT_EQ(CallCount(Callback::EngCreateDeviceSurface), 1u);
    EXPECT_EQ(LastArgument(Callback::EngCreateDeviceSurface, 1), 320u);
    EXPECT_EQ(LastArgument(Callback::EngCreateDeviceSurface, 2), 240u);
    EXPECT_EQ(LastArgument(Callback::EngCreateDeviceSurface, 3), BMF_16BPP);

    SURFOBJ* screen = display.Screen();
    ASSERT_NE(screen, nullptr);
    ASSERT_NE(screen->dhsurf, nullptr);
    // The handle in the SURFOBJ is the driver's own surface as passed to the callback, and that is
    // what DriverSurfacePixels needs, not the HSURF returned above.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(screen->dhsurf), LastArgument(Callback::EngCreateDeviceSurface, 0));
    const PixelView pixels = DriverSurfacePixels(screen->dhsurf);
    EXPECT_EQ(pixels.width, 320);
    EXPECT_EQ(pixels.height, 240);
    // 320 pixels of two bytes make 640, already a whole number of words, so no padding is added.
    EXPECT_EQ(pixels.delta, 640);
    EXPECT_EQ(pixels.bitsPerPixel, 16);
    // What the driver writes to its screen surface is what the panel shows.
    for (auto [x, y] : {std::pair{0, 0}, std::pair{319, 0}, std::pair{123, 45}, std::pair{319, 239}}) {
        // The value depends on the position, so the four points get different values, from 0x1234
        // at the origin to 0x1462 at (319, 239), and a write that lands on the wrong one is
        // noticed.
        pixels.Set(x, y, 0x1234u + static_cast<uint32_t>(x + y));
        EXPECT_EQ(display.ScreenPixel(x, y), 0x1234u + static_cast<uint32_t>(x + y)) << x << ", " << y;
    }
}

TEST_F(DeviceEnable, DisableSurfaceReleasesTheScreenHandle) {
    ASSERT_NE(display.EnablePDEV(), nullptr) << display.Error();
    const HSURF handle = display.EnableSurface();
    ASSERT_NE(handle, nullptr) << display.Error();
    ASSERT_EQ(LiveDeviceSurfaceCount(), 1u);
    display.DisableSurface();
    EXPECT_EQ(CallCount(Callback::EngDeleteSurface), 1u);
    // The driver has to give back the HSURF it got from the engine, not its own surface handle.
    EXPECT_EQ(LastArgument(Callback::EngDeleteSurface, 0), reinterpret_cast<uintptr_t>(handle));
    EXPECT_EQ(LiveDeviceSurfaceCount(), 0u);
    // A later enable announces the screen again.
    EXPECT_NE(display.EnableSurface(), nullptr);
}

TEST_F(DeviceEnable, RefusedScreenHandleIsReportedAsNone) {
    ASSERT_NE(display.EnablePDEV(), nullptr) << display.Error();
    FailCallback(Callback::EngCreateDeviceSurface, 1);
    // Calls the entry point directly, so the null that is checked is the driver's own return
    // value.
    EXPECT_EQ(display.DrvEnableSurface(display.Device()), nullptr);
}

}  // namespace
