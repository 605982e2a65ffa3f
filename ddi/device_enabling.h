// Device enabling: the mode list, the device's capability records, the screen
// surface and the colour masks of its pixels.
#pragma once

#include <cstdint>

#include "engine/mode_info.h"
#include "platform.h"

// Capability bits DrvEnablePDEV reports.
constexpr FLONG textCapsAntialiased = 0x1000000;  // antialiased text (the colour-mask query is registered)
constexpr FLONG textCapsQualifiedMode = 0x100;    // granted to modes QualifyTextMode accepts
constexpr FLONG textCapsReported = 0x1000300;     // the bits flTextCaps may carry
constexpr FLONG rasterCapsDirect = 0x801;
constexpr FLONG rasterCapsPalettized = 0x901;

// With records null: the bytes the mode list needs. Otherwise fills exactly
// byteCount bytes (which must be what the list needs) and returns it, or 0.
ULONG DrvGetModes(HANDLE driver, ULONG byteCount, DEVMODEW* modes);

// Returns the engine as the device handle, or null.
DHPDEV DrvEnablePDEV(DEVMODEW* mode, LPWSTR logicalAddress, ULONG patternCount, HSURF* patterns, ULONG capsSize,
                     ULONG* caps, ULONG infoSize, DEVINFO* info, HDEV hdev, LPWSTR deviceName, HANDLE driver);

// Announces the screen surface; its handle, or 0.
HSURF DrvEnableSurface(DHPDEV device);
void DrvDisableSurface(DHPDEV device);

// The screen's red, green and blue masks.
ULONG* DrvGetMasks(DHPDEV device);

// Whether a mode earns the text capability textCapsQualifiedMode. No mode of
// this driver does: 0.
uint32_t QualifyTextMode(const ModeInfo* mode, const ULONG* colorMasks, const PALETTEENTRY* entries,
                         uint16_t entryCount);
