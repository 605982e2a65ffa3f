// The lifetime of the single engine object. GetEngine and QueryColorMasks
// are declared with the module state.
#pragma once

#include "platform.h"

// Destroys the colour caches and the engine; the next enable starts afresh.
void DrvDisablePDEV(DHPDEV device);
