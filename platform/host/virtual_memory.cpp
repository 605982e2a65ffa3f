// VirtualAlloc, VirtualCopy and VirtualFree over the host's own address
// space. A reservation is a real mapping without access; committing gives it
// read/write anonymous memory; VirtualCopy maps simulated video memory into
// it, shared, so that the host's view sees what the driver writes.
#include <sys/mman.h>

#include <iterator>
#include <map>

#include "misuse.h"
#include "platform_control.h"
#include "platform_services.h"
#include "service_calls.h"
#include "video_memory.h"

using namespace kdxplatform::detail;

namespace {

// Page protections and their host equivalents. PAGE_NOCACHE is accepted
// with any of them and has no effect on the host.
struct Protection {
    DWORD page;
    int host;
};
constexpr Protection protectionTable[] = {
    {PAGE_NOACCESS, PROT_NONE},
    {PAGE_READONLY, PROT_READ},
    {PAGE_READWRITE, PROT_READ | PROT_WRITE},
};

// The host protection for a page protection; false when it is not one the
// services offer (PAGE_PHYSICAL included: a source is always a virtual
// address here).
bool HostProtection(DWORD protect, int& host) {
    const DWORD base = protect & ~PAGE_NOCACHE;
    for (const Protection& row : protectionTable)
        if (row.page == base) {
            host = row.host;
            return true;
        }
    return false;
}

// Reservations by base address, with their sizes in whole pages. Never
// destroyed: services may be called from static destructors.
std::map<uintptr_t, size_t>& Reservations() {
    static auto* reservations = new std::map<uintptr_t, size_t>;
    return *reservations;
}

// The reservation holding [address, address + size), or end().
std::map<uintptr_t, size_t>::iterator FindReservation(uintptr_t address, uint64_t size) {
    auto& reservations = Reservations();
    auto it = reservations.upper_bound(address);
    if (it == reservations.begin()) return reservations.end();
    --it;
    if (uint64_t{address} + size > uint64_t{it->first} + it->second) return reservations.end();
    return it;
}

bool PageAligned(uintptr_t address) { return address % PageSize() == 0; }

}  // namespace

// Supported forms: a new reservation anywhere (MEM_RESERVE, optionally with
// MEM_COMMIT, or MEM_COMMIT alone), and MEM_COMMIT of pages inside an
// existing reservation. A reservation at a chosen address is refused.
KDX_PLATFORM_API LPVOID VirtualAlloc(LPVOID address, DWORD size, DWORD allocationType, DWORD protect) {
    if (EnterService(Service::VirtualAlloc)) return nullptr;
    int host = PROT_NONE;
    const bool reserve = (allocationType & MEM_RESERVE) != 0;
    const bool commit = (allocationType & MEM_COMMIT) != 0;
    if (size == 0 || !HostProtection(protect, host) || (allocationType & ~(MEM_RESERVE | MEM_COMMIT)) != 0 ||
        !(reserve || commit))
        return nullptr;

    if (!address) {
        const size_t span = RoundUp(size, PageSize());
        void* base = mmap(nullptr, span, commit ? host : PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (base == MAP_FAILED) return nullptr;
        Reservations().emplace(reinterpret_cast<uintptr_t>(base), span);
        return base;
    }
    if (reserve) return nullptr;

    // Commit inside a reservation: whole pages covering [address, address + size).
    const uintptr_t first = reinterpret_cast<uintptr_t>(address) / PageSize() * PageSize();
    const uint64_t span = RoundUp(reinterpret_cast<uintptr_t>(address) + uint64_t{size}, PageSize()) - first;
    if (FindReservation(first, span) == Reservations().end()) {
        ReportMisuse("VirtualAlloc", "commit outside any reservation at " + PointerText(address));
        return nullptr;
    }
    if (mprotect(reinterpret_cast<void*>(first), span, host) != 0) return nullptr;
    return reinterpret_cast<void*>(first);
}

KDX_PLATFORM_API BOOL VirtualCopy(LPVOID destination, LPVOID source, DWORD size, DWORD protect) {
    if (EnterService(Service::VirtualCopy)) return FALSE;
    int host = PROT_NONE;
    if (size == 0 || !HostProtection(protect, host)) return FALSE;

    const uintptr_t sourceAddress = reinterpret_cast<uintptr_t>(source);
    const VideoBlock* block = FindVideoBlock(sourceAddress, size);
    if (!block) return FALSE;
    const uint64_t offset = sourceAddress - block->address;

    const uintptr_t destAddress = reinterpret_cast<uintptr_t>(destination);
    const uint64_t span = RoundUp(size, PageSize());
    if (!PageAligned(destAddress) || offset % PageSize() != 0) return FALSE;
    if (FindReservation(destAddress, span) == Reservations().end()) return FALSE;
    // The block's file is a whole number of pages, so span fits in it.
    void* mapped = mmap(destination, span, host, MAP_SHARED | MAP_FIXED, block->fd, static_cast<off_t>(offset));
    return mapped == MAP_FAILED ? FALSE : TRUE;
}

// MEM_RELEASE with size 0 at a reservation's base unmaps the whole
// reservation, video memory mapped into it included. MEM_DECOMMIT returns
// the pages of [address, address + size) (the whole reservation when size is
// 0 at its base) to reserved, inaccessible, zero-filled memory.
KDX_PLATFORM_API BOOL VirtualFree(LPVOID address, DWORD size, DWORD freeType) {
    if (EnterService(Service::VirtualFree)) return FALSE;
    const uintptr_t base = reinterpret_cast<uintptr_t>(address);
    auto& reservations = Reservations();

    if (freeType == MEM_RELEASE) {
        auto it = reservations.find(base);
        if (it == reservations.end() || size != 0) {
            ReportMisuse("VirtualFree", "release of " + PointerText(address) +
                                            (size != 0 ? " with a size" : ", which is not a reservation"));
            return FALSE;
        }
        munmap(address, it->second);
        reservations.erase(it);
        return TRUE;
    }

    if (freeType == MEM_DECOMMIT) {
        uintptr_t first = base / PageSize() * PageSize();
        uint64_t span = RoundUp(base + uint64_t{size}, PageSize()) - first;
        if (size == 0) {
            auto whole = reservations.find(base);
            if (whole == reservations.end()) {
                ReportMisuse("VirtualFree", "decommit of " + PointerText(address) + ", which is not a reservation");
                return FALSE;
            }
            span = whole->second;
        }
        if (FindReservation(first, span) == reservations.end()) {
            ReportMisuse("VirtualFree", "decommit outside any reservation at " + PointerText(address));
            return FALSE;
        }
        void* fresh = mmap(reinterpret_cast<void*>(first), span, PROT_NONE,
                           MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_FIXED, -1, 0);
        return fresh == MAP_FAILED ? FALSE : TRUE;
    }

    ReportMisuse("VirtualFree", "unknown free type");
    return FALSE;
}

namespace kdxplatform {

size_t ReservationCount() { return Reservations().size(); }

}  // namespace kdxplatform
