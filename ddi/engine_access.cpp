#include "ddi/engine_access.h"

#include <new>

#include "ddi/module_state.h"
#include "device/kaveltadisp.h"
#include "engine/color_translation.h"

namespace {

// The single engine object; null until GetEngine creates it.
KAVELTADISP* engine = nullptr;

}  // namespace

DisplayEngine* GetEngine(HANDLE) {
    if (engine) return engine;
    KAVELTADISP* created = new (std::nothrow) KAVELTADISP();
    if (!created) return nullptr;
    // A construction that failed has released what it took; nothing is kept,
    // so the next call tries again.
    if (!created->Constructed()) {
        delete created;
        return nullptr;
    }
    engine = created;
    return engine;
}

void ReleaseEngineAndCaches() {
    DestroyColorCaches();
    delete engine;
    engine = nullptr;
    firstEnablePending = 1;
}

void DrvDisablePDEV(DHPDEV) {
    // The device handle is the engine object itself. Only the engine the
    // module holds is destroyed: a stale handle from an earlier enable is
    // never destroyed twice, and a null handle does not leave the engine
    // behind when the pointer to it is cleared.
    ReleaseEngineAndCaches();
}

void QueryColorMasks(ULONG* red, ULONG* green, ULONG* blue) {
    GetEngine(nullptr);
    if (red) *red = screenColorMasks[0];
    if (green) *green = screenColorMasks[1];
    if (blue) *blue = screenColorMasks[2];
}
