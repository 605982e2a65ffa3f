// Control API of the workstation's core services, for tests and tools: set up
// the registry and the simulated video memory before the driver loads, read
// the debug output, inject failures, and count live allocations.
//
// Everything here is meant for one thread at a time, like the driver itself.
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

// Registry ------------------------------------------------------------------
//
// Key paths are relative to HKEY_LOCAL_MACHINE, separated by backslashes and
// matched without regard to (ASCII) case; empty components are skipped, so an
// empty path is HKEY_LOCAL_MACHINE itself. An empty value name is the key's
// default value. Setting a value creates its key and all keys above it, and
// replaces a value of the same name whatever its type.
KDX_CONTROL_API void RegistrySetValue(const std::u16string& keyPath, const std::u16string& name, DWORD type,
                                      const void* data, size_t size);
KDX_CONTROL_API void RegistrySetDword(const std::u16string& keyPath, const std::u16string& name, DWORD value);
// A REG_SZ value: the string and its terminating 0, as wide characters.
KDX_CONTROL_API void RegistrySetString(const std::u16string& keyPath, const std::u16string& name,
                                       const std::u16string& value);
KDX_CONTROL_API void RegistryCreateKey(const std::u16string& keyPath);
KDX_CONTROL_API bool RegistryRemoveValue(const std::u16string& keyPath, const std::u16string& name);
// Removes the key with everything below it (not HKEY_LOCAL_MACHINE itself).
// Handles still open on a removed key stay valid and see an empty key.
KDX_CONTROL_API bool RegistryRemoveKey(const std::u16string& keyPath);
// Removes every key and value. Open handles stay open and see empty keys.
KDX_CONTROL_API void RegistryClear();
KDX_CONTROL_API size_t RegistryOpenKeyCount();  // keys opened and not yet closed

// Simulated video memory --------------------------------------------------
//
// A block of memory that VirtualCopy maps when it is given the registered
// 32-bit address as its source. The host keeps its own mapping of the same
// memory and sees every write the driver makes. The address must be page
// aligned, the block must lie below 4 GiB, must not be empty and must not
// overlap a block already registered. Blocks start zeroed. Unregistering
// releases the host's view; a mapping the driver made stays valid until the
// driver releases it.
KDX_CONTROL_API bool RegisterVideoMemory(uint32_t address, size_t size);
KDX_CONTROL_API uint8_t* VideoMemoryView(uint32_t address);  // null when not registered
KDX_CONTROL_API bool UnregisterVideoMemory(uint32_t address);
KDX_CONTROL_API size_t ReservationCount();  // VirtualAlloc reservations not yet freed

// Kernel debug output, as UTF-8 ---------------------------------------------
KDX_CONTROL_API std::string DebugLog();
KDX_CONTROL_API void ClearDebugLog();

// Library entry ---------------------------------------------------------------
// The module last passed to DisableThreadLibraryCalls (null before any call).
KDX_CONTROL_API HMODULE LastThreadLibraryCallsModule();

// Failure injection -------------------------------------------------------
//
// Service names are the platform's function names ("RegOpenKeyExW",
// "RegQueryValueExW", "VirtualAlloc", "VirtualCopy", "VirtualFree",
// "LocalAlloc", "LocalReAlloc", "DisableThreadLibraryCalls",
// "RuntimeHeapAlloc", "LoadLibraryW", "GetProcAddressW", "WriteFile",
// "ReadFile", "FlushFileBuffers", "GetModuleFileNameW"). n counts from 1:
// the n-th call from now fails, once; n <= 0 cancels. A failed registry call
// returns ERROR_NOT_ENOUGH_MEMORY (so a test can tell it from a missing key
// or value), VirtualAlloc, LocalAlloc, LocalReAlloc, RuntimeHeapAlloc,
// LoadLibraryW and GetProcAddressW return null, GetModuleFileNameW 0, the
// others FALSE (a failed WriteFile writes nothing and reports
// ERROR_DISK_FULL); nothing else happens in a failed call. Returns false for a name that is not a service or a
// service that cannot fail (RegCloseKey, LocalFree, NKDbgPrintfW,
// RuntimeHeapFree, FreeLibrary, CreateFileW, CloseHandle: a file that cannot
// be created is made by naming a path that cannot be).
KDX_CONTROL_API bool FailNthCall(const std::string& service, int n);
// An allocation is any request to the driver's general heap (operator new,
// RuntimeHeapAlloc) or local heap (LocalAlloc, LocalReAlloc).
KDX_CONTROL_API void FailNthAllocation(int n);
KDX_CONTROL_API void ClearFailures();
// Calls since the last ResetCallCounts, failed ones included; every service
// name above plus "RegCloseKey", "LocalFree", "NKDbgPrintfW" and
// "RuntimeHeapFree", "FreeLibrary", "CreateFileW", "CloseHandle". 0 for an
// unknown name.
KDX_CONTROL_API uint64_t CallCount(const std::string& service);
KDX_CONTROL_API void ResetCallCounts();

// Allocations -----------------------------------------------------------------
// Blocks of the driver's heaps not yet freed.
KDX_CONTROL_API size_t LiveAllocations();  // both heaps together
KDX_CONTROL_API size_t LiveRuntimeHeapAllocations();
KDX_CONTROL_API size_t LiveLocalHeapAllocations();
// Libraries loaded with LoadLibraryW and files opened with CreateFileW that
// are not yet freed or closed.
KDX_CONTROL_API size_t LoadedLibraryCount();
KDX_CONTROL_API size_t OpenFileCount();

// Misuse ----------------------------------------------------------------------
// Calls the services refused because the caller got something wrong: a handle
// that is not open, a block freed twice or never allocated, a release of
// memory that is not a reservation. Each is also written to stderr.
KDX_CONTROL_API size_t MisuseCount();
KDX_CONTROL_API std::string MisuseLog();  // one line per misuse

// Restores the registry (closing every open handle), video memory, debug log,
// failures, call counters and misuse reports to a fresh state. Blocks of the
// driver's heaps and VirtualAlloc reservations belong to whoever allocated
// them and are left alone.
KDX_CONTROL_API void ResetAll();

}  // namespace kdxplatform
