// The LCD panel's engine: its one mode, the mapping of its frame buffer, the
// screen surface over it, off-screen surfaces and the choice of line
// function. The cursor operations live in software_cursor.cpp.
#include "device/kaveltadisp.h"

#include <cstring>
#include <new>

#include "ddi/module_state.h"
#include "raster/draw_line.h"
#include "raster/line_params.h"

namespace {

// The panel: 320 x 240 at 16 bits per pixel (RGB 5-6-5), 60 Hz.
constexpr int32_t panelWidth = 320;
constexpr int32_t panelHeight = 240;
constexpr int32_t panelBitsPerPixel = 16;
constexpr int32_t panelStride = panelWidth * panelBitsPerPixel / 8;
constexpr int32_t panelFrameBytes = panelStride * panelHeight;
constexpr int32_t panelFrequency = 60;
static_assert(panelStride == 640 && panelFrameBytes == 153600);

// Address space mapped for the frame buffer; more than the visible frame.
constexpr DWORD frameMappingSize = 0x40000;
constexpr DWORD frameMappingProtection = PAGE_READWRITE | PAGE_NOCACHE;

constexpr WCHAR virtualFrameBaseValue[] = u"LCDVirtualFrameBase";
constexpr WCHAR physicalFrameBaseValue[] = u"LCDPhysicalFrameBase";

constexpr ULONG panelGraphicsCaps = 0x1000000;  // antialiased text

constexpr int32_t paletteSize = 256;

// Reads a 4-byte registry value; true when the read succeeded. type gets the
// value's type.
bool ReadWord(HKEY key, const WCHAR* name, void* word, DWORD* type) {
    DWORD size = 4;
    return RegQueryValueExW(key, name, nullptr, type, static_cast<LPBYTE>(word), &size) == ERROR_SUCCESS;
}

}  // namespace

KAVELTADISP::KAVELTADISP()
    : modeInfo{},
      frameStride(0),
      frameBitsPerPixel(0),
      frameBuffer(nullptr),
      frameBufferSize(0),
      cursorDisabled(1),
      cursorShown(0),
      cursorRemoved(0),
      cursorRect{0, 0, 0, 0},
      cursorWidth(0),
      cursorHeight(0),
      hotSpotX(0),
      hotSpotY(0),
      saveUnder(nullptr),
      xorMask(nullptr),
      andMask(nullptr),
      constructed(false),
      reservation(nullptr) {
    screenWidth = panelWidth;
    frameStride = panelStride;
    frameBufferSize = panelFrameBytes;
    screenHeight = panelHeight;
    frameBitsPerPixel = panelBitsPerPixel;

    // A failed step leaves constructed false; the destructor then releases
    // whatever was taken before it.
    if (!InitializeHardware()) return;

    modeInfo = ModeInfo{0, screenWidth, screenHeight, frameBitsPerPixel, panelFrequency, Format16Bpp};
    currentMode = &modeInfo;

    primarySurface = new (std::nothrow) EngineSurface(screenWidth, screenHeight, frameBuffer, frameStride, Format16Bpp);
    if (!primarySurface) return;

    // The screen starts black.
    std::memset(primarySurface->bits, 0, static_cast<size_t>(frameBufferSize));

    // The cursor starts disabled, with no buffers (set above).
    constructed = true;
}

KAVELTADISP::~KAVELTADISP() {
    delete primarySurface;
    primarySurface = nullptr;
    ReleaseCursorBuffers();
    if (reservation) VirtualFree(reservation, 0, MEM_RELEASE);
    reservation = nullptr;
    frameBuffer = nullptr;
}

bool KAVELTADISP::InitializeHardware() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, registryPath, 0, 0, &key) != ERROR_SUCCESS) return false;
    DWORD type = REG_NONE;
    bool valuesRead = ReadWord(key, virtualFrameBaseValue, &frameBase, &type);
    // The physical address must be present, though nothing uses it. A
    // virtual address stored with another type is used as its bytes read.
    if (valuesRead && type == REG_DWORD) {
        uint32_t physicalFrameBase = 0;
        DWORD physicalType = REG_NONE;
        valuesRead = ReadWord(key, physicalFrameBaseValue, &physicalFrameBase, &physicalType);
    }
    RegCloseKey(key);
    if (!valuesRead) return false;

    void* reserved = VirtualAlloc(nullptr, frameMappingSize, MEM_RESERVE, PAGE_NOACCESS);
    if (!reserved) return false;
    // The registry value is a virtual address of the frame buffer.
    void* const source = reinterpret_cast<void*>(static_cast<uintptr_t>(frameBase));
    if (!VirtualCopy(reserved, source, frameMappingSize, frameMappingProtection)) {
        VirtualFree(reserved, 0, MEM_RELEASE);
        return false;
    }
    reservation = reserved;
    frameBuffer = static_cast<uint8_t*>(reserved);
    NKDbgPrintfW(u"--KAVELTADISP::InitializeHardware\r\n");
    return true;
}

HRESULT KAVELTADISP::QueryMode(ModeInfo* mode, int32_t index) {
    if (index != 0 || !mode) return E_INVALIDARG;
    *mode = modeInfo;
    return S_OK;
}

int32_t KAVELTADISP::ModeCount() { return 1; }

HRESULT KAVELTADISP::ApplyMode(int32_t index, HPALETTE* palette) {
    if (index != 0) return E_INVALIDARG;
    // The mode is already in force; only the palette of its bit fields is
    // handed out. A palette the subsystem cannot make fails the mode, with
    // the handle left as it was.
    if (palette) {
        const HPALETTE created = engineCallbacks.EngCreatePalette(PAL_MODE_BITFIELDS, 0, nullptr, screenColorMasks[0],
                                                                  screenColorMasks[1], screenColorMasks[2]);
        if (!created) return E_OUTOFMEMORY;
        *palette = created;
    }
    return S_OK;
}

HRESULT KAVELTADISP::LoadPalette(const PALETTEENTRY* entries, uint16_t first, uint16_t count) {
    // The 16-bit screen has no palette: only the range is checked.
    if (!entries || int32_t{first} + int32_t{count} > paletteSize) return E_INVALIDARG;
    return S_OK;
}

int32_t KAVELTADISP::InVerticalBlank() { return 0; }

ULONG KAVELTADISP::GraphicsCaps() { return panelGraphicsCaps; }

void KAVELTADISP::QueryVideoMemory(uint32_t* base, uint32_t* size) {
    if (base) *base = frameBase;
    if (size) *size = static_cast<uint32_t>(frameStride) * static_cast<uint32_t>(screenHeight);
}

HRESULT KAVELTADISP::CreateSurface(EngineSurface** surface, int32_t width, int32_t height, PixelFormat format,
                                   uint32_t flags) {
    if (!surface) return E_INVALIDARG;
    *surface = nullptr;
    // No off-screen video memory.
    if (flags & SurfaceInVideoMemory) return E_OUTOFMEMORY;
    // Formats without a depth (FormatNone, FormatRunLength) cannot be drawn.
    if (BitsPerPixel(format) == 0) return E_INVALIDARG;
    EngineSurface* created = new (std::nothrow) EngineSurface(width, height, format);
    if (!created) return E_OUTOFMEMORY;
    // Sizes that cannot be represented leave the pixels unallocated too.
    if (!created->bits) {
        delete created;
        return E_OUTOFMEMORY;
    }
    *surface = created;
    return S_OK;
}

HRESULT KAVELTADISP::PrepareLine(LineParams* params, int32_t phase) {
    if (params && (phase == 0 || phase == LinePhaseBegin))
        params->lineFunction = params->dest == primarySurface ? CursorAwareLine : DrawLine;
    return S_OK;
}

int32_t KAVELTADISP::ReservedE() { return 0; }

void KAVELTADISP::SyncBeforeAccess() {}
