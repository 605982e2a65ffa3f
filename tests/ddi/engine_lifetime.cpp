// The single engine: created by the first mode query or enable, from the
// registry and the mapped frame buffer; destroyed by DrvDisablePDEV with
// everything it took; never left half-made when any step of its creation
// fails.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "host/host.h"
#include "lcd_mode_record.h"
#include "platform_control.h"

namespace {

using namespace kdxhost;
using kdxplatform::DebugLog;
using kdxplatform::LiveAllocations;
using kdxplatform::ReservationCount;

// Logged once for each engine made, so the tests compare the whole log with it or count its
// occurrences to tell one engine from two.
const std::string mappedMessage = "--KAVELTADISP::InitializeHardware\r\n";
// Creating the engine clears only this leading part of the mapping. The other 108544 of the 262144
// mapped bytes must keep their content.
constexpr size_t visibleBytes = 153600;
constexpr size_t mappingBytes = 0x40000;
// Must not be 0, or memory the driver cleared would look the same as memory it never touched.
constexpr uint8_t pattern = 0xA5;

// The driver enabled up to the point where the engine would be created, with
// the video memory holding a pattern.
class EngineLifetime : public ::testing::Test {
protected:
    // The order matters: the pattern is written before the driver loads, so every later change to
    // video memory is the driver's. The log is cleared and the baseline taken last, which keeps
    // messages and heap blocks from loading and enabling the driver out of the engine's account.
    void SetUp() override {
        ASSERT_TRUE(display.SetUpPlatform()) << display.Error();
        std::memset(display.FrameBuffer(), pattern, mappingBytes);
        ASSERT_TRUE(display.Load()) << display.Error();
        ASSERT_TRUE(display.DisplayInit(display.Options().registryKey.c_str()));
        ASSERT_TRUE(display.EnableDriver()) << display.Error();
        kdxplatform::ClearDebugLog();
        baseline = LiveAllocations();
    }
    void TearDown() override { EXPECT_EQ(kdxplatform::MisuseCount(), 0u) << kdxplatform::MisuseLog(); }

    size_t MessageCount() const {
        const std::string log = DebugLog();
        size_t count = 0;
        // The search resumes one character after each match begins. The message cannot overlap
        // itself, so no occurrence is counted twice.
        for (size_t at = log.find(mappedMessage); at != std::string::npos; at = log.find(mappedMessage, at + 1))
            ++count;
        return count;
    }
    // Returns end when the whole range [begin, end) holds value, so callers expect end. On failure
    // the reported number is the offset of the first wrong byte: 10 instead of 153600 means bytes
    // 0 to 9 were cleared and byte 10 was not.
    size_t FirstOtherThan(uint8_t value, size_t begin, size_t end) const {
        const uint8_t* video = display.FrameBuffer();
        for (size_t i = begin; i < end; ++i)
            if (video[i] != value) return i;
        return end;
    }

    Display display;
    size_t baseline = 0;
};

TEST_F(EngineLifetime, FirstModeQueryMapsAndClearsTheFrameBuffer) {
    // Asking for the size alone, with no buffer, is enough to create the engine. A failed creation
    // gives 0 instead.
    EXPECT_EQ(display.DrvGetModes(0, nullptr), 216u);
    EXPECT_EQ(DebugLog(), mappedMessage);
    EXPECT_EQ(ReservationCount(), 1u);
    // The registry key is needed only during creation and must be closed again by the time the
    // call returns.
    EXPECT_EQ(kdxplatform::RegistryOpenKeyCount(), 0u);
    EXPECT_EQ(FirstOtherThan(0, 0, visibleBytes), visibleBytes) << "the visible frame starts black";
    EXPECT_EQ(FirstOtherThan(pattern, visibleBytes, mappingBytes), mappingBytes)
        << "memory past the visible frame is not touched";
}

TEST_F(EngineLifetime, OneEngineServesEveryCallUntilDisabled) {
    ASSERT_TRUE(display.QueryModes()) << display.Error();
    const DHPDEV first = display.EnablePDEV();
    ASSERT_NE(first, nullptr) << display.Error();
    EXPECT_EQ(display.EnablePDEV(), first);
    EXPECT_TRUE(display.QueryModes());
    EXPECT_EQ(MessageCount(), 1u);
    EXPECT_EQ(ReservationCount(), 1u);

    display.DisablePDEV();
    EXPECT_EQ(ReservationCount(), 0u);
    EXPECT_EQ(LiveAllocations(), baseline);

    // A later enable starts as the first did: a new engine, a fresh mapping.
    std::memset(display.FrameBuffer(), pattern, visibleBytes);
    ASSERT_NE(display.EnablePDEV(), nullptr) << display.Error();
    EXPECT_EQ(MessageCount(), 2u);
    EXPECT_EQ(ReservationCount(), 1u);
    // The pattern was put back after the disable, so zeros here come from the second engine's own
    // clearing and not from the first's.
    EXPECT_EQ(FirstOtherThan(0, 0, visibleBytes), visibleBytes);
}

TEST_F(EngineLifetime, EverythingIsReleasedAfterDisable) {
    ASSERT_TRUE(display.QueryModes()) << display.Error();
    ASSERT_NE(display.EnablePDEV(), nullptr) << display.Error();
    ASSERT_NE(display.EnableSurface(), nullptr) << display.Error();
    {
        // The inner block ends the life of both bitmap variables before the surface and the engine
        // they depend on are taken down.
        auto bitmap = display.CreateDeviceBitmap(17, 9, BMF_16BPP);
        ASSERT_NE(bitmap, nullptr) << display.Error();
        auto other = display.CreateDeviceBitmap(3, 3, BMF_1BPP);
        ASSERT_NE(other, nullptr) << display.Error();
    }
    display.DisableSurface();
    display.DisablePDEV();
    EXPECT_EQ(LiveAllocations(), baseline);
    EXPECT_EQ(ReservationCount(), 0u);
    EXPECT_EQ(LiveDeviceSurfaceCount(), 0u);
}

// A mode query creates an engine without handing out a device handle, so disabling with null has
// to find and release it all the same.
TEST_F(EngineLifetime, DisableWithANullHandleStillReleasesTheEngine) {
    ASSERT_TRUE(display.QueryModes()) << display.Error();
    display.DrvDisablePDEV(nullptr);
    EXPECT_EQ(ReservationCount(), 0u);
    EXPECT_EQ(LiveAllocations(), baseline);
}

TEST_F(EngineLifetime, DisablingAStaleHandleDestroysNothingTwice) {
    const DHPDEV device = display.EnablePDEV();
    ASSERT_NE(device, nullptr) << display.Error();
    display.DrvDisablePDEV(device);
    display.DrvDisablePDEV(device);
    EXPECT_EQ(ReservationCount(), 0u);
    // Equality matters here: a block released twice could also take the count below the baseline.
    EXPECT_EQ(LiveAllocations(), baseline);
    // And the driver still works afterwards.
    EXPECT_NE(display.EnablePDEV(), nullptr) << display.Error();
}

// Each way the engine cannot be made, and how to put it right afterwards.
struct CreationFailure {
    // Also becomes the suffix of the generated test's name, so it must be unique and made of
    // letters, digits or underscores.
    const char* name;
    // Runs twice in one test, before each call that must fail, so it has to work again when the
    // key or value is already gone.
    std::function<void(Display&)> arrange;
    // Runs after ClearFailures, so only registry changes need undoing; the injected failures have
    // an empty repair.
    std::function<void(Display&)> repair;
    bool mapped;  // the frame buffer was mapped before the step that failed
};

void PrintTo(const CreationFailure& c, std::ostream* os) { *os << c.name; }

const std::u16string& KeyOf(const Display& display) { return display.Options().registryKey; }

// Writes both values whichever was removed, so one function serves all three registry cases. For
// KeyMissing, setting a value must bring the key back too.
void RestoreValues(Display& display) {
    kdxplatform::RegistrySetDword(KeyOf(display), u"LCDVirtualFrameBase", display.Options().virtualFrameBase);
    kdxplatform::RegistrySetDword(KeyOf(display), u"LCDPhysicalFrameBase", display.Options().physicalFrameBase);
}

// The two allocation rows fall on either side of the mapping: failing block 1 stops creation
// before it, failing block 2 after it, when the mapping must be undone as well.
const CreationFailure creationFailures[] = {
    {"KeyMissing", [](Display& d) { kdxplatform::RegistryRemoveKey(KeyOf(d)); }, RestoreValues, false},
    {"VirtualBaseMissing",
     [](Display& d) { kdxplatform::RegistryRemoveValue(KeyOf(d), u"LCDVirtualFrameBase"); }, RestoreValues, false},
    {"PhysicalBaseMissing",
     [](Display& d) { kdxplatform::RegistryRemoveValue(KeyOf(d), u"LCDPhysicalFrameBase"); }, RestoreValues, false},
    {"NoAddressSpace", [](Display&) { kdxplatform::FailNthCall("VirtualAlloc", 1); }, [](Display&) {}, false},
    {"MappingRefused", [](Display&) { kdxplatform::FailNthCall("VirtualCopy", 1); }, [](Display&) {}, false},
    {"NoMemoryForTheEngine", [](Display&) { kdxplatform::FailNthAllocation(1); }, [](Display&) {}, false},
    {"NoMemoryForTheScreenSurface", [](Display&) { kdxplatform::FailNthAllocation(2); }, [](Display&) {}, true},
};

class EngineCreationFailure : public EngineLifetime, public ::testing::WithParamInterface<CreationFailure> {};

TEST_P(EngineCreationFailure, YieldsNoEngineAndLeavesNothingBehind) {
    GetParam().arrange(display);
    EXPECT_EQ(display.DrvGetModes(0, nullptr), 0u);
    EXPECT_EQ(ReservationCount(), 0u);
    EXPECT_EQ(LiveAllocations(), baseline);
    EXPECT_EQ(kdxplatform::RegistryOpenKeyCount(), 0u);
    // Once the frame buffer has been mapped, the message and the clearing may already have
    // happened, so these checks apply only to earlier failures.
    if (!GetParam().mapped) {
        EXPECT_EQ(DebugLog(), "");
        EXPECT_EQ(FirstOtherThan(pattern, 0, mappingBytes), mappingBytes) << "the frame buffer was touched";
    }
    // Every entry that needs the engine fails the same way.
    GetParam().arrange(display);
    // A mode the driver accepts, so that the enable fails for want of an engine and not because
    // the mode is refused.
    ModeRecord mode = LcdModeRecord();
    GDIINFO caps{};
    DEVINFO info{};
    EXPECT_EQ(display.DrvEnablePDEV(&mode.devmode, reinterpret_cast<ULONG*>(&caps), &info), nullptr);
    EXPECT_EQ(ReservationCount(), 0u);
    EXPECT_EQ(LiveAllocations(), baseline);

    // Nothing was kept, so the next call tries again.
    kdxplatform::ClearFailures();
    GetParam().repair(display);
    EXPECT_EQ(display.DrvGetModes(0, nullptr), 216u);
    EXPECT_NE(display.EnablePDEV(), nullptr) << display.Error();
    EXPECT_EQ(ReservationCount(), 1u);
}

INSTANTIATE_TEST_SUITE_P(EveryStep, EngineCreationFailure, ::testing::ValuesIn(creationFailures),
                         [](const ::testing::TestParamInfo<CreationFailure>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(EngineLifetime, NoVideoMemoryAtTheRegisteredAddress) {
    // Both values are present and readable, unlike in the table's registry cases. The address lies
    // 16 MiB further on, well past the 256 KiB of video memory, so creation gets beyond the
    // registry and fails at the frame buffer.
    kdxplatform::RegistrySetDword(display.Options().registryKey, u"LCDVirtualFrameBase",
                                  display.Options().virtualFrameBase + 0x01000000);
    EXPECT_EQ(display.DrvGetModes(0, nullptr), 0u);
    EXPECT_EQ(ReservationCount(), 0u);
    EXPECT_EQ(DebugLog(), "");
}

}  // namespace
