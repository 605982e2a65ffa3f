// Every engine callback counts its calls, records its last arguments and
// fails on the call a test names, once, without side effects.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "host/bitmap.h"
#include "host/brush.h"
#include "host/callback_log.h"
#include "host/clip_region.h"
#include "host/engine_callbacks.h"
#include "host/palette.h"
#include "host/path.h"
#include "host/subsystem.h"
#include "host/translation.h"

using namespace kdxhost;

namespace {

// Calls engine callbacks through the function table and checks what happens when one is told to
// fail. The fixture holds the objects the callbacks work on, and Call() turns a Callback value
// into a real call and a yes or no answer, which lets one parameterised test cover them all. The
// plain tests then look at the recorded arguments and at the state left by a failed call. Failure
// plans, call counts and the subsystem are shared between tests, so each test resets what it
// relies on before making calls.
const ENGCALLBACKS callbacks = EngineCallbacks();

// Realise hook for the fixture: it succeeds only if the brush memory could be allocated. The other
// parameters are there to match the hook's signature.
BOOL RealizeIntoEightBytes(BRUSHOBJ* brush, SURFOBJ*, SURFOBJ*, SURFOBJ*, XLATEOBJ*, ULONG) {
    return callbacks.BRUSHOBJ_pvAllocRbrush(brush, 8) != nullptr;
}

// One object of every kind, and for each callback a call that succeeds when
// nothing fails; each call reports whether it had its effect.
class CallbackFailure : public testing::TestWithParam<Callback> {
protected:
    void SetUp() override {
        ResetSubsystem();
        ResetCallLog();
        ClearCallbackFailures();
        // Installed after the resets so that none of them can undo it.
        Subsystem().realizeBrush = RealizeIntoEightBytes;
        path.MoveTo(0, 0).LineTo(16, 32);
    }
    void TearDown() override {
        // A planned failure that never fired would otherwise be left for a later test to run into.
        ClearCallbackFailures();
        ResetSubsystem();
    }

    // Judges a call by its effect where the return value cannot tell success from failure or does
    // not exist. Each case first puts its object into a known state, because the test calls this
    // three times on the same fixture.
    bool Call(Callback callback) {
        switch (callback) {
            case Callback::BRUSHOBJ_pvAllocRbrush: return callbacks.BRUSHOBJ_pvAllocRbrush(solid.Record(), 16);
            case Callback::BRUSHOBJ_pvGetRbrush:
                // Drops any earlier realisation, so the call has to go through the realise hook
                // again.
                patterned.Unrealize();
                return callbacks.BRUSHOBJ_pvGetRbrush(patterned.Record()) != nullptr;
            case Callback::CLIPOBJ_cEnumStart:
                return callbacks.CLIPOBJ_cEnumStart(clip.Record(), TRUE, CT_RECTANGLES, CD_ANY, 0) == 2;
            case Callback::CLIPOBJ_bEnum: {
                // Rewinds first, since an earlier call has already consumed the rectangles. The
                // return value only says whether more rectangles remain, so FALSE can mean a
                // finished enumeration as well as a failure; the count in the zeroed buffer tells
                // them apart.
                clip.Restart();
                ENUMRECTS buffer{};
                callbacks.CLIPOBJ_bEnum(clip.Record(), sizeof buffer, reinterpret_cast<ULONG*>(&buffer));
                return buffer.c == 2;
            }
            case Callback::PALOBJ_cGetColors: {
                ULONG colours[3];
                return callbacks.PALOBJ_cGetColors(palette.Record(), 0, 3, colours) == 3;
            }
            case Callback::PATHOBJ_vEnumStart: {
                PATHDATA data{};
                // Runs the enumeration to its end, so that the Enumerate after the callback can
                // deliver the two points again only if the callback really rewound the path.
                while (path.Enumerate(&data)) {
                }
                callbacks.PATHOBJ_vEnumStart(path.Record());
                path.Enumerate(&data);
                return data.count == 2;
            }
            case Callback::PATHOBJ_bEnum: {
                path.StartEnumeration();
                PATHDATA data{};
                callbacks.PATHOBJ_bEnum(path.Record(), &data);
                return data.count == 2;
            }
            case Callback::PATHOBJ_vGetBounds: {
                // The callback returns nothing, so the zeroed rectangle is the evidence: yBottom
                // becomes 32, from the LineTo in SetUp, only if the bounds were written.
                RECTFX bounds{};
                callbacks.PATHOBJ_vGetBounds(path.Record(), &bounds);
                return bounds.yBottom == 32;
            }
            case Callback::XLATEOBJ_cGetPalette:
                // A count of 0 with no buffer asks only for the number of source entries, here the
                // two given to xlate.
                return callbacks.XLATEOBJ_cGetPalette(xlate.Record(), XO_SRCPALETTE, 0, nullptr) == 2;
            case Callback::EngCreateDeviceSurface:
                return callbacks.EngCreateDeviceSurface(nullptr, SIZEL{1, 1}, BMF_16BPP) != nullptr;
            case Callback::EngDeleteSurface: {
                // Created directly instead of through the table, so the deletion is the only table
                // call in this case.
                const HSURF handle = detail::CreateDeviceSurface(nullptr, SIZEL{1, 1}, BMF_16BPP, STYPE_DEVICE);
                const bool deleted = callbacks.EngDeleteSurface(handle);
                // After a planned failure the surface still exists, so it is removed directly to
                // keep it from outliving the call.
                if (!deleted) detail::DeleteDeviceSurface(handle);
                return deleted && !FindDeviceSurface(handle);
            }
            case Callback::EngCreateDeviceBitmap:
                return callbacks.EngCreateDeviceBitmap(nullptr, SIZEL{1, 1}, BMF_16BPP) != nullptr;
            case Callback::EngCreatePalette:
                return callbacks.EngCreatePalette(PAL_MODE_BITFIELDS, 0, nullptr, 0xF800, 0x07E0, 0x001F) != nullptr;
        }
        // Reached for a value without a case above, which makes the first expectation of the test
        // fail.
        return false;
    }

    // Members are initialised in declaration order, so pattern must stay above patterned, which is
    // built from it. The sizes of clip, palette and xlate are the counts that Call() compares
    // with: 2, 3 and 2.
    Bitmap pattern{8, 8, BMF_16BPP};
    Brush solid{0x1234};
    Brush patterned{pattern};
    ClipRegion clip{std::vector<RECTL>{{0, 0, 1, 1}, {1, 1, 2, 2}}};
    Palette palette{{1, 2, 3}};
    Path path;
    Translation xlate{PAL_INDEXED, {7, 8}, PAL_RGB, {}};
};

TEST_P(CallbackFailure, NthCallFailsOnce) {
    const Callback callback = GetParam();
    // Failing the second call shows both sides: the first call proves the plan does not fire
    // early, the third that it is used up. The count of 3 shows that the failed call is logged
    // too.
    FailCallback(callback, 2);
    EXPECT_TRUE(Call(callback)) << "first call";
    EXPECT_FALSE(Call(callback)) << "second call";
    EXPECT_TRUE(Call(callback)) << "third call";
    EXPECT_EQ(CallCount(callback), 3u);
    EXPECT_EQ(UnknownRecordCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    EveryCallback, CallbackFailure,
    testing::Values(Callback::BRUSHOBJ_pvAllocRbrush, Callback::BRUSHOBJ_pvGetRbrush, Callback::CLIPOBJ_cEnumStart,
                    Callback::CLIPOBJ_bEnum, Callback::PALOBJ_cGetColors, Callback::PATHOBJ_vEnumStart,
                    Callback::PATHOBJ_bEnum, Callback::PATHOBJ_vGetBounds, Callback::XLATEOBJ_cGetPalette,
                    Callback::EngCreateDeviceSurface, Callback::EngDeleteSurface, Callback::EngCreateDeviceBitmap,
                    Callback::EngCreatePalette),
    [](const testing::TestParamInfo<Callback>& info) { return std::string(CallbackName(info.param)); });

TEST(CallLog, RecordsTheLastArguments) {
    ResetCallLog();
    ClipRegion clip(RECTL{0, 0, 4, 4});
    callbacks.CLIPOBJ_cEnumStart(clip.Record(), TRUE, CT_RECTANGLES, CD_LEFTDOWN, 0);
    // Differs from the call before in direction and limit, so the checks below can tell the last
    // call's arguments from the first's.
    callbacks.CLIPOBJ_cEnumStart(clip.Record(), TRUE, CT_RECTANGLES, CD_RIGHTUP, 9);
    EXPECT_EQ(CallCount(Callback::CLIPOBJ_cEnumStart), 2u);
    EXPECT_EQ(LastArgument(Callback::CLIPOBJ_cEnumStart, 0), reinterpret_cast<uintptr_t>(clip.Record()));
    EXPECT_EQ(LastArgument(Callback::CLIPOBJ_cEnumStart, 1), 1u);
    EXPECT_EQ(LastArgument(Callback::CLIPOBJ_cEnumStart, 3), CD_RIGHTUP);
    EXPECT_EQ(LastArgument(Callback::CLIPOBJ_cEnumStart, 4), 9u);

    int surface = 0;
    // The log stores the SIZEL as two arguments, width then height, which puts the format at index
    // 3 although it is the third parameter. The address of surface serves only as a recognisable
    // handle value.
    const HBITMAP bitmap = callbacks.EngCreateDeviceBitmap(reinterpret_cast<DHSURF>(&surface), SIZEL{17, 5}, BMF_8BPP);
    EXPECT_EQ(LastArgument(Callback::EngCreateDeviceBitmap, 0), reinterpret_cast<uintptr_t>(&surface));
    EXPECT_EQ(LastArgument(Callback::EngCreateDeviceBitmap, 1), 17u);
    EXPECT_EQ(LastArgument(Callback::EngCreateDeviceBitmap, 2), 5u);
    EXPECT_EQ(LastArgument(Callback::EngCreateDeviceBitmap, 3), BMF_8BPP);
    callbacks.EngDeleteSurface(reinterpret_cast<HSURF>(bitmap));

    ResetCallLog();
    EXPECT_EQ(CallCount(Callback::CLIPOBJ_cEnumStart), 0u);
    EXPECT_EQ(LastArgument(Callback::EngCreateDeviceBitmap, 1), 0u);
}

TEST(CallLog, FailedCallsHaveNoEffect) {
    ResetSubsystem();
    ClipRegion clip(std::vector<RECTL>{{0, 0, 1, 1}, {1, 0, 2, 1}});
    FailCallback(Callback::CLIPOBJ_bEnum, 1);
    ENUMRECTS buffer{};
    // A marker that no successful call here would leave, so a failed call that wrote to the buffer
    // would show.
    buffer.c = 99;
    EXPECT_EQ(callbacks.CLIPOBJ_bEnum(clip.Record(), sizeof buffer, reinterpret_cast<ULONG*>(&buffer)), FALSE);
    EXPECT_EQ(buffer.c, 99u);
    callbacks.CLIPOBJ_bEnum(clip.Record(), sizeof buffer, reinterpret_cast<ULONG*>(&buffer));
    EXPECT_EQ(buffer.c, 2u);  // the failed call consumed nothing

    FailCallback(Callback::EngCreateDeviceSurface, 1);
    EXPECT_EQ(callbacks.EngCreateDeviceSurface(nullptr, SIZEL{1, 1}, BMF_16BPP), nullptr);
    // Zero is the right baseline only because ResetSubsystem ran at the start of the test.
    EXPECT_EQ(LiveDeviceSurfaceCount(), 0u);
}

}  // namespace
