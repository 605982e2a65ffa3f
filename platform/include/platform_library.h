// Library and file services of the operating system: loading a library and
// finding its exports, and creating, writing and closing files. Used by
// components that load another driver or write files of their own (the
// recording driver); the display driver itself needs none of them. On a
// workstation they are provided by libkdx_platform.
#pragma once

#include "platform_services.h"

// The generic function pointer GetProcAddressW returns; cast it to the
// export's real type.
typedef intptr_t (*FARPROC)();

// Error codes GetLastError reports after a failed call.
constexpr DWORD ERROR_PATH_NOT_FOUND = 3;
constexpr DWORD ERROR_ACCESS_DENIED = 5;
constexpr DWORD ERROR_WRITE_FAULT = 29;
constexpr DWORD ERROR_HANDLE_DISK_FULL = 39;
constexpr DWORD ERROR_INSUFFICIENT_BUFFER = 122;
constexpr DWORD ERROR_DISK_FULL = 112;
constexpr DWORD ERROR_MOD_NOT_FOUND = 126;
constexpr DWORD ERROR_PROC_NOT_FOUND = 127;
constexpr DWORD ERROR_DLL_INIT_FAILED = 1114;

// Libraries -------------------------------------------------------------------

// Loads the library (its DllMain runs with DLL_PROCESS_ATTACH; a library
// whose DllMain returns FALSE is unloaded again). Null on failure.
KDX_PLATFORM_API HINSTANCE LoadLibraryW(LPCWSTR fileName);
// The export of that name; null when there is none.
KDX_PLATFORM_API FARPROC GetProcAddressW(HMODULE module, LPCWSTR procName);
// DllMain with DLL_PROCESS_DETACH, then the library is unloaded. FALSE for
// a module that is not loaded.
KDX_PLATFORM_API BOOL FreeLibrary(HMODULE module);
// The file the module was loaded from (null: the program), as a full path,
// into `fileName` of `size` wide characters, terminated by a 0. Returns the
// characters written without the 0; `size` when the path was cut to fit
// (ERROR_INSUFFICIENT_BUFFER); 0 on failure. `module` is the handle its
// DllMain received or LoadLibraryW returned.
KDX_PLATFORM_API DWORD GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size);

// Files -------------------------------------------------------------------------

struct SECURITY_ATTRIBUTES;
struct OVERLAPPED;
typedef SECURITY_ATTRIBUTES* LPSECURITY_ATTRIBUTES;
typedef OVERLAPPED* LPOVERLAPPED;
typedef const void* LPCVOID;

constexpr DWORD GENERIC_READ = 0x80000000u;
constexpr DWORD GENERIC_WRITE = 0x40000000u;
constexpr DWORD FILE_SHARE_READ = 0x1;
constexpr DWORD CREATE_NEW = 1;
constexpr DWORD CREATE_ALWAYS = 2;
constexpr DWORD OPEN_EXISTING = 3;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;

// CreateFileW's failure value.
#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1)))

KDX_PLATFORM_API HANDLE CreateFileW(LPCWSTR fileName, DWORD desiredAccess, DWORD shareMode,
                                    LPSECURITY_ATTRIBUTES security, DWORD creationDisposition,
                                    DWORD flagsAndAttributes, HANDLE templateFile);
// Writes all bytes or reports FALSE; *written says how many went out.
KDX_PLATFORM_API BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD bytes, LPDWORD written, LPOVERLAPPED overlapped);
KDX_PLATFORM_API BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD bytes, LPDWORD read, LPOVERLAPPED overlapped);
// Hands what was written to the storage device.
KDX_PLATFORM_API BOOL FlushFileBuffers(HANDLE file);
KDX_PLATFORM_API BOOL CloseHandle(HANDLE object);

// The error of the calling thread's last failed library or file call.
KDX_PLATFORM_API DWORD GetLastError();
KDX_PLATFORM_API void SetLastError(DWORD error);
