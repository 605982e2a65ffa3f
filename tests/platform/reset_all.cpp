// ResetAll returns the control state to a fresh start and leaves the heaps'
// blocks and the reservations to their owners.
#include <gtest/gtest.h>

#include "platform_control.h"
#include "platform_runtime.h"
#include "platform_services.h"

namespace {

using namespace kdxplatform;

// Puts something into each kind of control state, calls ResetAll, and checks that it is gone:
// registry keys and handles, registered video memory, call counts, logs, misuses and pending
// failures. A reservation and a heap block made before the reset must survive it and still be
// freeable afterwards. That is why the test calls ResetAll first and releases both at the end.
TEST(ResetAllTest, RestoresAFreshStateAndLeavesOwnedMemoryAlone) {
    ResetAll();
    RegistrySetDword(u"System\\GDI", u"ExpensiveAntialias", 1);
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"System\\GDI", 0, 0, &key), ERROR_SUCCESS);
    ASSERT_TRUE(RegisterVideoMemory(0x8C000000u, 0x40000));
    void* reservation = VirtualAlloc(nullptr, 0x40000, MEM_RESERVE, PAGE_NOACCESS);
    ASSERT_NE(reservation, nullptr);
    void* block = RuntimeHeapAlloc(4);
    NKDbgPrintfW(u"message");
    DisableThreadLibraryCalls(reinterpret_cast<HMODULE>(uintptr_t{0x4000}));
    RegCloseKey(reinterpret_cast<HKEY>(uintptr_t{0x1234}));  // a misuse
    // Left pending on purpose: if it survived the reset, the LocalAlloc further down would return
    // null.
    FailNthCall("LocalAlloc", 1);
    FailNthAllocation(1);

    ResetAll();

    for (const char* service : {"RegOpenKeyExW", "VirtualAlloc", "RuntimeHeapAlloc", "NKDbgPrintfW", "RegCloseKey"})
        EXPECT_EQ(CallCount(service), 0u) << service;
    HKEY again = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"System\\GDI", 0, 0, &again), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegistryOpenKeyCount(), 0u);
    EXPECT_EQ(VideoMemoryView(0x8C000000u), nullptr);
    EXPECT_EQ(DebugLog(), "");
    EXPECT_EQ(LastThreadLibraryCallsModule(), nullptr);
    EXPECT_EQ(MisuseCount(), 0u);
    EXPECT_EQ(MisuseLog(), "");
    HLOCAL local = LocalAlloc(LMEM_FIXED, 4);  // no failure pending
    EXPECT_NE(local, nullptr);
    LocalFree(local);

    EXPECT_EQ(ReservationCount(), 1u);
    // The one block is the runtime heap's; the local block has already been freed.
    EXPECT_EQ(LiveAllocations(), 1u);
    EXPECT_EQ(VirtualFree(reservation, 0, MEM_RELEASE), TRUE);
    RuntimeHeapFree(block);
    EXPECT_EQ(LiveAllocations(), 0u);
}

}  // namespace
