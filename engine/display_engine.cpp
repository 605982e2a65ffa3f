/*
 * Gives the engine's optional operations a neutral default, so a derived class overrides just
 * those it supports. Most do nothing or return a fixed value. The two palette queries instead
 * depend on currentMode, which is null until a mode is set from outside this base class.
 */
#include "engine/display_engine.h"

DisplayEngine::DisplayEngine()
    : primarySurface(nullptr), screenWidth(0), screenHeight(0), currentMode(nullptr), primarySurfaceHandle(nullptr) {}

// Frees none of the pointers the object holds; their release is left to other code.
DisplayEngine::~DisplayEngine() {}

int32_t DisplayEngine::GetDefaultPalette(const PALETTEENTRY** entries, uint16_t* count) {
    *entries = nullptr;
    *count = 0;
    // A 4-bit mode gets the palette here, although IsPalettized answers true for exactly 8 bits.
    if (currentMode && currentMode->bitsPerPixel <= 8) {
        *entries = defaultPalette;
        *count = 256;
    }
    return *count != 0 ? 0 : 1;
}

bool DisplayEngine::IsPalettized() { return currentMode && currentMode->bitsPerPixel == 8; }

ULONG DisplayEngine::ContrastControl(ULONG, ULONG*) { return 1; }

void DisplayEngine::PowerHandler(BOOL) {}

ULONG DisplayEngine::DriverEscape(SURFOBJ*, ULONG, ULONG, PVOID, ULONG, PVOID) { return 0; }

ULONG DisplayEngine::GraphicsCaps() { return 0; }

void DisplayEngine::QueryVideoMemory(uint32_t*, uint32_t*) {}

void DisplayEngine::ReservedA() {}
int32_t DisplayEngine::ReservedB() { return 0; }
void DisplayEngine::ReservedC() {}
int32_t DisplayEngine::ReservedD() { return 0; }
int32_t DisplayEngine::ReservedE() { return 0; }
void DisplayEngine::SyncBeforeAccess() {}
int32_t DisplayEngine::ReservedF() { return 0; }
int32_t DisplayEngine::ReservedG() { return 0; }
HRESULT DisplayEngine::ReservedH() { return E_NOTIMPL; }
