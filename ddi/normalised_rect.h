// A rectangle with its edges in order.
#pragma once

#include <algorithm>

#include "platform.h"

// The rectangle covering the same pixels as `r` with left <= right and
// top <= bottom; a mirrored stretch hands over rectangles with either pair
// swapped.
inline RECTL Normalised(const RECTL& r) {
    return RECTL{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
                 std::max(r.top, r.bottom)};
}
