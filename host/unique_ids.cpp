#include "host/unique_ids.h"

namespace kdxhost {

uintptr_t NewHandleValue() {
    // Multiples of 4 from 0x1000, as handle tables hand them out.
    static uintptr_t next = 0x1000;
    next += 4;
    return next;
}

uint32_t NewUniq() {
    static uint32_t next = 0;
    if (++next == 0) ++next;
    return next;
}

}  // namespace kdxhost
