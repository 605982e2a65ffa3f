// Virtual memory: reservations, committed memory, and simulated video memory
// mapped into a reservation and seen by the host through its own view.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>

#include "platform_control.h"
#include "platform_services.h"

namespace {

using namespace kdxplatform;

// Exercises reserving, committing, mapping and releasing virtual memory. A test registers
// simulated video memory at a device address, reserves a range and maps the block into it with
// VirtualCopy; it then compares the bytes seen through the reservation with those seen through the
// host's view. The fixture holds one reservation per test and releases it in TearDown, because
// ResetAll leaves reservations alone and a leftover one would upset the counts of later tests.
constexpr uint32_t frameAddress = 0x8C000000u;
constexpr DWORD frameSpan = 0x40000;
constexpr DWORD frameProtect = PAGE_READWRITE | PAGE_NOCACHE;

// Takes 64 bits so that callers can pass plain address arithmetic; the cast to uintptr_t gives it
// the width of a pointer.
LPVOID AsSource(uint64_t address) { return reinterpret_cast<LPVOID>(static_cast<uintptr_t>(address)); }

class VirtualMemoryTest : public ::testing::Test {
protected:
    void SetUp() override { ResetAll(); }
    void TearDown() override {
        // A test that releases the reservation itself must set the pointer to null, or it would be
        // released a second time here.
        if (reservation) VirtualFree(reservation, 0, MEM_RELEASE);
    }
    // Overwrites the pointer, so an earlier reservation has to be released first. A failed
    // assertion here leaves only this helper; the test goes on.
    void Reserve(DWORD size = frameSpan) {
        reservation = static_cast<uint8_t*>(VirtualAlloc(nullptr, size, MEM_RESERVE, PAGE_NOACCESS));
        ASSERT_NE(reservation, nullptr);
    }
    uint8_t* reservation = nullptr;
};

TEST_F(VirtualMemoryTest, WritesThroughEitherMappingAreSeenByTheOther) {
    ASSERT_TRUE(RegisterVideoMemory(frameAddress, frameSpan));
    uint8_t* view = VideoMemoryView(frameAddress);
    ASSERT_NE(view, nullptr);
    Reserve();
    ASSERT_EQ(VirtualCopy(reservation, AsSource(frameAddress), frameSpan, frameProtect), TRUE);

    // Video memory starts zeroed.
    for (DWORD i = 0; i < frameSpan; i += 4096) ASSERT_EQ(reservation[i], 0) << "offset " << i;
    // The offsets take in both ends of the span. Mixing the offset into the value makes neighbours
    // differ: 0x5A is written at offset 0 and 0x5B at offset 1. The host then writes another
    // value, so the second check cannot pass on the driver's byte.
    for (DWORD offset : {0u, 1u, 153599u, frameSpan - 1}) {
        reservation[offset] = static_cast<uint8_t>(0x5A ^ offset);
        EXPECT_EQ(view[offset], static_cast<uint8_t>(0x5A ^ offset)) << "driver write at " << offset;
        view[offset] = static_cast<uint8_t>(0xC3 ^ offset);
        EXPECT_EQ(reservation[offset], static_cast<uint8_t>(0xC3 ^ offset)) << "host write at " << offset;
    }
}

TEST_F(VirtualMemoryTest, SourceInsideABlockMapsFromItsOffset) {
    ASSERT_TRUE(RegisterVideoMemory(frameAddress, 2 * frameSpan));
    uint8_t* view = VideoMemoryView(frameAddress);
    Reserve(2 * frameSpan);
    const uint32_t offset = 0x10000;
    // Map the block's pages from offset into the reservation's second half.
    ASSERT_EQ(VirtualCopy(reservation + frameSpan, AsSource(frameAddress + offset), frameSpan, frameProtect), TRUE);
    view[offset + 123] = 0x77;
    EXPECT_EQ(reservation[frameSpan + 123], 0x77);
    // The last byte of the mapping: 0x7FFFF in the reservation is 0x3FFFF into its second half,
    // which is 0x10000 + 0x3FFFF = 0x4FFFF in the block.
    reservation[2 * frameSpan - 1] = 0x99;
    EXPECT_EQ(view[offset + frameSpan - 1], 0x99);
}

TEST_F(VirtualMemoryTest, CopyIsRefusedUnlessSourceAndDestinationFit) {
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    ASSERT_TRUE(RegisterVideoMemory(frameAddress, frameSpan));
    ASSERT_TRUE(RegisterVideoMemory(0x90000000u, 153600));  // the visible frame only: too small for the span
    Reserve();
    struct Case {
        const char* what;
        LPVOID destination;
        uint64_t source;
        DWORD size;
        DWORD protect;
    };
    // Most rows differ from the accepted call in one respect. The two misaligned rows map just one
    // page, so that the range still fits and alignment is the only ground for refusal.
    const Case cases[] = {
        {"unregistered source", reservation, 0x8D000000u, frameSpan, frameProtect},
        {"source block too small", reservation, 0x90000000u, frameSpan, frameProtect},
        {"source runs past its block", reservation, frameAddress + page, frameSpan, frameProtect},
        {"source below its block", reservation, frameAddress - page, frameSpan, frameProtect},
        {"source not page aligned", reservation, frameAddress + 16, static_cast<DWORD>(page), frameProtect},
        {"destination runs past the reservation", reservation + page, frameAddress, frameSpan, frameProtect},
        {"destination not a reservation", nullptr, frameAddress, frameSpan, frameProtect},
        {"destination not page aligned", reservation + 8, frameAddress, static_cast<DWORD>(page), frameProtect},
        {"physical source", reservation, frameAddress, frameSpan, frameProtect | PAGE_PHYSICAL},
        {"unknown protection", reservation, frameAddress, frameSpan, 0x80},
        {"nothing to map", reservation, frameAddress, 0, frameProtect},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VirtualCopy(c.destination, AsSource(c.source), c.size, c.protect), FALSE) << c.what;
    }
    // What fits is still accepted.
    EXPECT_EQ(VirtualCopy(reservation, AsSource(frameAddress), frameSpan, frameProtect), TRUE);
}

TEST_F(VirtualMemoryTest, ReservedMemoryIsNotAccessible) {
    // In this style the child process runs the test again from the start, so it makes a
    // reservation of its own before the fatal write.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Reserve();
    // The volatile access keeps the compiler from dropping a write whose result is never read. The
    // empty pattern accepts whatever the dying process prints.
    EXPECT_DEATH({ *reinterpret_cast<volatile uint8_t*>(reservation + 100) = 1; }, "");
}

TEST_F(VirtualMemoryTest, CommittedMemoryIsZeroedAndWritable) {
    // Committed at once, with or without MEM_RESERVE.
    for (DWORD type : {DWORD{MEM_COMMIT}, DWORD{MEM_COMMIT | MEM_RESERVE}}) {
        // 10000 is not a multiple of the page size, so the sizes passed need not be whole pages.
        auto* block = static_cast<uint8_t*>(VirtualAlloc(nullptr, 10000, type, PAGE_READWRITE));
        ASSERT_NE(block, nullptr);
        for (int i = 0; i < 10000; ++i) ASSERT_EQ(block[i], 0) << i;
        std::memset(block, 0xEE, 10000);
        EXPECT_EQ(VirtualFree(block, 0, MEM_RELEASE), TRUE);
    }
    // Committed later, inside a reservation, then decommitted: back to zero.
    Reserve();
    ASSERT_EQ(VirtualAlloc(reservation + 0x2000, 100, MEM_COMMIT, PAGE_READWRITE), reservation + 0x2000);
    // Without a non-zero byte here, the zero read after the second commit would not prove that
    // decommitting discards the contents.
    reservation[0x2000] = 42;
    EXPECT_EQ(VirtualFree(reservation + 0x2000, 100, MEM_DECOMMIT), TRUE);
    ASSERT_EQ(VirtualAlloc(reservation + 0x2000, 100, MEM_COMMIT, PAGE_READWRITE), reservation + 0x2000);
    EXPECT_EQ(reservation[0x2000], 0);
    // A commit outside every reservation, or a reservation at a chosen
    // address, is refused.
    EXPECT_EQ(VirtualAlloc(reservation + frameSpan, 100, MEM_COMMIT, PAGE_READWRITE), nullptr);
    EXPECT_EQ(VirtualAlloc(reservation, 100, MEM_RESERVE, PAGE_NOACCESS), nullptr);
    EXPECT_EQ(VirtualAlloc(nullptr, 0, MEM_RESERVE, PAGE_NOACCESS), nullptr);
    EXPECT_EQ(VirtualAlloc(nullptr, 100, MEM_RESERVE, PAGE_PHYSICAL | PAGE_READWRITE), nullptr);
}

TEST_F(VirtualMemoryTest, ReleaseFreesWholeReservationsOnly) {
    Reserve();
    // Kept outside the fixture, so TearDown does not know about it and the test has to release it.
    auto* other = static_cast<uint8_t*>(VirtualAlloc(nullptr, 4096, MEM_RESERVE, PAGE_NOACCESS));
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(ReservationCount(), 2u);

    EXPECT_EQ(VirtualFree(reservation, frameSpan, MEM_RELEASE), FALSE);  // a size is not allowed
    EXPECT_EQ(VirtualFree(reservation + 4096, 0, MEM_RELEASE), FALSE);   // not the base
    EXPECT_EQ(VirtualFree(reservation, 0, 0), FALSE);                    // no free type
    EXPECT_EQ(MisuseCount(), 3u);
    // The refused calls released nothing; both reservations are still whole.
    EXPECT_EQ(ReservationCount(), 2u);

    EXPECT_EQ(VirtualFree(other, 0, MEM_RELEASE), TRUE);
    EXPECT_EQ(VirtualFree(other, 0, MEM_RELEASE), FALSE);  // twice
    EXPECT_EQ(MisuseCount(), 4u);
    EXPECT_EQ(ReservationCount(), 1u);
}

TEST_F(VirtualMemoryTest, VideoMemoryOutlivesTheDriversMapping) {
    ASSERT_TRUE(RegisterVideoMemory(frameAddress, frameSpan));
    Reserve();
    ASSERT_EQ(VirtualCopy(reservation, AsSource(frameAddress), frameSpan, frameProtect), TRUE);
    reservation[10] = 0xAB;
    ASSERT_EQ(VirtualFree(reservation, 0, MEM_RELEASE), TRUE);
    // Keeps TearDown from releasing it again should a later assertion end the test before the next
    // Reserve.
    reservation = nullptr;
    EXPECT_EQ(ReservationCount(), 0u);
    EXPECT_EQ(VideoMemoryView(frameAddress)[10], 0xAB);

    // And the driver's mapping outlives the host's registration.
    Reserve();
    ASSERT_EQ(VirtualCopy(reservation, AsSource(frameAddress), frameSpan, frameProtect), TRUE);
    ASSERT_TRUE(UnregisterVideoMemory(frameAddress));
    // The byte was written through the first mapping, so it has passed from the block into the new
    // mapping and stays there after the block is unregistered.
    EXPECT_EQ(reservation[10], 0xAB);
    reservation[11] = 1;
}

TEST_F(VirtualMemoryTest, RegistrationRefusesOverlapsAndBadBlocks) {
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    ASSERT_TRUE(RegisterVideoMemory(frameAddress, frameSpan));
    struct Case {
        const char* what;
        uint32_t address;
        size_t size;
        bool accepted;
    };
    // The order matters: accepted blocks stay registered, so the refused rows come first and can
    // only clash with the block above. With 4096-byte pages, 0xFFFFF000 plus one page ends exactly
    // at 4 GiB and is accepted, while two pages run past it.
    const Case cases[] = {
        {"the same block again", frameAddress, frameSpan, false},
        {"overlapping its end", frameAddress + frameSpan - static_cast<uint32_t>(page), frameSpan, false},
        {"overlapping its start", frameAddress - static_cast<uint32_t>(page), 2 * page, false},
        {"containing it", frameAddress - static_cast<uint32_t>(page), frameSpan + 2 * page, false},
        {"not page aligned", 0x70000010u, page, false},
        {"empty", 0x70000000u, 0, false},
        {"past 4 GiB", 0xFFFFF000u, 2 * page, false},
        {"just below it", frameAddress - static_cast<uint32_t>(page), page, true},
        {"just after it", frameAddress + frameSpan, 100, true},
        {"at the top of the address space", 0xFFFFF000u, page, true},
    };
    for (const Case& c : cases) EXPECT_EQ(RegisterVideoMemory(c.address, c.size), c.accepted) << c.what;

    EXPECT_EQ(VideoMemoryView(0x70000000u), nullptr);
    EXPECT_TRUE(UnregisterVideoMemory(frameAddress));
    EXPECT_FALSE(UnregisterVideoMemory(frameAddress));
    EXPECT_EQ(VideoMemoryView(frameAddress), nullptr);
    // The blocks just below and just after are still registered, so the freed range has to fit
    // exactly between them.
    EXPECT_TRUE(RegisterVideoMemory(frameAddress, frameSpan));  // free again
}

}  // namespace
