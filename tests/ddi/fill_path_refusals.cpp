// Fills DrvFillPath refuses before touching anything: destinations without a
// drawable depth (run-length and unknown formats), a bitmap without a
// device, missing records. Each returns FALSE, reads neither path nor brush,
// changes no byte and leaves nothing allocated.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "host/host.h"
#include "platform_control.h"
#include "tests/ddi/fill_test_support.h"

using namespace filltest;
using namespace kdxhost;

namespace {

// Each row of the table breaks one precondition and keeps the others valid, so a FALSE result
// points to that one check.
TEST(FillRefusals, UndrawableFillsReturnFalseAndTouchNothing) {
    Display display;
    ASSERT_TRUE(display.Open()) << display.Error();
    // Taken after Open, so what the display itself allocated does not count as a leak in the cases
    // below.
    const size_t baseline = kdxplatform::LiveAllocations();
    // A brush made from a bitmap has to be realized before it can paint, which a solid colour does
    // not; the realization counters below would therefore notice a brush used too early.
    Bitmap pattern(8, 8, BMF_16BPP);

    const struct {
        const char* name;
        ULONG format;
        bool withDevice;
        bool withPath;
        bool withBrush;
    } cases[] = {
        {"4-bit run-length destination", 7, true, true, true},
        {"8-bit run-length destination", 8, true, true, true},
        {"unknown destination format", 0, true, true, true},
        {"format code above the table", 12, true, true, true},
        {"bitmap without a device", BMF_16BPP, false, true, true},
        {"no path", BMF_16BPP, true, false, true},
        {"no brush", BMF_16BPP, true, true, false},
    };
    for (const auto& c : cases) {
        Bitmap target(16, 16, c.format);
        if (!c.withDevice) target.SetDevice(nullptr);
        // memset must not get a null pointer, so a target without pixel memory skips the pattern
        // and its snapshot is empty.
        if (target.Bytes()) std::memset(target.Bytes(), 0x5A, target.ByteCount());
        const std::vector<uint8_t> before(target.Bytes(), target.Bytes() + target.ByteCount());
        Path path;
        // The figure spans 0 to 256 in 28.4 units, pixels 0 to 15 both ways, so a fill that went
        // ahead would reach the whole target.
        AddFigures(path, {PixelRect(0, 0, 16, 16)});
        Brush brush(pattern);
        // Cleared for each case, so the counts below belong to this one call.
        ResetCallLog();
        EXPECT_EQ(display.DrvFillPath(&target, c.withPath ? &path : nullptr, nullptr, c.withBrush ? &brush : nullptr,
                                      nullptr, copyPen, 0),
                  FALSE)
            << c.name;
        EXPECT_EQ(CallCount(Callback::PATHOBJ_vEnumStart), 0u) << c.name;
        EXPECT_EQ(CallCount(Callback::BRUSHOBJ_pvGetRbrush), 0u) << c.name;
        EXPECT_EQ(brush.RealizeCalls(), 0) << c.name;
        EXPECT_EQ(std::vector<uint8_t>(target.Bytes(), target.Bytes() + target.ByteCount()), before) << c.name;
        EXPECT_TRUE(target.GuardsIntact()) << c.name;
        EXPECT_EQ(kdxplatform::LiveAllocations(), baseline) << c.name;
    }
    // With every pointer null, the missing destination must be noticed before anything is read
    // through it.
    EXPECT_EQ(display.DrvFillPath(nullptr, nullptr, nullptr, nullptr, nullptr, copyPen, 0), FALSE);
    EXPECT_EQ(kdxplatform::MisuseCount(), 0u) << kdxplatform::MisuseLog();
}

}  // namespace
