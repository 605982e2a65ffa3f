// The marks a measured program sets for the counter (counter_protocol.h).
// Outside the emulator, or under it without the plugin, a mark is a system
// call that fails and changes nothing.
#pragma once

#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>

#include "bench/qemu_counter/counter_protocol.h"

namespace kdxcounter {

inline void Mark(Command command, uint32_t value) {
    syscall(SYS_lseek, static_cast<long>(markerFile), static_cast<unsigned long>(value),
            static_cast<unsigned long>(command));
}

// The frame buffer whose loads and stores the counter counts.
inline void MarkFrameBuffer(const void* base, uint32_t size, uint32_t stride) {
    Mark(rangeBase, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(base)));
    Mark(rangeSize, size);
    Mark(rangeStride, stride);
}

// A rectangle of the frame buffer, in byte columns and rows, that the next
// window's accesses may touch; accesses outside every allowed rectangle are
// counted apart. Without one, the whole frame buffer is allowed.
inline void MarkAllowed(uint32_t left, uint32_t top, uint32_t right, uint32_t bottom) {
    Mark(allowFrom, left | top << 16);
    Mark(allowTo, right | bottom << 16);
}

inline void BeginWindow(uint32_t number) { Mark(windowBegin, number); }
inline void EndWindow(uint32_t number) { Mark(windowEnd, number); }

}  // namespace kdxcounter
