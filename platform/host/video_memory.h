// Simulated video memory: blocks registered at 32-bit addresses, each backed
// by a memory file that VirtualCopy maps into the driver's reservations and
// that the host sees through a view of its own.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kdxplatform::detail {

struct VideoBlock {
    uint32_t address = 0;
    size_t size = 0;        // as registered
    size_t fileSize = 0;    // size rounded up to whole pages
    int fd = -1;            // the memory file
    uint8_t* view = nullptr;  // the host's shared mapping
};

// The block that holds [address, address + size), or null.
const VideoBlock* FindVideoBlock(uint64_t address, uint64_t size);

void UnregisterAllVideoMemory();

size_t PageSize();
constexpr uint64_t RoundUp(uint64_t value, uint64_t unit) { return (value + unit - 1) / unit * unit; }

}  // namespace kdxplatform::detail
