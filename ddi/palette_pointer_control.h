// Entry points that do no drawing of their own: palette changes, the pointer's
// shape and position, contrast and power requests and escapes. Each unpacks
// the graphics subsystem's arguments and calls one engine operation.
#pragma once

#include "platform.h"

// The two private escapes this driver answers itself; what they stand for
// beyond these answers is not the driver's concern.
constexpr ULONG PrivateEscape6201 = 6201;  // reads a 32-bit value and changes nothing
constexpr ULONG PrivateEscape6202 = 6202;  // writes the 32-bit value privateEscape6202Answer
constexpr ULONG privateEscape6202Answer = 1500;
// What an escape returns when it cannot do what was asked.
constexpr ULONG EscapeFailed = 0xFFFFFFFF;

BOOL DrvSetPalette(DHPDEV device, PALOBJ* palette, FLONG flags, ULONG first, ULONG count);
ULONG DrvSetPointerShape(SURFOBJ* surface, SURFOBJ* mask, SURFOBJ* colour, XLATEOBJ* xlate, LONG hotX, LONG hotY,
                         LONG x, LONG y, RECTL* rect, FLONG flags);
void DrvMovePointer(SURFOBJ* surface, LONG x, LONG y, RECTL* rect);
ULONG DrvContrastControl(DHPDEV device, ULONG command, ULONG* value);
void DrvPowerHandler(DHPDEV device, BOOL off);
ULONG DrvEscape(DHPDEV device, SURFOBJ* surface, ULONG code, ULONG inSize, PVOID input, ULONG outSize,
                PVOID output);
