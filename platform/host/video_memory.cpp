// Registration of simulated video memory and the host's view of it.
#include "video_memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <iterator>
#include <limits>
#include <map>

#include "platform_control.h"

namespace kdxplatform::detail {
namespace {

// Keyed by address. Never destroyed: services may be called from static
// destructors.
std::map<uint32_t, VideoBlock>& Blocks() {
    // Heap-allocated and left in place, so the map has no exit-time destructor and a late lookup
    // still finds a live object.
    static auto* blocks = new std::map<uint32_t, VideoBlock>;
    return *blocks;
}

// Copes with a half-built block: a null view or an fd of -1 skips its step. It leaves the map
// entry to the caller, and mappings made by VirtualCopy outlive it because a mapping keeps its
// file alive.
void Release(VideoBlock& block) {
    if (block.view) munmap(block.view, block.fileSize);
    if (block.fd >= 0) close(block.fd);
}

}  // namespace

size_t PageSize() {
    static const size_t size = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    return size;
}

const VideoBlock* FindVideoBlock(uint64_t address, uint64_t size) {
    auto& blocks = Blocks();
    // upper_bound and one step back give the last block starting at or below address. Clamping
    // stops the cast from wrapping 0x100001000 to 0x1000.
    auto it = blocks.upper_bound(static_cast<uint32_t>(address > UINT32_MAX ? UINT32_MAX : address));
    if (address > UINT32_MAX || it == blocks.begin()) return nullptr;
    const VideoBlock& block = std::prev(it)->second;
    // Measured against the registered size, not fileSize: 5000 bytes at 0x10000 end at 0x11388, so
    // a request for 8192 bytes there fails.
    if (address + size > uint64_t{block.address} + block.size) return nullptr;
    return &block;
}

void UnregisterAllVideoMemory() {
    for (auto& [address, block] : Blocks()) Release(block);
    Blocks().clear();
}

}  // namespace kdxplatform::detail

namespace kdxplatform {

using namespace detail;

bool RegisterVideoMemory(uint32_t address, size_t size) {
    const uint64_t end = uint64_t{address} + size;
    // The end is exclusive, so a block may finish exactly at 4 GiB. The aligned start gives
    // page-aligned sources the page-aligned file offset VirtualCopy requires.
    if (size == 0 || address % PageSize() != 0 || end > (uint64_t{1} << 32)) return false;
    auto& blocks = Blocks();
    // Refuse any overlap: the next block must start at or after end, the one
    // before must end at or before address.
    auto next = blocks.lower_bound(address);
    if (next != blocks.end() && next->first < end) return false;
    if (next != blocks.begin()) {
        const VideoBlock& before = std::prev(next)->second;
        if (uint64_t{before.address} + before.size > address) return false;
    }

    VideoBlock block;
    block.address = address;
    block.size = size;
    block.fileSize = RoundUp(size, PageSize());
    if (block.fileSize > static_cast<uint64_t>(std::numeric_limits<off_t>::max())) return false;
    block.fd = memfd_create("kdx-video-memory", MFD_CLOEXEC);
    if (block.fd < 0) return false;
    // A new memory file is empty; touching a mapping beyond its end would raise SIGBUS, so it is
    // lengthened before mmap.
    if (ftruncate(block.fd, static_cast<off_t>(block.fileSize)) != 0) {
        Release(block);
        return false;
    }
    void* view = mmap(nullptr, block.fileSize, PROT_READ | PROT_WRITE, MAP_SHARED, block.fd, 0);
    if (view == MAP_FAILED) {
        Release(block);
        return false;
    }
    block.view = static_cast<uint8_t*>(view);
    // From here the map entry owns the descriptor and view; VideoBlock has no destructor, so
    // entries need Release before they are erased.
    blocks.emplace(address, block);
    return true;
}

uint8_t* VideoMemoryView(uint32_t address) {
    auto it = Blocks().find(address);
    return it == Blocks().end() ? nullptr : it->second.view;
}

bool UnregisterVideoMemory(uint32_t address) {
    auto it = Blocks().find(address);
    if (it == Blocks().end()) return false;
    Release(it->second);
    Blocks().erase(it);
    return true;
}

}  // namespace kdxplatform
