// The simulated graphics subsystem's own state: what the engine callbacks
// need beyond the records they are given (the device and the driver's brush
// realization entry), and the objects the subsystem creates for the driver:
// the screen and device-bitmap surfaces of EngCreateDeviceSurface and
// EngCreateDeviceBitmap, and the palettes of EngCreatePalette. One per
// process; the Display sets it up and clears it.
#pragma once

#include <cstddef>

#include "host/palette.h"
#include "platform.h"

namespace kdxhost {

struct SubsystemContext {
    DHPDEV device = nullptr;                     // dhpdev of the surfaces the subsystem creates
    PFN_DrvRealizeBrush realizeBrush = nullptr;  // the driver's entry, once the table is known
    SURFOBJ* defaultBrushTarget = nullptr;       // a brush without a target is realized for this
};
SubsystemContext& Subsystem();

// A surface the subsystem created for the driver: the screen (STYPE_DEVICE)
// or a device bitmap (STYPE_DEVBITMAP); null for an unknown handle.
SURFOBJ* FindDeviceSurface(HSURF handle);
size_t LiveDeviceSurfaceCount();

// A palette the driver created with EngCreatePalette; null for an unknown
// handle.
const Palette* FindCreatedPalette(HPALETTE handle);
size_t CreatedPaletteCount();

// Releases every surface and palette the subsystem created and clears the
// context (the driver is gone).
void ResetSubsystem();

namespace detail {
HSURF CreateDeviceSurface(DHSURF dhsurf, SIZEL size, ULONG format, USHORT type);
bool DeleteDeviceSurface(HSURF handle);
HPALETTE CreatePalette(ULONG mode, ULONG count, const ULONG* colours, FLONG red, FLONG green, FLONG blue);
}  // namespace detail

}  // namespace kdxhost
