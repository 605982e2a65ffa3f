// The lifetime of the single engine object. GetEngine and QueryColorMasks
// are declared with the module state.
#pragma once

#include "platform.h"

// Destroys the colour caches and the engine; the next enable starts afresh.
void DrvDisablePDEV(DHPDEV device);

// What DrvDisablePDEV releases, for an enable that fails before any device
// exists: the colour caches made so far and the engine with its frame-buffer
// mapping. The next enable starts as the first one did.
void ReleaseEngineAndCaches();
