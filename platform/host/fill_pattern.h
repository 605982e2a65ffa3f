// The byte that fills memory the driver's heaps hand out without zeroing it,
// so that code relying on fresh memory being zero shows up in tests.
#pragma once

#include <cstdint>

namespace kdxplatform::detail {

inline constexpr uint8_t uninitializedFill = 0xCD;

}  // namespace kdxplatform::detail
