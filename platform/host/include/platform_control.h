// Control API of the workstation's core services, for tests and tools: set up
// the registry and the simulated video memory before the driver loads, read
// the debug output, inject failures, and count live allocations.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform_types.h"

#if defined(__GNUC__)
#define KDX_CONTROL_API __attribute__((visibility("default")))
#else
#define KDX_CONTROL_API
#endif

namespace kdxplatform {

// Registry. Key paths are relative to HKEY_LOCAL_MACHINE, separated by
// backslashes and matched without regard to case. Setting a value creates
// its key and all keys above it.
KDX_CONTROL_API void RegistrySetValue(const std::u16string& keyPath, const std::u16string& name, DWORD type,
                                      const void* data, size_t size);
KDX_CONTROL_API void RegistrySetDword(const std::u16string& keyPath, const std::u16string& name, DWORD value);
KDX_CONTROL_API void RegistryCreateKey(const std::u16string& keyPath);
KDX_CONTROL_API bool RegistryRemoveValue(const std::u16string& keyPath, const std::u16string& name);
KDX_CONTROL_API bool RegistryRemoveKey(const std::u16string& keyPath);  // with everything below it
KDX_CONTROL_API void RegistryClear();
KDX_CONTROL_API size_t RegistryOpenKeyCount();  // keys opened and not yet closed

// Simulated video memory: a block of memory that VirtualCopy maps when it is
// given the registered 32-bit address as its source. The host keeps its own
// mapping of the same memory and sees every write the driver makes.
KDX_CONTROL_API bool RegisterVideoMemory(uint32_t address, size_t size);
KDX_CONTROL_API uint8_t* VideoMemoryView(uint32_t address);  // null when not registered
KDX_CONTROL_API bool UnregisterVideoMemory(uint32_t address);
KDX_CONTROL_API size_t ReservationCount();  // VirtualAlloc reservations not yet freed

// Kernel debug output, as UTF-8.
KDX_CONTROL_API std::string DebugLog();
KDX_CONTROL_API void ClearDebugLog();

// Failure injection. Service names are the platform's function names
// ("RegOpenKeyExW", "RegQueryValueExW", "VirtualAlloc", "VirtualCopy",
// "VirtualFree", "LocalAlloc", "LocalReAlloc"). n counts from 1: the n-th call
// from now fails, once. An allocation is any request to the driver's general
// heap (operator new) or local heap.
KDX_CONTROL_API void FailNthCall(const std::string& service, int n);
KDX_CONTROL_API void FailNthAllocation(int n);
KDX_CONTROL_API void ClearFailures();
KDX_CONTROL_API uint64_t CallCount(const std::string& service);  // calls since the last ResetCallCounts
KDX_CONTROL_API void ResetCallCounts();

// Allocations made through the driver's heaps and not yet freed.
KDX_CONTROL_API size_t LiveAllocations();

// Restores the registry, video memory, log, failures and counters to a fresh
// state (no keys, nothing registered).
KDX_CONTROL_API void ResetAll();

}  // namespace kdxplatform
