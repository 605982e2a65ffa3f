// DrvCreateDeviceBitmap and DrvDeleteDeviceBitmap: the surface behind each
// platform format, the handle's round trip, and every request that cannot
// be met failing cleanly, with nothing left allocated.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "host/host.h"
#include "platform_control.h"

namespace {

using namespace kdxhost;
using kdxplatform::LiveAllocations;

// Asks the driver for device bitmaps and compares what it reports to the engine callbacks with
// what the size and format code call for. The tests go through Create for the raw handle; those
// that look at pixels take the driver's own surface from the recorded arguments of the last
// EngCreateDeviceBitmap call, so it has to be fetched after a successful Create and before
// ResetCallLog. Deleted and refused bitmaps are both judged by the live allocation count returning
// to the baseline taken in SetUp.
constexpr uintptr_t failed = 0xFFFFFFFFu;

class DeviceBitmaps : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(display.Open()) << display.Error();
        ResetCallLog();
        // Counted after Open, so what the screen and the engine hold is part of the baseline and
        // only what a test itself leaves behind shows as a difference.
        baseline = LiveAllocations();
    }
    void TearDown() override { EXPECT_EQ(kdxplatform::MisuseCount(), 0u) << kdxplatform::MisuseLog(); }

    // The handle is returned as an integer because failure is the 32-bit all-ones value widened
    // with zeros, which on a 64-bit build is not the same as a pointer of -1.
    uintptr_t Create(LONG width, LONG height, ULONG code) {
        return reinterpret_cast<uintptr_t>(display.DrvCreateDeviceBitmap(SIZEL{width, height}, code));
    }
    // The driver surface the subsystem was given for the last announced
    // bitmap.
    DHSURF LastAnnouncedSurface() const {
        return reinterpret_cast<DHSURF>(LastArgument(Callback::EngCreateDeviceBitmap, 0));
    }

    Display display;
    size_t baseline = 0;
};

TEST_F(DeviceBitmaps, SixteenBitStrideIsTwiceTheWidthInWholeWords) {
    for (LONG width : {1, 2, 3, 4, 5, 160, 161, 320}) {
        const uintptr_t handle = Create(width, 3, BMF_16BPP);
        ASSERT_NE(handle, failed) << width;
        ASSERT_NE(handle, 0u);
        const PixelView pixels = DriverSurfacePixels(LastAnnouncedSurface());
        // Rows are rounded up to four bytes: 5 pixels take 10 bytes and get (10 + 3) / 4 * 4 = 12,
        // and 161 pixels take 322 and get 324.
        EXPECT_EQ(pixels.delta, (2 * width + 3) / 4 * 4) << width << " pixels";
        EXPECT_EQ(pixels.bitsPerPixel, 16);
        EXPECT_EQ(pixels.width, width);
        EXPECT_EQ(pixels.height, 3);
        display.DrvDeleteDeviceBitmap(LastAnnouncedSurface());
    }
    EXPECT_EQ(LiveAllocations(), baseline);
}

TEST_F(DeviceBitmaps, EveryDrawableCodeGetsItsFormat) {
    // The strides follow from five pixels rounded up to whole 4-byte words: 24 bpp needs 15 bytes
    // and gets 16, while 2 bpp needs 10 bits, so 2 bytes, and gets 4.
    const struct {
        ULONG code;
        int32_t bitsPerPixel;
        intptr_t stride;  // of a 5-pixel row
    } cases[] = {
        {BMF_1BPP, 1, 4},   {BMF_4BPP, 4, 4},   {BMF_8BPP, 8, 8},   {BMF_16BPP, 16, 12},
        {BMF_24BPP, 24, 16}, {BMF_32BPP, 32, 20}, {BMF_2BPP, 2, 4},
    };
    for (const auto& c : cases) {
        const uintptr_t handle = Create(5, 2, c.code);
        ASSERT_NE(handle, failed) << "code " << c.code;
        EXPECT_EQ(CallCount(Callback::EngCreateDeviceBitmap), 1u);
        EXPECT_EQ(LastArgument(Callback::EngCreateDeviceBitmap, 1), 5u);
        EXPECT_EQ(LastArgument(Callback::EngCreateDeviceBitmap, 2), 2u);
        EXPECT_EQ(LastArgument(Callback::EngCreateDeviceBitmap, 3), c.code);
        // Kept in a local because the log it is read from is reset before the delete below.
        const DHSURF surface = LastAnnouncedSurface();
        const PixelView pixels = DriverSurfacePixels(surface);
        EXPECT_EQ(pixels.bitsPerPixel, c.bitsPerPixel) << "code " << c.code;
        EXPECT_EQ(pixels.delta, c.stride) << "code " << c.code;
        // Every byte of the bitmap is the driver's to write (the sanitizer
        // build checks the block's size).
        std::memset(pixels.scan0, 0x3C, static_cast<size_t>(pixels.delta) * 2);

        // Deleting hands the same handle back and frees the surface.
        ResetCallLog();
        display.DrvDeleteDeviceBitmap(surface);
        EXPECT_EQ(CallCount(Callback::EngDeleteSurface), 1u);
        EXPECT_EQ(LastArgument(Callback::EngDeleteSurface, 0), handle);
        EXPECT_EQ(LiveAllocations(), baseline) << "code " << c.code;
        ResetCallLog();
    }
    EXPECT_EQ(LiveDeviceSurfaceCount(), 1u) << "only the screen is left";
}

TEST_F(DeviceBitmaps, HostBitmapObjectsRoundTrip) {
    auto bitmap = display.CreateDeviceBitmap(8, 8, BMF_32BPP);
    ASSERT_NE(bitmap, nullptr) << display.Error();
    bitmap->Set(7, 7, 0x00C0FFEEu);
    EXPECT_EQ(bitmap->Get(7, 7), 0x00C0FFEEu);
    bitmap.reset();
    EXPECT_EQ(LiveAllocations(), baseline);
}

TEST_F(DeviceBitmaps, UndrawableOrUnknownCodesAreRefused) {
    // The two largest codes are negative when read as signed numbers, so a signed check against an
    // upper limit alone would let them through.
    for (ULONG code : {0u, BMF_4RLE, BMF_8RLE, 10u, 11u, 0x80000000u, 0xFFFFFFFFu}) {
        EXPECT_EQ(Create(4, 4, code), failed) << "code " << code;
    }
    EXPECT_EQ(CallCount(Callback::EngCreateDeviceBitmap), 0u);
    EXPECT_EQ(LiveAllocations(), baseline);
}

TEST_F(DeviceBitmaps, SizesThatCannotBeAllocatedAreRefused) {
    // Some cases sit right at a limit. At 16 bpp, INT32_MAX pixels take 4294967294 bytes, which
    // still fits 32 bits, but rounding up to a whole word gives 2^32, which wraps to 0. A 0x8000
    // by 0x4000 bitmap at 32 bpp needs 2^17 * 2^14 = 2^31 bytes, one more than a signed 32-bit
    // size can hold.
    const struct {
        const char* what;
        LONG width, height;
        ULONG code;
    } cases[] = {
        {"negative width", -1, 4, BMF_16BPP},
        {"negative height", 4, -1, BMF_16BPP},
        {"most negative width", INT32_MIN, 1, BMF_8BPP},
        {"stride overflows 32 bits", INT32_MAX, 1, BMF_32BPP},
        {"stride overflows at 16 bpp", INT32_MAX, 1, BMF_16BPP},
        {"stride times height overflows 32 bits", 0x10000, 0x10000, BMF_32BPP},
        {"stride times height overflows 31 bits", 0x8000, 0x4000, BMF_32BPP},
        {"stride times height overflows 64 bits", INT32_MAX, INT32_MAX, BMF_24BPP},
        {"rows of 1 bpp overflow", INT32_MAX, INT32_MAX, BMF_1BPP},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Create(c.width, c.height, c.code), failed) << c.what;
        EXPECT_EQ(LiveAllocations(), baseline) << c.what;
    }
    EXPECT_EQ(CallCount(Callback::EngCreateDeviceBitmap), 0u);
}

TEST_F(DeviceBitmaps, RefusedHandleLeavesNoSurface) {
    FailCallback(Callback::EngCreateDeviceBitmap, 1);
    EXPECT_EQ(Create(16, 16, BMF_16BPP), failed);
    // One call shows that the request got as far as the callback, so the surface already existed
    // and had to be taken down again.
    EXPECT_EQ(CallCount(Callback::EngCreateDeviceBitmap), 1u);
    EXPECT_EQ(LiveAllocations(), baseline) << "the surface of a refused bitmap is destroyed";
}

TEST_F(DeviceBitmaps, AllocationFailuresLeaveNothing) {
    // Fails each of the first two allocations of a create in turn. The callback count of zero
    // below shows that both come before the bitmap is announced.
    for (int n : {1, 2}) {
        kdxplatform::FailNthAllocation(n);
        EXPECT_EQ(Create(16, 16, BMF_16BPP), failed) << "allocation " << n;
        EXPECT_EQ(LiveAllocations(), baseline) << "allocation " << n;
    }
    EXPECT_EQ(CallCount(Callback::EngCreateDeviceBitmap), 0u);
    kdxplatform::ClearFailures();
    EXPECT_NE(Create(16, 16, BMF_16BPP), failed);
}

}  // namespace
