// The core services of the operating system that the driver calls: registry,
// virtual memory, the local heap, kernel debug output and the library-entry
// helper. On a workstation they are provided by libkdx_platform.
#pragma once

#include "platform_types.h"

#if defined(__GNUC__)
#define KDX_PLATFORM_API extern "C" __attribute__((visibility("default")))
#else
#define KDX_PLATFORM_API extern "C"
#endif

// Registry ------------------------------------------------------------------

// Results of the registry functions.
constexpr LONG ERROR_SUCCESS = 0;
constexpr LONG ERROR_FILE_NOT_FOUND = 2;
constexpr LONG ERROR_INVALID_HANDLE = 6;
constexpr LONG ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr LONG ERROR_INVALID_PARAMETER = 87;
constexpr LONG ERROR_MORE_DATA = 234;

// Value types.
constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;

// The predefined root key.
#define HKEY_LOCAL_MACHINE (reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000002u)))

KDX_PLATFORM_API LONG RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD options, REGSAM access, HKEY* result);
KDX_PLATFORM_API LONG RegQueryValueExW(HKEY key, LPCWSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data,
                                       LPDWORD dataSize);
KDX_PLATFORM_API LONG RegCloseKey(HKEY key);

// Virtual memory --------------------------------------------------------------

constexpr DWORD MEM_COMMIT = 0x1000;
constexpr DWORD MEM_RESERVE = 0x2000;
constexpr DWORD MEM_DECOMMIT = 0x4000;
constexpr DWORD MEM_RELEASE = 0x8000;

constexpr DWORD PAGE_NOACCESS = 0x01;
constexpr DWORD PAGE_READONLY = 0x02;
constexpr DWORD PAGE_READWRITE = 0x04;
constexpr DWORD PAGE_NOCACHE = 0x200;
constexpr DWORD PAGE_PHYSICAL = 0x400;

KDX_PLATFORM_API LPVOID VirtualAlloc(LPVOID address, DWORD size, DWORD allocationType, DWORD protect);
KDX_PLATFORM_API BOOL VirtualCopy(LPVOID destination, LPVOID source, DWORD size, DWORD protect);
KDX_PLATFORM_API BOOL VirtualFree(LPVOID address, DWORD size, DWORD freeType);

// Local heap ------------------------------------------------------------------

constexpr UINT LMEM_FIXED = 0x0000;
constexpr UINT LMEM_MOVEABLE = 0x0002;
constexpr UINT LMEM_ZEROINIT = 0x0040;
constexpr UINT LPTR = LMEM_FIXED | LMEM_ZEROINIT;

KDX_PLATFORM_API HLOCAL LocalAlloc(UINT flags, UINT bytes);
KDX_PLATFORM_API HLOCAL LocalReAlloc(HLOCAL memory, UINT bytes, UINT flags);
KDX_PLATFORM_API HLOCAL LocalFree(HLOCAL memory);

// Debug output and library entry --------------------------------------------

// printf-like formatting of a wide format string: %s takes a wide string,
// %d, %u, %x and %X a 32-bit value, %p a pointer, %% a percent sign.
KDX_PLATFORM_API void NKDbgPrintfW(LPCWSTR format, ...);
KDX_PLATFORM_API BOOL DisableThreadLibraryCalls(HMODULE module);
