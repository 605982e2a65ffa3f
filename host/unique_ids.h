// Fresh identities the simulated subsystem hands out: handle values for
// surfaces, bitmaps and palettes, and iUniq values for records.
#pragma once

#include <cstdint>

namespace kdxhost {

// A fresh non-zero handle value, never repeated in the process. Handles are
// small numbers, not addresses, so that a driver that dereferences one fails
// at once.
uintptr_t NewHandleValue();

// A fresh non-zero 32-bit identity for a record's iUniq.
uint32_t NewUniq();

}  // namespace kdxhost
