#include "ddi/device_enabling.h"

#include <cstring>

#include "ddi/engine_access.h"
#include "ddi/mode_record.h"
#include "ddi/module_state.h"
#include "engine/color_translation.h"
#include "engine/display_engine.h"

namespace {

// The device handle is the engine object itself.
DisplayEngine* EngineOf(DHPDEV device) { return reinterpret_cast<DisplayEngine*>(device); }

// The driver data that follows a mode description.
ModeInfo* PrivateModeOf(DEVMODEW* record) { return &reinterpret_cast<ModeRecord*>(record)->mode; }

// 2 to the power bitsPerPixel; 0 when that does not fit in 32 bits.
ULONG ColourCount(DWORD bitsPerPixel) { return bitsPerPixel < 32 ? ULONG{1} << bitsPerPixel : 0; }

}  // namespace

ULONG DrvGetModes(HANDLE driver, ULONG byteCount, DEVMODEW* modes) {
    DisplayEngine* const engine = GetEngine(driver);
    if (!engine) return 0;
    const int32_t modeCount = engine->ModeCount();
    const uint64_t needed = modeCount > 0 ? uint64_t{modeRecordSize} * static_cast<uint64_t>(modeCount) : 0;
    if (needed > UINT32_MAX) return 0;
    if (!modes) return static_cast<ULONG>(needed);
    if (byteCount != needed) return 0;

    std::memset(modes, 0, byteCount);
    ModeRecord* const records = reinterpret_cast<ModeRecord*>(modes);
    for (int32_t i = 0; i < modeCount; ++i) {
        ModeRecord& record = records[i];
        engine->QueryMode(&record.mode, i);
        DEVMODEW& devmode = record.devmode;
        std::memcpy(devmode.dmDeviceName, modeDeviceName, sizeof(modeDeviceName));
        devmode.dmSize = sizeof(DEVMODEW);
        devmode.dmDriverExtra = modeDriverExtra;
        devmode.dmFields = modeRecordFields;
        devmode.dmBitsPerPel = static_cast<DWORD>(record.mode.bitsPerPixel);
        devmode.dmPelsWidth = static_cast<DWORD>(record.mode.width);
        devmode.dmPelsHeight = static_cast<DWORD>(record.mode.height);
        devmode.dmDisplayFrequency = static_cast<DWORD>(record.mode.frequency);
    }
    return byteCount;
}

DHPDEV DrvEnablePDEV(DEVMODEW* pdm, LPWSTR, ULONG, HSURF*, ULONG, ULONG* caps, ULONG, DEVINFO* info, HDEV, LPWSTR,
                     HANDLE driver) {
    if (!pdm || !caps) return nullptr;
    DisplayEngine* const engine = GetEngine(driver);
    if (!engine) return nullptr;

    // A first enable that fails leaves no device behind, so nobody will
    // disable it: it releases the caches it made and the engine (with its
    // frame-buffer mapping) itself. A later enable, made while an earlier one
    // is in use, has built nothing of its own to release.
    bool firstEnable = false;
    if (firstEnablePending) {
        if (!CreateColorCaches()) {
            ReleaseEngineAndCaches();
            return nullptr;
        }
        firstEnablePending = 0;
        firstEnable = true;
    }

    if (pdm->dmDriverExtra == modeDriverExtra && info) {
        if (FAILED(engine->ApplyMode(PrivateModeOf(pdm)->modeId, &info->hpalDefault))) {
            if (firstEnable) ReleaseEngineAndCaches();
            return nullptr;
        }
    }

    GDIINFO& gdi = *reinterpret_cast<GDIINFO*>(caps);
    gdi.ulVersion = DDI_DRIVER_VERSION;
    gdi.ulTechnology = 1;  // a raster display
    gdi.ulHorzSize = 64;   // millimetres
    gdi.ulVertSize = 60;
    gdi.ulHorzRes = pdm->dmPelsWidth;
    gdi.ulVertRes = pdm->dmPelsHeight;
    gdi.cBitsPixel = pdm->dmBitsPerPel;
    gdi.cPlanes = 1;
    gdi.ulNumColors = ColourCount(pdm->dmBitsPerPel);
    gdi.flRaster = engine->IsPalettized() ? rasterCapsPalettized : rasterCapsDirect;
    gdi.ulLogPixelsX = 96;
    gdi.ulLogPixelsY = 96;
    gdi.ulAspectX = 1;
    gdi.ulAspectY = 1;
    gdi.ulAspectXY = 1;

    // Whether the mode earns the qualified-text bit is decided once, at the
    // first enable that has a DEVINFO.
    if (firstEnable && info) {
        ModeInfo current{};
        engine->QueryMode(&current, engine->currentMode ? engine->currentMode->modeId : 0);
        const PALETTEENTRY* entries = nullptr;
        uint16_t entryCount = 0;
        engine->GetDefaultPalette(&entries, &entryCount);
        textModeQualified = QualifyTextMode(&current, screenColorMasks, entries, entryCount);
    }

    if (pdm->dmBitsPerPel > 8 && maskQueryRegistered) driverCaps = textCapsAntialiased;
    if (pdm->dmBitsPerPel >= 8 && textModeQualified) driverCaps |= textCapsQualifiedMode;

    const FLONG graphicsCaps = engine->GraphicsCaps() | driverCaps;
    gdi.flTextCaps = graphicsCaps & textCapsReported;
    if (info) info->flGraphicsCaps = graphicsCaps;
    return reinterpret_cast<DHPDEV>(engine);
}

HSURF DrvEnableSurface(DHPDEV device) {
    DisplayEngine* const engine = EngineOf(device);
    if (!engine || !engine->primarySurface) return nullptr;
    EngineSurface* const screen = engine->primarySurface;
    const HSURF handle = engineCallbacks.EngCreateDeviceSurface(
        reinterpret_cast<DHSURF>(screen), SIZEL{engine->screenWidth, engine->screenHeight},
        PlatformCodeOfPixelFormat(screen->format));
    engine->primarySurfaceHandle = handle;
    return handle;
}

void DrvDisableSurface(DHPDEV device) {
    DisplayEngine* const engine = EngineOf(device);
    if (!engine) return;
    engineCallbacks.EngDeleteSurface(engine->primarySurfaceHandle);
    engine->primarySurfaceHandle = nullptr;
}

ULONG* DrvGetMasks(DHPDEV) { return screenColorMasks; }

uint32_t QualifyTextMode(const ModeInfo*, const ULONG*, const PALETTEENTRY*, uint16_t) { return 0; }
