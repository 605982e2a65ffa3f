// The display-driver interface between the graphics subsystem and a display
// driver: the records the subsystem passes, the engine callbacks it offers and
// the table of driver entry points. Field names are the platform's published
// ones; only the fields this driver uses are declared.
#pragma once

#include "platform_types.h"

// ---------------------------------------------------------------------------
// Surfaces
// ---------------------------------------------------------------------------

// Platform bitmap format codes (SURFOBJ::iBitmapFormat and the iFormat
// arguments of the surface callbacks).
constexpr ULONG BMF_1BPP = 1;
constexpr ULONG BMF_4BPP = 2;
constexpr ULONG BMF_8BPP = 3;
constexpr ULONG BMF_16BPP = 4;
constexpr ULONG BMF_24BPP = 5;
constexpr ULONG BMF_32BPP = 6;
// Run-length rows vary in length, so lDelta cannot be used to reach a row in these two formats.
constexpr ULONG BMF_4RLE = 7;
constexpr ULONG BMF_8RLE = 8;
// Numbered after the run-length codes, so a larger code does not mean a deeper pixel; depth has to
// be looked up, not compared.
constexpr ULONG BMF_2BPP = 9;

// SURFOBJ::iType
constexpr USHORT STYPE_BITMAP = 0;
constexpr USHORT STYPE_DEVICE = 1;
constexpr USHORT STYPE_DEVBITMAP = 3;

struct SURFOBJ {
    DHSURF dhsurf;      // the driver's own surface, or null for a subsystem bitmap
    HSURF hsurf;        // the subsystem's handle
    DHPDEV dhpdev;      // the driver's device (the engine object)
    HDEV hdev;
    SIZEL sizlBitmap;   // width and height in pixels
    ULONG cjBits;       // bytes of pixel memory
    PVOID pvBits;       // start of the pixel memory
    PVOID pvScan0;      // first byte of row 0 (the last block for bottom-up bitmaps)
    // Row y starts at pvScan0 + y * lDelta. Four bottom-up rows of 16 bytes have pvScan0 = pvBits
    // + 48 and lDelta = -16, so row 3 lands on pvBits. Keep y signed: an unsigned 32-bit product
    // wraps to a large positive offset on a 64-bit host.
    LONG lDelta;        // bytes from one row to the next; negative for bottom-up
    ULONG iUniq;
    ULONG iBitmapFormat;
    USHORT iType;
    USHORT fjBitmap;
};

// ---------------------------------------------------------------------------
// Clipping
// ---------------------------------------------------------------------------

constexpr BYTE DC_TRIVIAL = 0;
constexpr BYTE DC_RECT = 1;
// The only one of the three that needs the rectangles enumerated; for DC_RECT rclBounds is the
// whole clip, and for DC_TRIVIAL no clipping is needed.
constexpr BYTE DC_COMPLEX = 3;

constexpr ULONG CT_RECTANGLES = 0;

// In the four directions bit 0 means leftward and bit 1 upward, so 3 is both. The order matters
// when source and target overlap on one surface: a rectangle drawn too early overwrites pixels
// that later ones still have to read.
constexpr ULONG CD_RIGHTDOWN = 0;
constexpr ULONG CD_LEFTDOWN = 1;
constexpr ULONG CD_RIGHTUP = 2;
constexpr ULONG CD_LEFTUP = 3;
constexpr ULONG CD_ANY = 4;

struct CLIPOBJ {
    ULONG iUniq;
    RECTL rclBounds;
    BYTE iDComplexity;
    BYTE iFComplexity;
    BYTE iMode;
    BYTE fjOptions;
};

// The enumeration buffer the driver hands to CLIPOBJ_bEnum: a count followed
// by up to 50 rectangles.
constexpr ULONG ENUMRECTS_MAX = 50;
// Filled in batches: 120 rectangles can arrive as 50, 50 and 20. Only the first c entries of arcl
// are valid after a call.
struct ENUMRECTS {
    ULONG c;
    RECTL arcl[ENUMRECTS_MAX];
};
// 4 + 50 * 16 = 804. This also pins ULONG and LONG to 4 bytes on hosts whose own long has 8, and
// rules out padding after the count.
static_assert(sizeof(ENUMRECTS) == 804, "an enumeration buffer holds a count and 50 rectangles");

// ---------------------------------------------------------------------------
// Brushes
// ---------------------------------------------------------------------------

struct BRUSHOBJ {
    // Test for the pattern value before using this as a colour.
    ULONG iSolidColor;  // 0xFFFFFFFF for a pattern brush
    PVOID pvRbrush;     // the realized brush, once realized
};

// ---------------------------------------------------------------------------
// Colour translation and palettes
// ---------------------------------------------------------------------------

constexpr FLONG XO_TRIVIAL = 1;
constexpr FLONG XO_TABLE = 2;
constexpr FLONG XO_TO_MONO = 4;

constexpr USHORT PAL_INDEXED = 1;
constexpr USHORT PAL_BITFIELDS = 2;
constexpr USHORT PAL_RGB = 4;
constexpr USHORT PAL_BGR = 8;

// Which palette XLATEOBJ_cGetPalette reads.
constexpr ULONG XO_SRCPALETTE = 1;
constexpr ULONG XO_DESTPALETTE = 2;

struct XLATEOBJ {
    ULONG iUniq;
    FLONG flXlate;
    USHORT iSrcType;
    USHORT iDstType;
    ULONG cEntries;
    // Indexed by source pixel value when XO_TABLE is set, giving the target pixel; cEntries bounds
    // the index.
    ULONG* pulXlate;
};

// Opaque to the driver, which reads the colours by handing the pointer back to PALOBJ_cGetColors.
struct PALOBJ {
    ULONG ulReserved;
};

// EngCreatePalette modes.
constexpr ULONG PAL_MODE_INDEXED = 1;
// This mode has no colour list; the red, green and blue arguments carry channel masks, such as
// 0xF800, 0x07E0 and 0x001F for 5-6-5 pixels.
constexpr ULONG PAL_MODE_BITFIELDS = 2;

// ---------------------------------------------------------------------------
// Paths and lines
// ---------------------------------------------------------------------------

constexpr FLONG PD_BEGINSUBPATH = 0x1;
constexpr FLONG PD_ENDSUBPATH = 0x2;
constexpr FLONG PD_RESETSTYLE = 0x4;
// Asks for a closing line back to the subpath's first point, so that point must be remembered when
// the subpath spans several batches.
constexpr FLONG PD_CLOSEFIGURE = 0x8;
// Points come in threes, two controls and an end, with the curve starting at the point before
// them. A batch that begins a subpath has its start point in front, so 7 points there make two
// curves.
constexpr FLONG PD_BEZIERS = 0x10;

struct PATHOBJ {
    FLONG fl;
    ULONG cCurves;
};

struct PATHDATA {
    FLONG flags;
    ULONG count;
    // Coordinates are 28.4 fixed point: 16 units make one pixel, so 24 means 1.5 pixels.
    POINTFIX* pptfx;
};

// LA_GEOMETRIC in LINEATTRS::fl decides which member is valid: e for geometric lines, l for
// cosmetic ones. Reading the wrong one gives nonsense: a width of 1.0 read through l is
// 0x3F800000.
union FLOAT_LONG {
    FLOATL e;
    LONG l;
};

constexpr FLONG LA_GEOMETRIC = 0x1;
constexpr FLONG LA_ALTERNATE = 0x2;
// The style array then begins with a gap instead of a dash.
constexpr FLONG LA_STARTGAP = 0x4;
constexpr FLONG LA_STYLED = 0x8;

struct LINEATTRS {
    FLONG fl;
    ULONG iJoin;
    ULONG iEndCap;
    FLOAT_LONG elWidth;
    FLOATL eMiterLimit;
    ULONG cstyle;
    FLOAT_LONG* pstyle;
    // Where in the style array the line begins, so that dashes can run on from one stroke to the
    // next instead of restarting.
    FLOAT_LONG elStyleState;
};

// Opaque, and none of the engine callbacks declared here takes one, so the driver can only pass
// the pointer along.
struct XFORMOBJ {
    ULONG ulReserved;
};

// ROP2 codes (the low byte of a mix).
constexpr ULONG R2_BLACK = 1;
// Code minus 1 is a truth table whose bit number is pen * 2 + destination. R2_COPYPEN gives 12,
// binary 1100: set exactly where the pen is 1. R2_XORPEN gives 6, binary 0110. A 16-entry table
// therefore needs code - 1 as its index, since the codes run from 1 to 16.
constexpr ULONG R2_NOTMERGEPEN = 2;
constexpr ULONG R2_MASKNOTPEN = 3;
constexpr ULONG R2_NOTCOPYPEN = 4;
constexpr ULONG R2_MASKPENNOT = 5;
constexpr ULONG R2_NOT = 6;
constexpr ULONG R2_XORPEN = 7;
constexpr ULONG R2_NOTMASKPEN = 8;
constexpr ULONG R2_MASKPEN = 9;
constexpr ULONG R2_NOTXORPEN = 10;
constexpr ULONG R2_NOP = 11;
constexpr ULONG R2_MERGENOTPEN = 12;
constexpr ULONG R2_COPYPEN = 13;
constexpr ULONG R2_MERGEPENNOT = 14;
constexpr ULONG R2_MERGEPEN = 15;
constexpr ULONG R2_WHITE = 16;

// ---------------------------------------------------------------------------
// Modes and capabilities
// ---------------------------------------------------------------------------

constexpr size_t CCHDEVICENAME = 32;
constexpr size_t CCHFORMNAME = 32;

// A mode member counts only when its bit is set in dmFields; depth, width and height together are
// 0x001C0000.
constexpr DWORD DM_BITSPERPEL = 0x00040000;
constexpr DWORD DM_PELSWIDTH = 0x00080000;
constexpr DWORD DM_PELSHEIGHT = 0x00100000;
constexpr DWORD DM_DISPLAYFLAGS = 0x00200000;
constexpr DWORD DM_DISPLAYFREQUENCY = 0x00400000;

// The mode description; the driver's private data (dmDriverExtra bytes)
// follows it directly.
struct DEVMODEW {
    WCHAR dmDeviceName[CCHDEVICENAME];
    WORD dmSpecVersion;
    WORD dmDriverVersion;
    WORD dmSize;
    // Bytes of private data after the dmSize bytes of this record. In a packed list the next
    // record is dmSize + dmDriverExtra further on, so with 8 extra bytes the step is 200, not
    // sizeof(DEVMODEW).
    WORD dmDriverExtra;
    DWORD dmFields;
    SHORT dmOrientation;
    SHORT dmPaperSize;
    SHORT dmPaperLength;
    SHORT dmPaperWidth;
    SHORT dmScale;
    SHORT dmCopies;
    SHORT dmDefaultSource;
    SHORT dmPrintQuality;
    SHORT dmColor;
    SHORT dmDuplex;
    SHORT dmYResolution;
    SHORT dmTTOption;
    SHORT dmCollate;
    WCHAR dmFormName[CCHFORMNAME];
    WORD dmLogPixels;
    DWORD dmBitsPerPel;
    DWORD dmPelsWidth;
    DWORD dmPelsHeight;
    DWORD dmDisplayFlags;
    DWORD dmDisplayFrequency;
    DWORD dmDisplayOrientation;
};
static_assert(sizeof(DEVMODEW) == 192, "the mode description is 192 bytes");
// 64 bytes of name, four WORDs, dmFields, thirteen SHORTs, 64 bytes of form name and one WORD make
// 64 + 8 + 4 + 26 + 64 + 2 = 168. The printer members therefore have to stay, even where a display
// driver has no use for them.
static_assert(offsetof(DEVMODEW, dmBitsPerPel) == 168, "mode fields at their platform offsets");

// Reaches DrvEnablePDEV as the ULONG pointer caps with its length in capsSize. The members are
// built from 4-byte values, so the record can be filled as an array of ULONG.
struct GDIINFO {
    ULONG ulVersion;
    ULONG ulTechnology;
    ULONG ulHorzSize;
    ULONG ulVertSize;
    ULONG ulHorzRes;
    ULONG ulVertRes;
    ULONG cBitsPixel;
    ULONG cPlanes;
    ULONG ulNumColors;
    FLONG flRaster;
    ULONG ulLogPixelsX;
    ULONG ulLogPixelsY;
    FLONG flTextCaps;
    ULONG ulDACRed;
    ULONG ulDACGreen;
    ULONG ulDACBlue;
    ULONG ulAspectX;
    ULONG ulAspectY;
    // The diagonal belonging to ulAspectX and ulAspectY; square pixels given as 36 and 36 have 51
    // here, the rounded root of 2592.
    ULONG ulAspectXY;
    LONG xStyleStep;
    LONG yStyleStep;
    LONG denStyleStep;
    POINTL ptlPhysOffset;
    SIZEL szlPhysSize;
    ULONG ulNumPalReg;
    ULONG ulDevicePelsDPI;
    ULONG ulPrimaryOrder;
    ULONG ulHTPatternSize;
    ULONG ulHTOutputFormat;
    ULONG flHTFlags;
    ULONG ulVRefresh;
    ULONG ulDesktopHorzRes;
    ULONG ulDesktopVertRes;
    ULONG ulBltAlignment;
};

struct DEVINFO {
    FLONG flGraphicsCaps;
    ULONG cFonts;
    ULONG iDitherFormat;
    ULONG cxDither;
    ULONG cyDither;
    // A handle made with EngCreatePalette, so the callbacks must already be stored when
    // DrvEnablePDEV runs.
    HPALETTE hpalDefault;
};

// Escapes.
constexpr ULONG QUERYESCSUPPORT = 8;

// DrvSetPointerShape results.
constexpr ULONG SPS_ERROR = 0;
// A refusal rather than a failure: the subsystem then draws the pointer itself.
constexpr ULONG SPS_DECLINE = 1;
constexpr ULONG SPS_ACCEPT_NOEXCLUDE = 2;
// For a pointer drawn into the frame buffer: the subsystem has to keep drawing away from the
// rectangle reported back, or the pointer image would be damaged.
constexpr ULONG SPS_ACCEPT_EXCLUDE = 3;

// ---------------------------------------------------------------------------
// Engine callbacks, in the order the subsystem hands them over.
// ---------------------------------------------------------------------------

typedef PVOID (*PFN_BRUSHOBJ_pvAllocRbrush)(BRUSHOBJ* brush, ULONG cj);
// Realizes the brush on demand: with no realization yet, the subsystem calls DrvRealizeBrush
// before this returns, so the driver is re-entered in the middle of a drawing call. The result is
// null when realization fails.
typedef PVOID (*PFN_BRUSHOBJ_pvGetRbrush)(BRUSHOBJ* brush);
typedef ULONG (*PFN_CLIPOBJ_cEnumStart)(CLIPOBJ* clip, BOOL all, ULONG type, ULONG direction, ULONG limit);
// cj is the buffer size in bytes, 804 for an ENUMRECTS. A FALSE result means no further batch; the
// buffer just filled may still hold rectangles, so draw first and test afterwards.
// CLIPOBJ_cEnumStart comes before the first call.
typedef BOOL (*PFN_CLIPOBJ_bEnum)(CLIPOBJ* clip, ULONG cj, ULONG* buffer);
typedef ULONG (*PFN_PALOBJ_cGetColors)(PALOBJ* palette, ULONG start, ULONG count, ULONG* colors);
typedef void (*PFN_PATHOBJ_vEnumStart)(PATHOBJ* path);
// As with CLIPOBJ_bEnum, the batch that comes with FALSE still has to be drawn.
typedef BOOL (*PFN_PATHOBJ_bEnum)(PATHOBJ* path, PATHDATA* data);
typedef void (*PFN_PATHOBJ_vGetBounds)(PATHOBJ* path, RECTFX* bounds);
typedef ULONG (*PFN_XLATEOBJ_cGetPalette)(XLATEOBJ* xlate, ULONG which, ULONG count, ULONG* entries);
typedef HSURF (*PFN_EngCreateDeviceSurface)(DHSURF surface, SIZEL size, ULONG format);
// Gives up the subsystem's handle only; the memory behind the driver's DHSURF remains the driver's
// to free.
typedef BOOL (*PFN_EngDeleteSurface)(HSURF surface);
typedef HBITMAP (*PFN_EngCreateDeviceBitmap)(DHSURF surface, SIZEL size, ULONG format);
typedef HPALETTE (*PFN_EngCreatePalette)(ULONG mode, ULONG count, ULONG* colors, FLONG red, FLONG green,
                                         FLONG blue);

struct ENGCALLBACKS {
    PFN_BRUSHOBJ_pvAllocRbrush BRUSHOBJ_pvAllocRbrush;
    PFN_BRUSHOBJ_pvGetRbrush BRUSHOBJ_pvGetRbrush;
    PFN_CLIPOBJ_cEnumStart CLIPOBJ_cEnumStart;
    PFN_CLIPOBJ_bEnum CLIPOBJ_bEnum;
    PFN_PALOBJ_cGetColors PALOBJ_cGetColors;
    PFN_PATHOBJ_vEnumStart PATHOBJ_vEnumStart;
    PFN_PATHOBJ_bEnum PATHOBJ_bEnum;
    PFN_PATHOBJ_vGetBounds PATHOBJ_vGetBounds;  // handed over, never called by this driver
    PFN_XLATEOBJ_cGetPalette XLATEOBJ_cGetPalette;
    PFN_EngCreateDeviceSurface EngCreateDeviceSurface;
    PFN_EngDeleteSurface EngDeleteSurface;
    PFN_EngCreateDeviceBitmap EngCreateDeviceBitmap;
    PFN_EngCreatePalette EngCreatePalette;
};
// Checks the count, not the order: two swapped entries still pass, and calls would then go to the
// wrong function.
static_assert(sizeof(ENGCALLBACKS) == 13 * sizeof(void*), "thirteen engine callbacks");

// ---------------------------------------------------------------------------
// Driver entry points, in the order of the entry-point table.
// ---------------------------------------------------------------------------

typedef DHPDEV (*PFN_DrvEnablePDEV)(DEVMODEW* mode, LPWSTR logicalAddress, ULONG patternCount, HSURF* patterns,
                                    ULONG capsSize, ULONG* caps, ULONG infoSize, DEVINFO* info, HDEV hdev,
                                    LPWSTR deviceName, HANDLE driver);
typedef void (*PFN_DrvDisablePDEV)(DHPDEV device);
typedef HSURF (*PFN_DrvEnableSurface)(DHPDEV device);
// Teardown mirrors setup: DrvEnablePDEV, DrvEnableSurface, then DrvDisableSurface and last
// DrvDisablePDEV, which invalidates the device pointer.
typedef void (*PFN_DrvDisableSurface)(DHPDEV device);
typedef HBITMAP (*PFN_DrvCreateDeviceBitmap)(DHPDEV device, SIZEL size, ULONG format);
typedef void (*PFN_DrvDeleteDeviceBitmap)(DHSURF surface);
typedef BOOL (*PFN_DrvRealizeBrush)(BRUSHOBJ* brush, SURFOBJ* target, SURFOBJ* pattern, SURFOBJ* mask,
                                    XLATEOBJ* xlate, ULONG hatch);
typedef BOOL (*PFN_DrvStrokePath)(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* transform,
                                  BRUSHOBJ* brush, POINTL* brushOrigin, LINEATTRS* attributes, MIX mix);
typedef BOOL (*PFN_DrvFillPath)(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, BRUSHOBJ* brush,
                                POINTL* brushOrigin, MIX mix, FLONG options);
// mix holds two ROP2 codes, foreground in the low byte and background in the next, so 0x0D0D is a
// plain copy of the brush.
typedef BOOL (*PFN_DrvPaint)(SURFOBJ* surface, CLIPOBJ* clip, BRUSHOBJ* brush, POINTL* brushOrigin, MIX mix);
// rop4 packs two ternary codes: the low byte applies where the mask is 1, the next byte where it
// is 0. 0xCCCC copies the source throughout; 0xAACC copies it under the mask and leaves other
// pixels alone.
typedef BOOL (*PFN_DrvBitBlt)(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                              RECTL* destRect, POINTL* sourcePoint, POINTL* maskPoint, BRUSHOBJ* brush,
                              POINTL* brushOrigin, ROP4 rop4);
typedef BOOL (*PFN_DrvCopyBits)(SURFOBJ* target, SURFOBJ* source, CLIPOBJ* clip, XLATEOBJ* xlate,
                                RECTL* destRect, POINTL* sourcePoint);
typedef BOOL (*PFN_DrvAnyBlt)(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate,
                              POINTL* halftoneOrigin, RECTL* destRect, RECTL* sourceRect, POINTL* maskPoint,
                              BRUSHOBJ* brush, POINTL* brushOrigin, ROP4 rop4, ULONG mode, ULONG flags);
// transparentColor is a pixel value in the source's format, so compare it before translating
// through xlate.
typedef BOOL (*PFN_DrvTransparentBlt)(SURFOBJ* target, SURFOBJ* source, CLIPOBJ* clip, XLATEOBJ* xlate,
                                      RECTL* destRect, RECTL* sourceRect, ULONG transparentColor);
typedef BOOL (*PFN_DrvSetPalette)(DHPDEV device, PALOBJ* palette, FLONG flags, ULONG first, ULONG count);
// mask stacks an AND half above an XOR half, so a pointer 32 rows high comes with a mask of 64
// rows.
typedef ULONG (*PFN_DrvSetPointerShape)(SURFOBJ* surface, SURFOBJ* mask, SURFOBJ* colour, XLATEOBJ* xlate,
                                        LONG hotX, LONG hotY, LONG x, LONG y, RECTL* rect, FLONG flags);
// An x of -1 hides the pointer instead of moving it.
typedef void (*PFN_DrvMovePointer)(SURFOBJ* surface, LONG x, LONG y, RECTL* rect);
// With modes null the result is the byte count needed, so the caller can size its buffer for a
// second call.
typedef ULONG (*PFN_DrvGetModes)(HANDLE driver, ULONG byteCount, DEVMODEW* modes);
typedef ULONG (*PFN_DrvRealizeColor)(USHORT type, ULONG count, ULONG* entries, ULONG rgb);
typedef ULONG* (*PFN_DrvGetMasks)(DHPDEV device);
typedef ULONG (*PFN_DrvUnrealizeColor)(USHORT type, ULONG count, ULONG* entries, ULONG value);
typedef ULONG (*PFN_DrvContrastControl)(DHPDEV device, ULONG command, ULONG* value);
typedef void (*PFN_DrvPowerHandler)(DHPDEV device, BOOL off);
typedef BOOL (*PFN_DrvEndDoc)(SURFOBJ* surface, FLONG flags);
typedef BOOL (*PFN_DrvStartDoc)(SURFOBJ* surface, LPWSTR name, DWORD jobId);
typedef BOOL (*PFN_DrvStartPage)(SURFOBJ* surface);
// For QUERYESCSUPPORT the input is itself an escape code, and the result says whether that code is
// supported.
typedef ULONG (*PFN_DrvEscape)(DHPDEV device, SURFOBJ* surface, ULONG code, ULONG inSize, PVOID input,
                               ULONG outSize, PVOID output);

// The subsystem finds entry points by position, so a new member in the middle would shift the
// later ones.
struct DRVENABLEDATA {
    PFN_DrvEnablePDEV DrvEnablePDEV;
    PFN_DrvDisablePDEV DrvDisablePDEV;
    PFN_DrvEnableSurface DrvEnableSurface;
    PFN_DrvDisableSurface DrvDisableSurface;
    PFN_DrvCreateDeviceBitmap DrvCreateDeviceBitmap;
    PFN_DrvDeleteDeviceBitmap DrvDeleteDeviceBitmap;
    PFN_DrvRealizeBrush DrvRealizeBrush;
    PFN_DrvStrokePath DrvStrokePath;
    PFN_DrvFillPath DrvFillPath;
    PFN_DrvPaint DrvPaint;
    PFN_DrvBitBlt DrvBitBlt;
    PFN_DrvCopyBits DrvCopyBits;
    PFN_DrvAnyBlt DrvAnyBlt;
    PFN_DrvTransparentBlt DrvTransparentBlt;
    PFN_DrvSetPalette DrvSetPalette;
    PFN_DrvSetPointerShape DrvSetPointerShape;
    PFN_DrvMovePointer DrvMovePointer;
    PFN_DrvGetModes DrvGetModes;
    PFN_DrvRealizeColor DrvRealizeColor;
    PFN_DrvGetMasks DrvGetMasks;
    PFN_DrvUnrealizeColor DrvUnrealizeColor;
    PFN_DrvContrastControl DrvContrastControl;
    PFN_DrvPowerHandler DrvPowerHandler;
    PFN_DrvEndDoc DrvEndDoc;
    PFN_DrvStartDoc DrvStartDoc;
    PFN_DrvStartPage DrvStartPage;
    PFN_DrvEscape DrvEscape;
    PVOID Reserved;  // the 28th entry; always null
};
static_assert(sizeof(DRVENABLEDATA) == 28 * sizeof(void*), "the entry-point table holds 28 pointers");

// The engine version the driver accepts, and the two table sizes it fills.
constexpr ULONG DDI_DRIVER_VERSION = 0x40001;
// Covers the table through DrvEscape. A caller passing this size has no room for Reserved, and
// storing the 28th pointer would write past its buffer. With 8-byte pointers the sizes are 216 and
// 224.
constexpr ULONG DRVENABLEDATA_SHORT_SIZE = 27 * sizeof(void*);
constexpr ULONG DRVENABLEDATA_FULL_SIZE = 28 * sizeof(void*);

// The exported functions of a display driver.
typedef BOOL (*PFN_DllMain)(HINSTANCE module, DWORD reason, LPVOID reserved);
typedef BOOL (*PFN_DisplayInit)(LPCWSTR registryPath);
// The first exchange between the two sides: the driver fills enableData within size bytes and
// takes its engine functions from callbacks.
typedef BOOL (*PFN_DrvEnableDriver)(ULONG engineVersion, ULONG size, DRVENABLEDATA* enableData,
                                    ENGCALLBACKS* callbacks);

constexpr DWORD DLL_PROCESS_DETACH = 0;
constexpr DWORD DLL_PROCESS_ATTACH = 1;
// The two thread notifications stop once the module has called DisableThreadLibraryCalls
// successfully; the process ones still arrive.
constexpr DWORD DLL_THREAD_ATTACH = 2;
constexpr DWORD DLL_THREAD_DETACH = 3;
