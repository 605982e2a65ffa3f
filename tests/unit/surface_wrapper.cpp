// SurfaceWrapper on hand-made surface records: which EngineSurface stands for
// a record, how a subsystem bitmap is wrapped, and that nothing is freed.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "ddi/surface_wrapper.h"

namespace {

// A subsystem bitmap record over caller-owned memory.
SURFOBJ BitmapRecord(void* scan0, LONG width, LONG height, LONG delta, ULONG code) {
    SURFOBJ record{};
    record.sizlBitmap = SIZEL{width, height};
    record.pvBits = scan0;
    record.pvScan0 = scan0;
    record.lDelta = delta;
    record.iBitmapFormat = code;
    return record;
}

TEST(SurfaceWrapper, NullRecordHasNoSurface) {
    SurfaceWrapper wrapper(nullptr, nullptr, nullptr);
    EXPECT_EQ(wrapper.surface, nullptr);
    EXPECT_EQ(wrapper.embedded.bits, nullptr);
    EXPECT_EQ(wrapper.embedded.ownsBits, 0u);
}

TEST(SurfaceWrapper, DriverSurfaceIsUsedDirectly) {
    uint8_t pixels[64] = {};
    EngineSurface own(4, 4, pixels, 16, Format32Bpp);
    SURFOBJ record{};
    record.dhsurf = reinterpret_cast<DHSURF>(&own);
    // A record with a driver surface may still carry bitmap fields; they are
    // not wrapped.
    record.pvScan0 = pixels + 8;
    record.iBitmapFormat = BMF_8BPP;
    SurfaceWrapper wrapper(&record, nullptr, nullptr);
    EXPECT_EQ(wrapper.surface, &own);
    EXPECT_EQ(wrapper.embedded.bits, nullptr);
}

TEST(SurfaceWrapper, SubsystemBitmapIsWrappedAsItIs) {
    // A bottom-up 8-bpp bitmap: row 0 is the last block of memory.
    std::vector<uint8_t> memory(12 * 5);
    SURFOBJ record = BitmapRecord(memory.data() + 12 * 4, 10, 5, -12, BMF_8BPP);
    SurfaceWrapper wrapper(&record, nullptr, nullptr);
    ASSERT_EQ(wrapper.surface, &wrapper.embedded);
    const EngineSurface& s = *wrapper.surface;
    EXPECT_EQ(s.bits, memory.data() + 48);
    EXPECT_EQ(s.stride, -12);
    EXPECT_EQ(s.width, 10);
    EXPECT_EQ(s.height, 5);
    EXPECT_EQ(s.format, Format8Bpp);
    EXPECT_EQ(s.ownsBits, 0u);
    EXPECT_EQ(s.needsSync, 0u);
    EXPECT_EQ(s.PixelAddress(3, 1), memory.data() + 36 + 3);
}

TEST(SurfaceWrapper, PlatformCodesBecomeFormats) {
    const struct {
        ULONG code;
        PixelFormat format;
    } cases[] = {
        {0, FormatNone},         {BMF_1BPP, Format1Bpp},       {BMF_4BPP, Format4Bpp},
        {BMF_8BPP, Format8Bpp},  {BMF_16BPP, Format16Bpp},     {BMF_24BPP, Format24Bpp},
        {BMF_32BPP, Format32Bpp}, {BMF_4RLE, FormatRunLength}, {BMF_8RLE, FormatRunLength},
        {BMF_2BPP, Format2Bpp},
        // Codes the table does not cover are no format at all, not a read
        // past the table.
        {10, FormatNone},        {0xFFFFFFFF, FormatNone},
    };
    uint8_t pixels[16] = {};
    for (const auto& c : cases) {
        SURFOBJ record = BitmapRecord(pixels, 1, 1, 4, c.code);
        SurfaceWrapper wrapper(&record, nullptr, nullptr);
        EXPECT_EQ(wrapper.surface->format, c.format) << "platform code " << c.code;
    }
}

TEST(SurfaceWrapper, SameRecordAsOtherSharesOneSurface) {
    uint8_t pixels[64] = {};
    SURFOBJ bitmap = BitmapRecord(pixels, 4, 4, 16, BMF_32BPP);
    SurfaceWrapper dest(&bitmap, nullptr, nullptr);
    SurfaceWrapper source(&bitmap, &bitmap, &dest);
    EXPECT_EQ(source.surface, dest.surface);
    EXPECT_EQ(source.surface, &dest.embedded);

    EngineSurface own(4, 4, pixels, 16, Format32Bpp);
    SURFOBJ device{};
    device.dhsurf = reinterpret_cast<DHSURF>(&own);
    SurfaceWrapper deviceDest(&device, nullptr, nullptr);
    SurfaceWrapper deviceSource(&device, &device, &deviceDest);
    EXPECT_EQ(deviceSource.surface, &own);
}

TEST(SurfaceWrapper, DistinctRecordsOverTheSameMemoryAreDistinctSurfaces) {
    uint8_t pixels[64] = {};
    SURFOBJ first = BitmapRecord(pixels, 4, 4, 16, BMF_32BPP);
    SURFOBJ second = first;
    SurfaceWrapper dest(&first, nullptr, nullptr);
    SurfaceWrapper source(&second, &first, &dest);
    EXPECT_NE(source.surface, dest.surface);
    EXPECT_EQ(source.surface, &source.embedded);
}

TEST(SurfaceWrapper, DestroyingAWrapperFreesNothing) {
    // Heap memory the wrapper must leave alone: freeing it would be caught by
    // the sanitizer build, and the bytes must read back unchanged.
    auto* memory = new uint8_t[32];
    for (int i = 0; i < 32; ++i) memory[i] = static_cast<uint8_t>(i);
    {
        SURFOBJ record = BitmapRecord(memory, 8, 1, 32, BMF_32BPP);
        SurfaceWrapper wrapper(&record, nullptr, nullptr);
        EXPECT_EQ(wrapper.surface->ownsBits, 0u);
    }
    for (int i = 0; i < 32; ++i) EXPECT_EQ(memory[i], i);
    delete[] memory;
}

}  // namespace
