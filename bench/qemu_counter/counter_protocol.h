// How a program run under the counter (counter_plugin.cpp) talks to it: it
// makes the system call lseek(markerFile, value, command), which the emulator
// lets the plugin see before the kernel refuses it (the file does not exist).
// Commands name the frame buffer's range and the windows to count over.
#pragma once

#include <cstdint>

namespace kdxcounter {

// A file number no process has: the kernel answers EBADF, nothing happens.
constexpr int32_t markerFile = -0x4B4458;

// lseek's number in the 32-bit ARM system-call table, as the plugin sees it.
constexpr int64_t armLseek = 19;

enum Command : uint32_t {
    rangeBase = 1,    // value: address of the first byte of the frame buffer
    rangeSize = 2,    // value: its size in bytes
    rangeStride = 3,  // value: bytes from one row to the next
    allowFrom = 4,    // value: left byte column | top row << 16 of an allowed rectangle
    allowTo = 5,      // value: right byte column | bottom row << 16 (exclusive); ends the rectangle
    windowBegin = 6,  // value: the window's number
    windowEnd = 7,    // value: the window's number; the plugin writes its line
};

}  // namespace kdxcounter
