// The default blit installs the generic blit, offers the record to the
// selection steps, draws with what was chosen, and puts back the record's
// own function unless that was the default blit itself. The records here are
// of a depth that no specialised loop serves, so the generic blit draws them.
#include <gtest/gtest.h>

#include "generic_blit_reference.h"
#include "raster/generic_blit.h"

using namespace blit_test;

namespace {

int otherCalls = 0;
HRESULT OtherBlit(DisplayEngine*, BltParams*) {
    ++otherCalls;
    return S_OK;
}

struct FourBitFill {
    FourBitFill() : dest(Format4Bpp, 9, 2), rect{1, 0, 8, 2}, record(MakeRecord(dest.get(), &rect, 0xF0F0)) {
        record.fillColor = 0xC;
    }
    bool Filled() const {
        for (int32_t y = 0; y < 2; ++y) {
            for (int32_t x = 1; x < 8; ++x) {
                if (dest.Get(x, y) != 0xC) return false;
            }
        }
        return true;
    }
    TestSurface dest;
    RECTL rect;
    BltParams record;
};

TEST(DefaultBlit, InstalledItselfItLeavesTheChosenFunctionInTheRecord) {
    FourBitFill test;
    test.record.blitFunction = DefaultBlit;
    EXPECT_EQ(test.record.blitFunction(nullptr, &test.record), S_OK);
    EXPECT_TRUE(test.Filled());
    EXPECT_EQ(test.record.blitFunction, &GenericBlit);
}

TEST(DefaultBlit, PutsBackAnyOtherFunctionOfTheRecord) {
    for (BlitFunction own : {static_cast<BlitFunction>(OtherBlit), static_cast<BlitFunction>(nullptr)}) {
        FourBitFill test;
        test.record.blitFunction = own;
        otherCalls = 0;
        EXPECT_EQ(DefaultBlit(nullptr, &test.record), S_OK);
        EXPECT_TRUE(test.Filled());
        EXPECT_EQ(otherCalls, 0);  // the record's own function is not what draws
        EXPECT_EQ(test.record.blitFunction, own);
    }
}

TEST(DefaultBlit, ReturnsTheStatusOfTheBlitItCalled) {
    FourBitFill test;
    test.record.rop4 = 0xAAF0;  // two halves, no mask
    test.record.blitFunction = OtherBlit;
    EXPECT_EQ(DefaultBlit(nullptr, &test.record), E_INVALIDARG);
    EXPECT_EQ(test.record.blitFunction, &OtherBlit);
    test.record.blitFunction = DefaultBlit;
    EXPECT_EQ(DefaultBlit(nullptr, &test.record), E_INVALIDARG);
    EXPECT_EQ(test.record.blitFunction, &GenericBlit);
}

}  // namespace
