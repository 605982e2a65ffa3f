// The abstract engine: every drawing request ends in one object of a class
// derived from this one. The driver interface holds a pointer to it and talks
// to it only through these virtual operations, in this fixed order.
#pragma once

#include <cstdint>

#include "engine/engine_surface.h"
#include "engine/mode_info.h"
#include "platform.h"

struct BltParams;
struct LineParams;

// CreateSurface flags
constexpr uint32_t SurfaceInVideoMemory = 1;
constexpr uint32_t SurfaceSystemMemory = 2;

class DisplayEngine {
public:
    DisplayEngine();
    virtual ~DisplayEngine();

    virtual HRESULT BeginBlit(BltParams* params) = 0;
    virtual HRESULT EndBlit(BltParams* params) = 0;
    virtual HRESULT PrepareLine(LineParams* params, int32_t phase) = 0;
    virtual HRESULT CreateSurface(EngineSurface** surface, int32_t width, int32_t height, PixelFormat format,
                                  uint32_t flags) = 0;
    virtual HRESULT SetCursorShape(EngineSurface* mask, EngineSurface* colour, int32_t hotX, int32_t hotY,
                                   int32_t width, int32_t height) = 0;
    virtual HRESULT MoveCursor(int32_t x, int32_t y) = 0;
    virtual HRESULT LoadPalette(const PALETTEENTRY* entries, uint16_t first, uint16_t count) = 0;
    // 0 when a palette was given, 1 when none was.
    virtual int32_t GetDefaultPalette(const PALETTEENTRY** entries, uint16_t* count);
    virtual HRESULT QueryMode(ModeInfo* mode, int32_t index) = 0;
    virtual int32_t ModeCount() = 0;
    virtual HRESULT ApplyMode(int32_t index, HPALETTE* palette) = 0;
    virtual int32_t InVerticalBlank() = 0;
    virtual bool IsPalettized();
    virtual ULONG ContrastControl(ULONG command, ULONG* value);
    virtual void PowerHandler(BOOL off);
    virtual ULONG DriverEscape(SURFOBJ* surface, ULONG code, ULONG inSize, PVOID input, ULONG outSize,
                               PVOID output);
    virtual ULONG GraphicsCaps();
    virtual void QueryVideoMemory(uint32_t* base, uint32_t* size);
    virtual void ReservedA();
    virtual int32_t ReservedB();
    virtual void ReservedC();
    virtual int32_t ReservedD();
    virtual int32_t ReservedE();
    virtual void SyncBeforeAccess();
    virtual int32_t ReservedF();
    virtual int32_t ReservedG();
    virtual HRESULT ReservedH();

    DisplayEngine(const DisplayEngine&) = delete;
    DisplayEngine& operator=(const DisplayEngine&) = delete;

    EngineSurface* primarySurface;
    int32_t screenWidth;
    int32_t screenHeight;
    ModeInfo* currentMode;
    HSURF primarySurfaceHandle;
};

// The default 256-colour palette handed out for modes of 8 bits or fewer.
extern const PALETTEENTRY defaultPalette[256];
