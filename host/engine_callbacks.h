// The 13 engine callbacks the simulated subsystem gives the driver in
// DrvEnableDriver, in ENGCALLBACKS order. Each counts its call and records
// its arguments in the call log (host/callback_log.h), fails when a test
// asked it to, and maps the record it is given back to its live host object
// (Brush, ClipRegion, Palette, Path, Translation); a record the host does not
// know is counted (UnknownRecordCount) and treated as a failure, never
// dereferenced.
#pragma once

#include "platform.h"

namespace kdxhost {

// The table to hand to DrvEnableDriver.
ENGCALLBACKS EngineCallbacks();

}  // namespace kdxhost
