// A first DrvEnablePDEV that fails leaves no device, so nothing will ever
// disable it: whatever step fails, it releases everything the enable (and the
// engine it needed) had taken, before the driver is unloaded.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "host/host.h"
#include "lcd_mode_record.h"
#include "platform_control.h"

namespace {

using namespace kdxhost;
using kdxplatform::LiveAllocations;
using kdxplatform::ReservationCount;

constexpr uint8_t marker = 0xEE;
const HPALETTE markerPalette = reinterpret_cast<HPALETTE>(static_cast<uintptr_t>(0x7777));

// The driver loaded and enabled, no engine yet. The engine takes two heap
// blocks (itself and its screen surface) and the frame-buffer reservation;
// the colour caches the next eighteen blocks.
class EnableFailures : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(display.SetUpPlatform()) << display.Error();
        ASSERT_TRUE(display.Load()) << display.Error();
        ASSERT_TRUE(display.DisplayInit(display.Options().registryKey.c_str()));
        ASSERT_TRUE(display.EnableDriver()) << display.Error();
        baseline = LiveAllocations();
        std::memset(&caps, marker, sizeof(caps));
        std::memset(&info, marker, sizeof(info));
        info.hpalDefault = markerPalette;
        ResetCallLog();
    }
    void TearDown() override {
        kdxplatform::ClearFailures();
        ClearCallbackFailures();
        EXPECT_EQ(kdxplatform::MisuseCount(), 0u) << kdxplatform::MisuseLog();
    }

    DHPDEV Enable(ModeRecord& record) {
        return display.DrvEnablePDEV(&record.devmode, reinterpret_cast<ULONG*>(&caps), &info);
    }
    bool CapsUntouched() const {
        const auto* bytes = reinterpret_cast<const uint8_t*>(&caps);
        for (size_t i = 0; i < sizeof(caps); ++i)
            if (bytes[i] != marker) return false;
        return true;
    }

    Display display;
    size_t baseline = 0;
    GDIINFO caps;
    DEVINFO info;
};

constexpr int firstCacheAllocation = 3;
constexpr int lastCacheAllocation = 20;

TEST_F(EnableFailures, EveryCacheAllocationThatFailsLeavesNothingBehind) {
    for (int n = firstCacheAllocation; n <= lastCacheAllocation; ++n) {
        kdxplatform::FailNthAllocation(n);
        ModeRecord record = LcdModeRecord();
        EXPECT_EQ(Enable(record), nullptr) << "allocation " << n;
        kdxplatform::ClearFailures();
        EXPECT_TRUE(CapsUntouched()) << "allocation " << n;
        EXPECT_EQ(info.hpalDefault, markerPalette) << "allocation " << n;
        EXPECT_EQ(LiveAllocations(), baseline) << "heap blocks left by a failed allocation " << n;
        EXPECT_EQ(ReservationCount(), 0u) << "frame buffer left mapped by a failed allocation " << n;
    }
    // The enable needs no more blocks than those: failing the next one
    // changes nothing.
    kdxplatform::FailNthAllocation(lastCacheAllocation + 1);
    ModeRecord record = LcdModeRecord();
    EXPECT_NE(Enable(record), nullptr) << display.Error();
    kdxplatform::ClearFailures();
    EXPECT_EQ(caps.ulNumColors, 65536u);
    display.DisablePDEV();
    EXPECT_EQ(LiveAllocations(), baseline);
    EXPECT_EQ(ReservationCount(), 0u);
}

// The later steps of a first enable that can fail, with the engine made by
// the mode list beforehand, as the subsystem does it.
struct LaterFailure {
    const char* name;
    std::function<void(ModeRecord&)> arrange;
};

void PrintTo(const LaterFailure& c, std::ostream* os) { *os << c.name; }

const LaterFailure laterFailures[] = {
    {"ModeRefused", [](ModeRecord& record) { record.modeId = 1; }},
    {"NoDefaultPalette", [](ModeRecord&) { FailCallback(Callback::EngCreatePalette, 1); }},
};

class FirstEnableFailure : public EnableFailures, public ::testing::WithParamInterface<LaterFailure> {};

TEST_P(FirstEnableFailure, FailsBeforeAnyRecordIsWrittenAndReleasesEverything) {
    ASSERT_TRUE(display.QueryModes()) << display.Error();
    ASSERT_EQ(ReservationCount(), 1u);
    ModeRecord record = display.Modes().front();
    GetParam().arrange(record);
    EXPECT_EQ(Enable(record), nullptr);
    ClearCallbackFailures();
    EXPECT_TRUE(CapsUntouched());
    EXPECT_EQ(info.hpalDefault, markerPalette) << "no default palette is reported";
    EXPECT_EQ(LiveAllocations(), baseline);
    EXPECT_EQ(ReservationCount(), 0u);

    // The next enable starts afresh and works.
    ModeRecord good = display.Modes().front();
    ASSERT_NE(Enable(good), nullptr) << display.Error();
    EXPECT_NE(info.hpalDefault, nullptr);
    EXPECT_NE(info.hpalDefault, markerPalette);
    EXPECT_EQ(caps.flTextCaps, 0x1000000u);
    EXPECT_EQ(ReservationCount(), 1u);
    display.DisablePDEV();
    EXPECT_EQ(LiveAllocations(), baseline);
    EXPECT_EQ(ReservationCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(EachStep, FirstEnableFailure, ::testing::ValuesIn(laterFailures),
                         [](const ::testing::TestParamInfo<LaterFailure>& info) {
                             return std::string(info.param.name);
                         });

// A refused mode on an enable made while an earlier one is in use takes
// nothing away from the device that works.
TEST_F(EnableFailures, ARefusalWhileADeviceIsInUseKeepsThatDevice) {
    ModeRecord record = LcdModeRecord();
    const DHPDEV device = Enable(record);
    ASSERT_NE(device, nullptr) << display.Error();
    const size_t enabled = LiveAllocations();
    for (const LaterFailure& failure : laterFailures) {
        ModeRecord again = LcdModeRecord();
        failure.arrange(again);
        EXPECT_EQ(Enable(again), nullptr) << failure.name;
        ClearCallbackFailures();
        EXPECT_EQ(LiveAllocations(), enabled) << failure.name;
        EXPECT_EQ(ReservationCount(), 1u) << failure.name;
    }
    ModeRecord good = LcdModeRecord();
    EXPECT_EQ(Enable(good), device);
    display.DisablePDEV();
    EXPECT_EQ(LiveAllocations(), baseline);
}

}  // namespace
