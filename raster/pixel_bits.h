// Small bit helpers shared by the loops that walk packed pixels. The shifts
// (from engine/bit_ops.h) are defined for counts of 32 and more (the result
// is 0), so a 32-bit pixel needs no special case and no shift is ever
// undefined.
#pragma once

#include <cstdint>

#include "engine/bit_ops.h"
#include "engine/pixel_format.h"

// Pixels below 8 bpp are packed with the first pixel in the most significant
// bits of its byte, while a little-endian word puts byte 0 in its lowest bits.
// The pixel at bit position p of a word (p = x * bpp mod 32, counted in
// address order) therefore sits at shift p XOR (8 - bpp): the XOR mirrors the
// position within its byte and leaves the byte number alone. At 8 bpp and
// above a pixel's position is its shift.
constexpr uint32_t BitOrderCorrection(int32_t bpp) { return bpp < 8 ? static_cast<uint32_t>(8 - bpp) : 0; }

static_assert(PixelMask(32) == 0xFFFFFFFFu && PixelMask(24) == 0xFFFFFFu && PixelMask(1) == 1);
static_assert((0u ^ BitOrderCorrection(1)) == 7 && (13u ^ BitOrderCorrection(1)) == 10);
static_assert((2u ^ BitOrderCorrection(2)) == 4 && (4u ^ BitOrderCorrection(4)) == 0 && (8u ^ BitOrderCorrection(4)) == 12);
