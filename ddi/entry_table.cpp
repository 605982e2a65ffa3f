// One line per slot, in the platform's order. A slot left null is one the
// driver does not offer; the document and page slots stay null for good, and
// so does the 28th.
#include "ddi/entry_table.h"

#include "ddi/device_bitmaps.h"
#include "ddi/device_enabling.h"
#include "ddi/blit_driver.h"
#include "ddi/engine_access.h"
#include "ddi/palette_pointer_control.h"
#include "ddi/path_entries.h"
#include "engine/realize_color.h"

// Gives the graphics subsystem the addresses it calls the driver through, one function pointer per
// slot. DrvEnableDriver copies the table from its start by byte count, so a slot's position is its
// meaning: the short form ends with slot 26, DrvEscape, and loses just the null slot 27. The
// designators must follow the structure's declaration order, and each function must match its
// slot's type, or the build fails. constinit has the table filled in before any code runs, so no
// start-up order matters. Once copied, slot 0 yields the engine pointer that later calls receive
// back as their device handle, until slot 1 destroys the engine.
constinit const DRVENABLEDATA entryPointTable = {
    .DrvEnablePDEV = DrvEnablePDEV,                  // 0
    .DrvDisablePDEV = DrvDisablePDEV,                // 1
    .DrvEnableSurface = DrvEnableSurface,            // 2
    .DrvDisableSurface = DrvDisableSurface,          // 3
    .DrvCreateDeviceBitmap = DrvCreateDeviceBitmap,  // 4
    .DrvDeleteDeviceBitmap = DrvDeleteDeviceBitmap,  // 5
    .DrvRealizeBrush = DrvRealizeBrush,              // 6
    .DrvStrokePath = DrvStrokePath,                  // 7
    .DrvFillPath = DrvFillPath,                      // 8
    .DrvPaint = DrvPaint,                            // 9
    .DrvBitBlt = DrvBitBlt,                          // 10
    .DrvCopyBits = DrvCopyBits,                      // 11
    .DrvAnyBlt = DrvAnyBlt,                          // 12
    .DrvTransparentBlt = DrvTransparentBlt,          // 13
    .DrvSetPalette = DrvSetPalette,                  // 14
    .DrvSetPointerShape = DrvSetPointerShape,        // 15
    .DrvMovePointer = DrvMovePointer,                // 16
    .DrvGetModes = DrvGetModes,                      // 17
    .DrvRealizeColor = DrvRealizeColor,              // 18
    .DrvGetMasks = DrvGetMasks,                      // 19
    .DrvUnrealizeColor = DrvUnrealizeColor,          // 20
    .DrvContrastControl = DrvContrastControl,        // 21
    .DrvPowerHandler = DrvPowerHandler,              // 22
    .DrvEndDoc = nullptr,                            // 23
    .DrvStartDoc = nullptr,                          // 24
    .DrvStartPage = nullptr,                         // 25
    .DrvEscape = DrvEscape,                          // 26
    .Reserved = nullptr,                             // 27
};
