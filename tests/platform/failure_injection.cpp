// Failure injection and call counting: the n-th call of a named service, or
// the n-th allocation of either heap, fails once; every call is counted.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform_control.h"
#include "platform_runtime.h"
#include "platform_services.h"

namespace {

using namespace kdxplatform;

// Arms one failure at a time in the platform services, calls them, and checks which call failed,
// what the failed call left behind and how many calls were counted. The fixture supplies a
// registry key, a video memory range and a local heap block for the services that need something
// to work on, then clears the counts so that its own calls do not show. Attempts wraps each
// service that can fail in a function that cleans up after itself, so the same list can be run
// repeatedly. After every test the fixture releases what it holds and requires that no allocation,
// reservation or registry key is left.
constexpr uint32_t frameAddress = 0x8C000000u;
constexpr DWORD frameSpan = 0x40000;

class FailureInjectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Comes first so that the registry value, memory range and key set up below are not
        // subject to it.
        ResetAll();
        RegistrySetDword(u"System\\GDI", u"ExpensiveAntialias", 1);
        ASSERT_TRUE(RegisterVideoMemory(frameAddress, frameSpan));
        ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"System\\GDI", 0, 0, &gdiKey), ERROR_SUCCESS);
        localBlock = LocalAlloc(LPTR, 64);
        // The set-up itself has called RegOpenKeyExW and LocalAlloc; without this the counts
        // expected by the tests would be off by one.
        ResetCallCounts();
    }
    void TearDown() override {
        // The fixture's own key and block must go before the checks, which expect zero of
        // everything.
        RegCloseKey(gdiKey);
        LocalFree(localBlock);
        EXPECT_EQ(LiveAllocations(), 0u);
        EXPECT_EQ(ReservationCount(), 0u);
        EXPECT_EQ(RegistryOpenKeyCount(), 0u);
    }

    HKEY gdiKey = nullptr;
    // TearDown frees whatever this points to, so a test that reallocates the block must store the
    // new address here, and only if the call succeeded.
    HLOCAL localBlock = nullptr;
};

// One call of the service; true when it succeeded. Whatever a successful
// call acquires is released again without counting against the service.
struct Attempt {
    const char* service;
    std::function<bool(FailureInjectionTest&)> call;
};

bool Reserve(void*& reservation) {
    reservation = VirtualAlloc(nullptr, frameSpan, MEM_RESERVE, PAGE_NOACCESS);
    return reservation != nullptr;
}

// The functions keep references to these two variables, not copies, so the list must not outlive
// them; a moved block is thereby written back to the fixture.
std::vector<Attempt> Attempts(HKEY& gdiKey, HLOCAL& localBlock) {
    return {
        {"RegOpenKeyExW",
         [](FailureInjectionTest&) {
             HKEY key = nullptr;
             LONG status = RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"System\\GDI", 0, 0, &key);
             if (status == ERROR_SUCCESS) RegCloseKey(key);
             return status == ERROR_SUCCESS;
         }},
        {"RegQueryValueExW",
         [&gdiKey](FailureInjectionTest&) {
             DWORD value = 0;
             DWORD size = sizeof value;
             return RegQueryValueExW(gdiKey, u"ExpensiveAntialias", nullptr, nullptr, reinterpret_cast<LPBYTE>(&value),
                                     &size) == ERROR_SUCCESS &&
                    value == 1;
         }},
        {"VirtualAlloc",
         [](FailureInjectionTest&) {
             void* reservation = nullptr;
             if (!Reserve(reservation)) return false;
             VirtualFree(reservation, 0, MEM_RELEASE);
             return true;
         }},
        {"VirtualCopy",
         [](FailureInjectionTest&) {
             void* reservation = nullptr;
             // Only VirtualCopy is armed when this attempt runs, so the reservation it needs
             // succeeds. It is released whether or not the copy worked.
             if (!Reserve(reservation)) return false;
             BOOL copied = VirtualCopy(reservation, reinterpret_cast<LPVOID>(uintptr_t{frameAddress}), frameSpan,
                                       PAGE_READWRITE | PAGE_NOCACHE);
             VirtualFree(reservation, 0, MEM_RELEASE);
             return copied == TRUE;
         }},
        {"VirtualFree",
         [](FailureInjectionTest&) {
             void* reservation = nullptr;
             if (!Reserve(reservation)) return false;
             // Returns early on success; a failed release needs a second call, which the count
             // expected in NthCallOfEachServiceFailsOnce allows for.
             if (VirtualFree(reservation, 0, MEM_RELEASE) == TRUE) return true;
             // The failed release kept the reservation; release it for real.
             EXPECT_EQ(ReservationCount(), 1u);
             VirtualFree(reservation, 0, MEM_RELEASE);
             return false;
         }},
        {"LocalAlloc",
         [](FailureInjectionTest&) {
             HLOCAL block = LocalAlloc(LMEM_FIXED, 100);
             // Runs for the failed attempt too, with a null block.
             LocalFree(block);
             return block != nullptr;
         }},
        {"LocalReAlloc",
         [&localBlock](FailureInjectionTest&) {
             // On failure the old block stays valid, so the fixture's pointer is replaced only
             // after the null check.
             HLOCAL moved = LocalReAlloc(localBlock, 128, LMEM_MOVEABLE);
             if (!moved) return false;
             localBlock = moved;
             return true;
         }},
        {"RuntimeHeapAlloc",
         [](FailureInjectionTest&) {
             void* block = RuntimeHeapAlloc(100);
             RuntimeHeapFree(block);
             return block != nullptr;
         }},
        {"DisableThreadLibraryCalls",
         [](FailureInjectionTest&) { return DisableThreadLibraryCalls(nullptr) == TRUE; }},
    };
}

TEST_F(FailureInjectionTest, NthCallOfEachServiceFailsOnce) {
    for (const Attempt& attempt : Attempts(gdiKey, localBlock)) {
        SCOPED_TRACE(attempt.service);
        // Armed for the third call: attempts 1 and 2 succeed, 3 fails, and 4 and 5 succeed again
        // because the failure is used up.
        ASSERT_TRUE(FailNthCall(attempt.service, 3));
        EXPECT_TRUE(attempt.call(*this));
        EXPECT_TRUE(attempt.call(*this));
        EXPECT_FALSE(attempt.call(*this));
        EXPECT_TRUE(attempt.call(*this));
        EXPECT_TRUE(attempt.call(*this));
        // Five attempts make five calls, except for VirtualFree, whose failed attempt calls it
        // once more to release the reservation: 6.
        EXPECT_EQ(CallCount(attempt.service), 5u + (std::string(attempt.service) == "VirtualFree" ? 1u : 0u));
        // Attempts also call services other than their own: those for VirtualAlloc and VirtualCopy
        // call VirtualFree, whose count would otherwise start too high.
        ResetCallCounts();
    }
}

TEST_F(FailureInjectionTest, FailureCanBeCancelled) {
    for (const Attempt& attempt : Attempts(gdiKey, localBlock)) {
        SCOPED_TRACE(attempt.service);
        FailNthCall(attempt.service, 1);
        // An n of 0 disarms this one service, while ClearFailures below takes no name.
        FailNthCall(attempt.service, 0);
        EXPECT_TRUE(attempt.call(*this));
        FailNthCall(attempt.service, 1);
        ClearFailures();
        EXPECT_TRUE(attempt.call(*this));
    }
}

TEST_F(FailureInjectionTest, FailedCallsReportTheirErrorAndChangeNothing) {
    FailNthCall("RegOpenKeyExW", 1);
    // Starts as a non-null value so that the null found afterwards proves the failed call wrote to
    // it.
    HKEY key = reinterpret_cast<HKEY>(uintptr_t{1});
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"System\\GDI", 0, 0, &key), ERROR_NOT_ENOUGH_MEMORY);
    EXPECT_EQ(key, nullptr);
    EXPECT_EQ(RegistryOpenKeyCount(), 1u);  // the fixture's key only

    FailNthCall("RegQueryValueExW", 1);
    // Recognisable values in the outputs show that a failed query writes none of them, and the
    // size stays at 4.
    DWORD value = 0xAAAAAAAAu;
    DWORD type = 0xBBBBBBBBu;
    DWORD size = sizeof value;
    EXPECT_EQ(RegQueryValueExW(gdiKey, u"ExpensiveAntialias", nullptr, &type, reinterpret_cast<LPBYTE>(&value), &size),
              ERROR_NOT_ENOUGH_MEMORY);
    EXPECT_EQ(value, 0xAAAAAAAAu);
    EXPECT_EQ(type, 0xBBBBBBBBu);
    EXPECT_EQ(size, 4u);

    FailNthCall("VirtualAlloc", 1);
    EXPECT_EQ(VirtualAlloc(nullptr, frameSpan, MEM_RESERVE, PAGE_NOACCESS), nullptr);
    EXPECT_EQ(ReservationCount(), 0u);

    // The marked byte shows that a failed reallocation keeps the contents of the old block as well
    // as the block itself.
    static_cast<uint8_t*>(localBlock)[0] = 99;
    FailNthCall("LocalReAlloc", 1);
    EXPECT_EQ(LocalReAlloc(localBlock, 1000, LMEM_MOVEABLE), nullptr);
    EXPECT_EQ(static_cast<uint8_t*>(localBlock)[0], 99);
    EXPECT_EQ(LiveLocalHeapAllocations(), 1u);
    // An injected failure is not counted as misuse by the caller.
    EXPECT_EQ(MisuseCount(), 0u);
}

TEST_F(FailureInjectionTest, OnlyServicesThatCanFailAreAccepted) {
    // The first four are known services that have no failure to inject; the last two are not
    // services at all. Both kinds are rejected, so a misspelt name does not go unnoticed.
    for (const char* name : {"RegCloseKey", "LocalFree", "NKDbgPrintfW", "RuntimeHeapFree", "CreateFileW", ""})
        EXPECT_FALSE(FailNthCall(name, 1)) << name;
}

TEST_F(FailureInjectionTest, NthAllocationCountsBothHeapsTogether) {
    // Four allocations of three kinds; for each n exactly the n-th fails.
    for (int n = 1; n <= 4; ++n) {
        SCOPED_TRACE(n);
        // Counting starts again with each arming. For n = 3 the two plain allocations succeed,
        // LocalReAlloc fails and the last allocation succeeds.
        FailNthAllocation(n);
        void* first = RuntimeHeapAlloc(10);
        HLOCAL second = LocalAlloc(LMEM_FIXED, 10);
        HLOCAL third = LocalReAlloc(localBlock, 20, LMEM_MOVEABLE);
        void* fourth = RuntimeHeapAlloc(10);
        // When n is 3 the old block is still the valid one and is kept for the next round.
        if (third) localBlock = third;
        const bool succeeded[] = {first != nullptr, second != nullptr, third != nullptr, fourth != nullptr};
        // The index starts at 0 and n at 1, hence i + 1.
        for (int i = 0; i < 4; ++i) EXPECT_EQ(succeeded[i], i + 1 != n) << "allocation " << i + 1;
        RuntimeHeapFree(first);
        LocalFree(second);
        RuntimeHeapFree(fourth);
    }
    // Non-allocating services do not advance the count.
    FailNthAllocation(2);
    // If VirtualAlloc counted as an allocation, the first heap allocation below would be the
    // second and fail; it succeeds, and the one after it fails.
    VirtualFree(VirtualAlloc(nullptr, 4096, MEM_RESERVE, PAGE_NOACCESS), 0, MEM_RELEASE);
    void* first = RuntimeHeapAlloc(1);
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(RuntimeHeapAlloc(1), nullptr);
    RuntimeHeapFree(first);
}

TEST_F(FailureInjectionTest, EveryServiceCountsItsOwnCalls) {
    // Whatever the rows consume is acquired beforehand, because a row may make exactly one call:
    // acquiring it there would raise a second count.
    void* reservation = VirtualAlloc(nullptr, frameSpan, MEM_RESERVE, PAGE_NOACCESS);
    void* heapBlock = RuntimeHeapAlloc(8);
    HLOCAL freeable = LocalAlloc(LMEM_FIXED, 8);
    HKEY key = nullptr;
    DWORD value = 0;
    DWORD size = sizeof value;
    HLOCAL newLocal = nullptr;
    void* newHeapBlock = nullptr;
    struct Row {
        const char* service;
        std::function<void()> call;
    };
    // The rows depend on their order: RegOpenKeyExW supplies the key that RegCloseKey closes, and
    // VirtualCopy needs the reservation that VirtualFree then releases. VirtualAlloc is called
    // with size 0, so that the call is counted without leaving a reservation that nothing would
    // release.
    const Row rows[] = {
        {"RegOpenKeyExW", [&] { RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"System\\GDI", 0, 0, &key); }},
        {"RegQueryValueExW",
         [&] { RegQueryValueExW(gdiKey, u"ExpensiveAntialias", nullptr, nullptr, reinterpret_cast<LPBYTE>(&value), &size); }},
        {"RegCloseKey", [&] { RegCloseKey(key); }},
        {"VirtualAlloc", [] { VirtualAlloc(nullptr, 0, MEM_RESERVE, PAGE_NOACCESS); }},
        {"VirtualCopy",
         [&] { VirtualCopy(reservation, reinterpret_cast<LPVOID>(uintptr_t{frameAddress}), frameSpan, PAGE_READWRITE); }},
        {"VirtualFree", [&] { VirtualFree(reservation, 0, MEM_RELEASE); }},
        {"LocalAlloc", [&] { newLocal = LocalAlloc(LMEM_FIXED, 8); }},
        {"LocalReAlloc", [&] { localBlock = LocalReAlloc(localBlock, 32, LMEM_FIXED); }},
        {"LocalFree", [&] { LocalFree(freeable); }},
        {"NKDbgPrintfW", [] { NKDbgPrintfW(u"x"); }},
        {"DisableThreadLibraryCalls", [] { DisableThreadLibraryCalls(nullptr); }},
        {"RuntimeHeapAlloc", [&] { newHeapBlock = RuntimeHeapAlloc(8); }},
        {"RuntimeHeapFree", [&] { RuntimeHeapFree(heapBlock); }},
    };
    for (const Row& row : rows) {
        ResetCallCounts();
        row.call();
        // Checks all services after each call, comparing rows by address: the called one must
        // stand at 1 and the others at 0, so a service that calls another internally must not
        // count it.
        for (const Row& other : rows)
            EXPECT_EQ(CallCount(other.service), &other == &row ? 1u : 0u) << "calling " << row.service;
    }
    EXPECT_EQ(CallCount("CreateFileW"), 0u);
    EXPECT_EQ(MisuseCount(), 0u);
    // Released only now, after the last count has been checked, so that TearDown finds no live
    // allocation.
    LocalFree(newLocal);
    RuntimeHeapFree(newHeapBlock);
}

}  // namespace
