// Shifts and bit counts on 32-bit values with the meaning the colour code
// relies on: a shift by 32 or more gives 0 (a plain C++ shift by the full
// width or more is undefined).
#pragma once

#include <cstdint>

constexpr uint32_t ShiftLeft(uint32_t value, uint32_t count) { return count >= 32 ? 0 : value << count; }

constexpr uint32_t ShiftRight(uint32_t value, uint32_t count) { return count >= 32 ? 0 : value >> count; }

// Number of bits up to and including the highest set bit; 0 for 0.
constexpr uint32_t BitLength(uint32_t value) {
    uint32_t length = 0;
    while (value != 0) {
        ++length;
        value >>= 1;
    }
    return length;
}
