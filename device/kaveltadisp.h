// The LCD panel's engine: a fixed 320 x 240 mode at 16 bits per pixel (RGB
// 5-6-5), a frame buffer mapped from the address the registry gives, and a
// software cursor drawn into that frame buffer.
#pragma once

#include <cstdint>

#include "engine/display_engine.h"
#include "platform.h"

struct CursorBuffers;
struct CursorScreen;

class KAVELTADISP : public DisplayEngine {
public:
    KAVELTADISP();
    ~KAVELTADISP() override;

    // False when construction failed (registry, mapping or screen surface);
    // the creator then discards the object.
    bool Constructed() const { return constructed; }

    HRESULT BeginBlit(BltParams* params) override;
    HRESULT EndBlit(BltParams* params) override;
    HRESULT PrepareLine(LineParams* params, int32_t phase) override;
    HRESULT CreateSurface(EngineSurface** surface, int32_t width, int32_t height, PixelFormat format,
                          uint32_t flags) override;
    HRESULT SetCursorShape(EngineSurface* mask, EngineSurface* colour, int32_t hotX, int32_t hotY, int32_t width,
                           int32_t height) override;
    HRESULT MoveCursor(int32_t x, int32_t y) override;
    HRESULT LoadPalette(const PALETTEENTRY* entries, uint16_t first, uint16_t count) override;
    HRESULT QueryMode(ModeInfo* mode, int32_t index) override;
    int32_t ModeCount() override;
    HRESULT ApplyMode(int32_t index, HPALETTE* palette) override;
    int32_t InVerticalBlank() override;
    ULONG GraphicsCaps() override;
    void QueryVideoMemory(uint32_t* base, uint32_t* size) override;
    int32_t ReservedE() override;
    void SyncBeforeAccess() override;

    // Software cursor (also used by the line gate).
    void DrawCursor();
    void EraseCursor();
    // True when r meets the cursor rectangle (strict comparisons, r as given).
    bool MeetsCursor(const RECTL& r) const;
    // The normalised area of an operation's rectangle; the cursor's own
    // rectangle when there is none.
    RECTL OperationArea(const RECTL* rect) const;

    ModeInfo modeInfo;
    int32_t frameStride;
    int32_t frameBitsPerPixel;
    uint8_t* frameBuffer;
    int32_t frameBufferSize;
    uint32_t cursorDisabled;
    uint32_t cursorShown;
    uint32_t cursorRemoved;
    RECTL cursorRect;
    int32_t cursorWidth;
    int32_t cursorHeight;
    int32_t hotSpotX;
    int32_t hotSpotY;
    uint8_t* saveUnder;
    uint8_t* xorMask;
    uint8_t* andMask;

private:
    bool InitializeHardware();
    void ReleaseCursorBuffers();
    // Whether DrawCursor and EraseCursor would act now.
    bool CanDrawCursor() const;
    bool CanEraseCursor() const;
    // The screen and the cursor's buffers, for a pass over the frame buffer.
    CursorScreen CursorScreenOf() const;
    CursorBuffers CursorBuffersOf() const;

    bool constructed;
    void* reservation;  // the address space the frame buffer is mapped into
};

// The value of "LCDVirtualFrameBase" as last read.
extern uint32_t frameBase;

// The line function installed for lines on the screen: takes the cursor off
// when the line's bounding box meets it, draws, and puts it back.
HRESULT CursorAwareLine(DisplayEngine* engine, const LineParams* params);
