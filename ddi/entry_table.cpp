// One line per slot, in the platform's order. A slot left null is one the
// driver does not offer; the document and page slots stay null for good, and
// so does the 28th.
#include "ddi/entry_table.h"

#include "ddi/device_bitmaps.h"
#include "ddi/device_enabling.h"
#include "ddi/engine_access.h"

constinit const DRVENABLEDATA entryPointTable = {
    .DrvEnablePDEV = DrvEnablePDEV,                  // 0
    .DrvDisablePDEV = DrvDisablePDEV,                // 1
    .DrvEnableSurface = DrvEnableSurface,            // 2
    .DrvDisableSurface = DrvDisableSurface,          // 3
    .DrvCreateDeviceBitmap = DrvCreateDeviceBitmap,  // 4
    .DrvDeleteDeviceBitmap = DrvDeleteDeviceBitmap,  // 5
    .DrvRealizeBrush = nullptr,                      // 6
    .DrvStrokePath = nullptr,                        // 7
    .DrvFillPath = nullptr,                          // 8
    .DrvPaint = nullptr,                             // 9
    .DrvBitBlt = nullptr,                            // 10
    .DrvCopyBits = nullptr,                          // 11
    .DrvAnyBlt = nullptr,                            // 12
    .DrvTransparentBlt = nullptr,                    // 13
    .DrvSetPalette = nullptr,                        // 14
    .DrvSetPointerShape = nullptr,                   // 15
    .DrvMovePointer = nullptr,                       // 16
    .DrvGetModes = DrvGetModes,                      // 17
    .DrvRealizeColor = nullptr,                      // 18
    .DrvGetMasks = DrvGetMasks,                      // 19
    .DrvUnrealizeColor = nullptr,                    // 20
    .DrvContrastControl = nullptr,                   // 21
    .DrvPowerHandler = nullptr,                      // 22
    .DrvEndDoc = nullptr,                            // 23
    .DrvStartDoc = nullptr,                          // 24
    .DrvStartPage = nullptr,                         // 25
    .DrvEscape = nullptr,                            // 26
    .Reserved = nullptr,                             // 27
};
