// Loads and stores of pixels and words at any address of a surface.
//
// memcpy keeps an access defined whatever the address's alignment: surfaces
// wrapped around memory owned elsewhere need not have aligned rows. Where the
// address is aligned for the type, the copy is told so (std::assume_aligned):
// a compiler for a core without unaligned access, such as the device's
// ARMv5, must otherwise call memcpy, or assemble bytes, for every pixel,
// while with it the copy is one load or store. Both ways copy the same bytes.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>

template <typename T>
inline bool IsAlignedFor(const uint8_t* at) {
    return (reinterpret_cast<uintptr_t>(at) & (alignof(T) - 1)) == 0;
}

// For an address the caller knows to be aligned for T.
template <typename T>
inline T LoadAligned(const uint8_t* at) {
    T value;
    std::memcpy(&value, std::assume_aligned<alignof(T)>(at), sizeof value);
    return value;
}

template <typename T>
inline void StoreAligned(uint8_t* at, T value) {
    std::memcpy(std::assume_aligned<alignof(T)>(at), &value, sizeof value);
}

// For any address.
template <typename T>
inline T LoadFrom(const uint8_t* at) {
    if (IsAlignedFor<T>(at)) return LoadAligned<T>(at);
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

template <typename T>
inline void StoreTo(uint8_t* at, T value) {
    if (IsAlignedFor<T>(at))
        StoreAligned<T>(at, value);
    else
        std::memcpy(at, &value, sizeof value);
}
