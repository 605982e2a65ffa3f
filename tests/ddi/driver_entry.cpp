// The library entry and the two exported functions, called as the graphics
// subsystem calls them: DllMain at load, DisplayInit with the registry path,
// DrvEnableDriver with the engine version, the table size and the callbacks.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "host/host.h"
#include "platform_control.h"

namespace {

using namespace kdxhost;

// Calls DllMain, DisplayInit and DrvEnableDriver through the loaded library and checks what they
// return, what they write to the caller's table and what the driver remembers. Two things last
// between calls: the registry path from DisplayInit and the callbacks from DrvEnableDriver.
// Neither can be read back, so the tests infer them from later steps. QueryModes succeeds only
// when the recorded path names a usable key, and creating the screen surface shows whose callbacks
// are in use.
constexpr size_t slotCount = 28;
// The path the driver uses when it has been given none. Its key exists once SetUpPlatform has run,
// and several tests remove it so that success can only come from another key.
const std::u16string defaultKey = u"Drivers\\Display\\KAVELTA\\CONFIG";

// The caller's DRVENABLEDATA as an array of pointers, filled with a marker so
// that every slot the driver writes shows.
struct Slots {
    void* at[slotCount];
};
void* const marker = reinterpret_cast<void*>(static_cast<uintptr_t>(0x5A5A5A5Au));

Slots MarkedSlots() {
    Slots slots;
    for (void*& slot : slots.at) slot = marker;
    return slots;
}

// The driver loaded with its registry set up, before DisplayInit.
class DriverEntry : public ::testing::Test {
protected:
    // The default argument lets the test macros construct the fixture without passing anything.
    explicit DriverEntry(DisplayOptions options = {}) : display(std::move(options)) {}
    void SetUp() override {
        ASSERT_TRUE(display.SetUpPlatform()) << display.Error();
        ASSERT_TRUE(display.Load()) << display.Error();
    }
    // Calls the exported function itself, so that a test can choose the version, size, table and
    // callbacks that Display::EnableDriver would otherwise supply.
    BOOL EnableDriver(ULONG version, ULONG size, Slots* slots, ENGCALLBACKS* callbacks) {
        return display.Library().DrvEnableDriver()(version, size, reinterpret_cast<DRVENABLEDATA*>(slots), callbacks);
    }
    BOOL DisplayInit(const std::u16string& path) { return display.Library().DisplayInit()(path.c_str()); }

    Display display;
};

TEST_F(DriverEntry, DllMainSwitchesOffThreadNotificationsAtAttach) {
    EXPECT_EQ(display.Library().AttachResult(), TRUE);
    EXPECT_EQ(kdxplatform::LastThreadLibraryCallsModule(), display.Library().Module());
    // Load has already run the attach, so its call is cleared here and the count below covers only
    // the reasons in the loop.
    kdxplatform::ResetCallCounts();
    for (DWORD reason : {DLL_THREAD_ATTACH, DLL_THREAD_DETACH, DLL_PROCESS_DETACH, DWORD{77}})
        EXPECT_EQ(display.Library().DllMain()(display.Library().Module(), reason, nullptr), TRUE) << reason;
    EXPECT_EQ(kdxplatform::CallCount("DisableThreadLibraryCalls"), 0u);
}

TEST_F(DriverEntry, FullTableCopiesTwentyEightEntriesTheLastNull) {
    Slots full = MarkedSlots();
    ENGCALLBACKS callbacks = EngineCallbacks();
    ASSERT_EQ(EnableDriver(DDI_DRIVER_VERSION, DRVENABLEDATA_FULL_SIZE, &full, &callbacks), TRUE);
    // A slot that is written with null passes this check, which is how the null in the last slot
    // counts as copied.
    for (size_t i = 0; i < slotCount; ++i) EXPECT_NE(full.at[i], marker) << "slot " << i << " not written";
    EXPECT_EQ(full.at[27], nullptr);
    // The device-enabling entries are there; the document and page slots are
    // not.
    for (size_t i : {0u, 1u, 2u, 3u, 4u, 5u, 17u, 19u}) EXPECT_NE(full.at[i], nullptr) << "slot " << i;
    for (size_t i : {23u, 24u, 25u}) EXPECT_EQ(full.at[i], nullptr) << "slot " << i;

    // The same callbacks with the shorter size have to give the same first 27 entries, while the
    // marker in slot 27 shows that the size passed in limits the copy.
    Slots shortTable = MarkedSlots();
    ASSERT_EQ(EnableDriver(DDI_DRIVER_VERSION, DRVENABLEDATA_SHORT_SIZE, &shortTable, &callbacks), TRUE);
    for (size_t i = 0; i < 27; ++i) EXPECT_EQ(shortTable.at[i], full.at[i]) << "slot " << i;
    EXPECT_EQ(shortTable.at[27], marker) << "a 27-entry table is written past its end";
}

TEST_F(DriverEntry, WrongVersionOrSizeCopiesNothing) {
    ENGCALLBACKS callbacks = EngineCallbacks();
    // The wrong versions lie on both sides of the accepted one and come with a valid size, so only
    // the version can be the cause. The wrong sizes include 26 and 29 slots, either side of the
    // accepted 27 and 28, and sizes two bytes short that are no whole number of slots. This shows
    // that the size has to match exactly and is not rounded or treated as a minimum.
    const struct {
        ULONG version, size;
    } cases[] = {
        {0x40000, DRVENABLEDATA_FULL_SIZE},
        {0x40002, DRVENABLEDATA_SHORT_SIZE},
        {0, DRVENABLEDATA_FULL_SIZE},
        {DDI_DRIVER_VERSION, DRVENABLEDATA_FULL_SIZE - 2},  // 110 on the device
        {DDI_DRIVER_VERSION, DRVENABLEDATA_SHORT_SIZE - 2},
        {DDI_DRIVER_VERSION, DRVENABLEDATA_FULL_SIZE + sizeof(void*)},
        {DDI_DRIVER_VERSION, DRVENABLEDATA_SHORT_SIZE - sizeof(void*)},
        {DDI_DRIVER_VERSION, 0},
    };
    for (const auto& c : cases) {
        Slots slots = MarkedSlots();
        EXPECT_EQ(EnableDriver(c.version, c.size, &slots, &callbacks), FALSE) << c.version << ", " << c.size;
        for (size_t i = 0; i < slotCount; ++i) ASSERT_EQ(slots.at[i], marker) << "slot " << i;
    }
}

// A screen-surface callback that counts its calls and otherwise does what
// the host's does.
int replacementCalls = 0;
PFN_EngCreateDeviceSurface hostCreateDeviceSurface = nullptr;
// A callback is a plain function pointer and can carry no state, so the counter and the host's
// function are kept in globals. Passing the call on lets EnableSurface still get a real handle.
HSURF CountingCreateDeviceSurface(DHSURF surface, SIZEL size, ULONG format) {
    ++replacementCalls;
    return hostCreateDeviceSurface(surface, size, format);
}

// Copies the host's table and swaps one entry. It also saves the host's function, so it has to run
// before the counting callback can be called.
ENGCALLBACKS CountingCallbacks() {
    ENGCALLBACKS callbacks = EngineCallbacks();
    hostCreateDeviceSurface = callbacks.EngCreateDeviceSurface;
    callbacks.EngCreateDeviceSurface = CountingCreateDeviceSurface;
    return callbacks;
}

TEST_F(DriverEntry, CallbacksAreKeptEvenWhenTheVersionIsRefused) {
    ASSERT_TRUE(display.EnableDriver()) << display.Error();
    ENGCALLBACKS replacement = CountingCallbacks();
    Slots slots = MarkedSlots();
    // The call fails because of its version, yet the driver has already taken over the callbacks.
    // The steps below then run on the replacement table and reach the counter once.
    ASSERT_EQ(EnableDriver(0x40000, DRVENABLEDATA_FULL_SIZE, &slots, &replacement), FALSE);
    ASSERT_TRUE(display.QueryModes()) << display.Error();
    ASSERT_NE(display.EnablePDEV(), nullptr) << display.Error();
    ASSERT_NE(display.EnableSurface(), nullptr) << display.Error();
    EXPECT_EQ(replacementCalls, 1) << "the driver still calls the callbacks of the first enable";
}

TEST_F(DriverEntry, EmptyPathRefusesEveryEnableAndKeepsNoCallbacks) {
    ASSERT_TRUE(display.EnableDriver()) << display.Error();
    // The empty path is recorded and blocks every enable until another path is given.
    DisplayInit(u"");
    ENGCALLBACKS replacement = CountingCallbacks();
    for (ULONG size : {DRVENABLEDATA_FULL_SIZE, DRVENABLEDATA_SHORT_SIZE}) {
        Slots slots = MarkedSlots();
        // Here the callbacks are not taken over, unlike with a wrong version. The path is
        // therefore checked before the callbacks are stored, and the version only after that.
        EXPECT_EQ(EnableDriver(DDI_DRIVER_VERSION, size, &slots, &replacement), FALSE);
        for (size_t i = 0; i < slotCount; ++i) ASSERT_EQ(slots.at[i], marker) << "slot " << i;
    }
    // The callbacks of the first enable are still the ones in use.
    ASSERT_EQ(DisplayInit(defaultKey), TRUE);
    ASSERT_TRUE(display.QueryModes()) << display.Error();
    ASSERT_NE(display.EnablePDEV(), nullptr) << display.Error();
    ASSERT_NE(display.EnableSurface(), nullptr) << display.Error();
    EXPECT_EQ(replacementCalls, 0);
}

TEST_F(DriverEntry, EnableWorksWithoutDisplayInit) {
    // The default path is in place from the start.
    ASSERT_TRUE(display.EnableDriver()) << display.Error();
    EXPECT_TRUE(display.QueryModes()) << display.Error();
}

TEST_F(DriverEntry, NullPathKeepsTheDefaultAndReportsItsKey) {
    // Called without the helper, which takes a string and so cannot pass null.
    EXPECT_EQ(display.Library().DisplayInit()(nullptr), TRUE);
    ASSERT_TRUE(display.EnableDriver()) << display.Error();
    EXPECT_TRUE(display.QueryModes()) << "the engine reads the default key";

    kdxplatform::RegistryRemoveKey(defaultKey);
    EXPECT_EQ(display.Library().DisplayInit()(nullptr), FALSE);
    // No key may stay open, neither from the engine's reading nor from the lookup that failed.
    EXPECT_EQ(kdxplatform::RegistryOpenKeyCount(), 0u);
}

TEST_F(DriverEntry, MissingKeyIsReportedAndItsPathStillRecorded) {
    const std::u16string laterKey = u"Drivers\\Display\\Later";
    EXPECT_EQ(DisplayInit(laterKey), FALSE);
    // Enabling needs a path that is not empty, but not that its key exists. The missing key shows
    // only when the modes are read.
    ASSERT_TRUE(display.EnableDriver()) << display.Error();
    EXPECT_FALSE(display.QueryModes()) << "no key yet, so no engine";
    kdxplatform::RegistrySetDword(laterKey, u"LCDVirtualFrameBase", display.Options().virtualFrameBase);
    kdxplatform::RegistrySetDword(laterKey, u"LCDPhysicalFrameBase", 0);
    // With the default key gone, the modes can come only from the path recorded by the DisplayInit
    // call that returned FALSE. Neither it nor the enable is repeated.
    kdxplatform::RegistryRemoveKey(defaultKey);
    EXPECT_TRUE(display.QueryModes()) << "the engine reads the recorded path";
}

// A path names the key of its first 255 characters. Only that key exists
// (the longer path is not a key below it), so finding it shows the cut.
class LongPath : public DriverEntry, public ::testing::WithParamInterface<size_t> {};

TEST_P(LongPath, KeepsTheFirst255Characters) {
    // The prefix has 16 characters and the filler is letters only, so the path gains no further
    // level and its cut form names a sibling key, not a parent.
    std::u16string given = u"Drivers\\Display\\";
    while (given.size() < GetParam()) given += static_cast<char16_t>(u'A' + given.size() % 26);
    // For the 254-character path substr returns the whole string, so that case expects no cut.
    const std::u16string kept = given.substr(0, 255);

    kdxplatform::RegistryRemoveKey(defaultKey);
    kdxplatform::RegistrySetDword(kept, u"LCDVirtualFrameBase", display.Options().virtualFrameBase);
    kdxplatform::RegistrySetDword(kept, u"LCDPhysicalFrameBase", 0);
    // TRUE means that the key was found, and only the key with the cut name exists by now.
    EXPECT_EQ(DisplayInit(given), TRUE);
    ASSERT_TRUE(display.EnableDriver()) << display.Error();
    EXPECT_TRUE(display.QueryModes()) << display.Error();
}

// The lengths surround the limit: 254 and 255 are kept whole, 256 loses one character and 1000
// loses 745.
INSTANTIATE_TEST_SUITE_P(Lengths, LongPath,
                         ::testing::Values(size_t{254}, size_t{255}, size_t{256}, size_t{300}, size_t{1000}),
                         [](const auto& info) { return "Length" + std::to_string(info.param); });

}  // namespace
