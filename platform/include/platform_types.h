// Base types of the platform the driver is written for (a 32-bit Windows CE
// device). The driver sources use only these names, so they build unchanged
// against the device's own headers. Every 32-bit type is exactly 32 bits on
// any host; handles and pointers are pointer-sized.
#pragma once

#include <cstddef>
#include <cstdint>

typedef int32_t LONG;
typedef uint32_t ULONG;
typedef uint32_t DWORD;
typedef int32_t BOOL;
typedef uint32_t UINT;
typedef int32_t INT;
typedef uint16_t USHORT;
typedef uint16_t WORD;
typedef int16_t SHORT;
typedef uint8_t BYTE;
typedef uint32_t FLONG;
typedef uint32_t ROP4;
typedef uint32_t MIX;
typedef int32_t HRESULT;
typedef int32_t FIX;  // 28.4 fixed point
typedef float FLOATL;
typedef char16_t WCHAR;

typedef void* PVOID;
typedef void* LPVOID;
typedef BYTE* LPBYTE;
typedef BYTE* PBYTE;
typedef DWORD* LPDWORD;
typedef ULONG* PULONG;
typedef WCHAR* LPWSTR;
typedef WCHAR* PWSTR;
typedef const WCHAR* LPCWSTR;

static_assert(sizeof(WCHAR) == 2, "WCHAR is 16 bits");
static_assert(sizeof(LONG) == 4 && sizeof(ULONG) == 4 && sizeof(DWORD) == 4 && sizeof(BOOL) == 4,
              "LONG, ULONG, DWORD and BOOL are 32 bits");

// Opaque handles. Each is a distinct pointer type so that they cannot be mixed
// up by accident; all are pointer-sized.
#define KDX_DECLARE_HANDLE(name) \
    struct name##__ {            \
        int unused;              \
    };                           \
    typedef struct name##__* name

typedef void* HANDLE;
KDX_DECLARE_HANDLE(HKEY);
KDX_DECLARE_HANDLE(HSURF);
KDX_DECLARE_HANDLE(HBITMAP);
KDX_DECLARE_HANDLE(HPALETTE);
KDX_DECLARE_HANDLE(HDEV);
KDX_DECLARE_HANDLE(DHPDEV);
KDX_DECLARE_HANDLE(DHSURF);
KDX_DECLARE_HANDLE(HINSTANCE);
typedef HINSTANCE HMODULE;
typedef void* HLOCAL;
typedef DWORD REGSAM;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// Statuses of the engine's operations.
constexpr HRESULT S_OK = 0;
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
constexpr bool FAILED(HRESULT status) { return status < 0; }
constexpr bool SUCCEEDED(HRESULT status) { return status >= 0; }

struct RECTL {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};

struct POINTL {
    LONG x;
    LONG y;
};

struct SIZEL {
    LONG cx;
    LONG cy;
};

struct POINTFIX {
    FIX x;
    FIX y;
};

struct RECTFX {
    FIX xLeft;
    FIX yTop;
    FIX xRight;
    FIX yBottom;
};

static_assert(sizeof(RECTL) == 16, "RECTL is four 32-bit values");
static_assert(sizeof(POINTL) == 8 && sizeof(SIZEL) == 8 && sizeof(POINTFIX) == 8, "points are two 32-bit values");

// A palette entry as the platform stores it: red, green, blue, flags.
struct PALETTEENTRY {
    BYTE peRed;
    BYTE peGreen;
    BYTE peBlue;
    BYTE peFlags;
};
static_assert(sizeof(PALETTEENTRY) == 4, "palette entries are 4 bytes");
