// The driver's table of entry points, in the platform's order.
// DrvEnableDriver copies its first 27 or 28 entries to the graphics subsystem.
#pragma once

#include "platform.h"

extern const DRVENABLEDATA entryPointTable;
