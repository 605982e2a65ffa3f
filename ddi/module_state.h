// The driver's module state: one instance per load of the library, shared by
// the entry points. Nothing here is synchronised; the graphics subsystem calls
// the driver one request at a time.
#pragma once

#include <cstdint>

#include "platform.h"

class DisplayEngine;
class KAVELTADISP;

constexpr size_t registryPathLength = 256;

// Path of the driver's key under HKEY_LOCAL_MACHINE.
extern WCHAR registryPath[registryPathLength];

// The engine callbacks saved by DrvEnableDriver; every call into the
// graphics subsystem goes through them.
extern ENGCALLBACKS engineCallbacks;

// Red, green and blue masks of the screen's RGB 5-6-5 pixels.
extern ULONG screenColorMasks[3];

// Result of registering the colour-mask query at enable time.
extern int32_t maskQueryRegistered;

// Device enabling state.
extern uint32_t firstEnablePending;  // the colour caches have not been created yet
extern uint32_t textModeQualified;
extern uint32_t driverCaps;

// The single engine object, created on first use; null when it cannot be
// created. The argument does not influence the result.
DisplayEngine* GetEngine(HANDLE deviceHandle);

// Stores the three screen colour masks; registered with the glyph blender.
void QueryColorMasks(ULONG* red, ULONG* green, ULONG* blue);
