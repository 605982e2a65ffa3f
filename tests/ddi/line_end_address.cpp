// A line's last pixel is the last address its loop forms: stepping on past
// it would form a pointer outside the surface, which is undefined even when
// nothing is read there. To make such a step observable, the surface's only
// row lies at the start of a mapping low in the address space and its
// stride is far larger than its address, so that a step of one row up from
// row 0 wraps around the address space, which the sanitizer builds report
// as a pointer overflow (and abort). Through the host, as the subsystem
// strokes a path on a bitmap whose memory it owns.
#include <gtest/gtest.h>

#include <sys/mman.h>

#include <cstdint>

#include "host/host.h"

using namespace kdxhost;

namespace {

constexpr LONG rowStride = 0x40000000;  // 1 GiB between rows: more than the row's address
constexpr size_t pageBytes = 4096;

// One page at a low address, below rowStride, or null when none is free.
void* LowPage() {
    for (uintptr_t address = 0x10000; address < 0x1000000; address += 0x10000) {
        void* page = mmap(reinterpret_cast<void*>(address), pageBytes, PROT_READ | PROT_WRITE,
                          MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
        if (page == MAP_FAILED) continue;
        if (page == reinterpret_cast<void*>(address)) return page;
        munmap(page, pageBytes);
    }
    return nullptr;
}

struct LineCase {
    const char* name;
    ULONG format;
    int32_t bytesPerPixel;
    POINTL from;  // pixel centres; the path runs upwards, off the bitmap's only row
    POINTL to;
    int32_t lit;  // the column of row 0 the line lights
};

TEST(LineEndAddress, UpwardsFromTheOnlyRowFormsNoAddressAboveIt) {
    Display display;
    ASSERT_TRUE(display.Open()) << display.Error();
    uint8_t* const page = static_cast<uint8_t*>(LowPage());
    if (!page) GTEST_SKIP() << "no page free low in the address space";

    const LineCase cases[] = {
        {"Vertical16", BMF_16BPP, 2, {5, 0}, {5, -6}, 5},
        {"Vertical8", BMF_8BPP, 1, {9, 0}, {9, -3}, 9},
        {"Vertical32", BMF_32BPP, 4, {3, 0}, {3, -9}, 3},
        {"Steep16", BMF_16BPP, 2, {7, 0}, {8, -8}, 7},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        Bitmap bitmap(16, 1, c.format);
        SURFOBJ* surface = bitmap.Surface();
        for (size_t i = 0; i < pageBytes; ++i) page[i] = 0;
        surface->pvScan0 = page;
        surface->pvBits = page;
        surface->lDelta = rowStride;
        Path path;
        path.MoveToPixel(c.from.x, c.from.y).LineToPixel(c.to.x, c.to.y);
        Brush brush(0x5A);
        ASSERT_EQ(display.DrvStrokePath(&bitmap, &path, nullptr, nullptr, &brush, nullptr, nullptr, 0x0D0D), TRUE);
        for (int32_t x = 0; x < 16; ++x)
            EXPECT_EQ(page[x * c.bytesPerPixel], x == c.lit ? 0x5A : 0) << "column " << x;
    }
    munmap(page, pageBytes);
}

}  // namespace
