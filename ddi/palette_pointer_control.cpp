#include "ddi/palette_pointer_control.h"

#include <cstdint>
#include <cstring>

#include "ddi/module_state.h"
#include "ddi/surface_wrapper.h"
#include "engine/display_engine.h"

namespace {

// The device handle the graphics subsystem passes back is the engine itself.
DisplayEngine* EngineOf(DHPDEV device) { return reinterpret_cast<DisplayEngine*>(device); }

// The colours of one palette change.
constexpr ULONG paletteBufferEntries = 256;

// Reads the 32-bit value at the start of an escape's buffer; false when the
// buffer is missing or too short to hold one.
bool ReadEscapeValue(ULONG size, const void* buffer, uint32_t* value) {
    if (!buffer || size < sizeof(uint32_t)) return false;
    std::memcpy(value, buffer, sizeof(uint32_t));
    return true;
}

}  // namespace

BOOL DrvSetPalette(DHPDEV device, PALOBJ* palette, FLONG /*flags*/, ULONG first, ULONG count) {
    if (count > paletteBufferEntries) return FALSE;
    ULONG colours[paletteBufferEntries] = {};
    const ULONG delivered = engineCallbacks.PALOBJ_cGetColors(palette, first, count, colours);
    if (delivered == 0) return FALSE;
    // The subsystem's colours are four-byte entries: red, green, blue, flags.
    PALETTEENTRY entries[paletteBufferEntries];
    std::memcpy(entries, colours, sizeof(entries));
    DisplayEngine* const engine = EngineOf(device);
    if (!engine) return FALSE;
    const HRESULT status =
        engine->LoadPalette(entries, static_cast<uint16_t>(first), static_cast<uint16_t>(delivered));
    return SUCCEEDED(status) ? TRUE : FALSE;
}

ULONG DrvSetPointerShape(SURFOBJ* surface, SURFOBJ* mask, SURFOBJ* colour, XLATEOBJ* /*xlate*/, LONG hotX,
                         LONG hotY, LONG x, LONG y, RECTL* /*rect*/, FLONG /*flags*/) {
    SurfaceWrapper maskSurface(mask, nullptr, nullptr);
    SurfaceWrapper colourSurface(colour, nullptr, nullptr);
    DisplayEngine* const engine = surface ? EngineOf(surface->dhpdev) : nullptr;
    if (!engine) return SPS_ERROR;

    // The mask holds the AND plane above the XOR plane.
    const LONG width = mask ? mask->sizlBitmap.cx : 0;
    const LONG height = mask ? (mask->sizlBitmap.cy >> 1) : 0;
    if (FAILED(engine->SetCursorShape(maskSurface.surface, colourSurface.surface, hotX, hotY, width, height))) {
        return SPS_ERROR;
    }
    // A coordinate of 0 (with neither coordinate -1) leaves the new shape off
    // the screen until the next move.
    if ((x > 0 && y > 0) || x == -1 || y == -1) engine->MoveCursor(x, y);
    // The driver takes the cursor off and puts it back around its own drawing.
    return SPS_ACCEPT_NOEXCLUDE;
}

void DrvMovePointer(SURFOBJ* surface, LONG x, LONG y, RECTL* /*rect*/) {
    DisplayEngine* const engine = surface ? EngineOf(surface->dhpdev) : nullptr;
    if (engine) engine->MoveCursor(x, y);
}

ULONG DrvContrastControl(DHPDEV device, ULONG command, ULONG* value) {
    DisplayEngine* const engine = EngineOf(device);
    return engine ? engine->ContrastControl(command, value) : 0;
}

void DrvPowerHandler(DHPDEV device, BOOL off) {
    DisplayEngine* const engine = EngineOf(device);
    if (engine) engine->PowerHandler(off);
}

ULONG DrvEscape(DHPDEV device, SURFOBJ* surface, ULONG code, ULONG inSize, PVOID input, ULONG outSize,
                PVOID output) {
    uint32_t value = 0;
    switch (code) {
        case QUERYESCSUPPORT:
            // The code asked about; a buffer that cannot hold one is refused.
            if (!ReadEscapeValue(inSize, input, &value)) return 0;
            if (value == PrivateEscape6201 || value == PrivateEscape6202) return 1;
            break;
        case PrivateEscape6201:
            // The value is taken and not used.
            ReadEscapeValue(inSize, input, &value);
            return 0;
        case PrivateEscape6202: {
            if (!output || outSize < sizeof(uint32_t)) return EscapeFailed;
            const uint32_t answer = privateEscape6202Answer;
            std::memcpy(output, &answer, sizeof(answer));
            return 0;
        }
        default:
            break;
    }
    DisplayEngine* const engine = EngineOf(device);
    return engine ? engine->DriverEscape(surface, code, inSize, input, outSize, output) : 0;
}
