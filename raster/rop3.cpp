#include "raster/rop3.h"

namespace {

// Bit by bit over the low count bits (count <= 24).
uint32_t EvaluateRop3Bits(uint32_t d, uint32_t s, uint32_t p, uint32_t rop3, int32_t count) {
    uint32_t result = 0;
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t index = ((p >> i) & 1) << 2 | ((s >> i) & 1) << 1 | ((d >> i) & 1);
        result |= ((rop3 >> index) & 1) << i;
    }
    return result;
}

}  // namespace

uint32_t EvaluateRop3(uint32_t d, uint32_t s, uint32_t p, uint32_t rop3, int32_t bits) {
#ifdef KDX_TEST_CHANGED_ROP3
    // A test-only build with one raster operation wrong (the row loops of
    // rop3_rows.cpp make the same change): where pattern,
    // source and destination bits are all 0 it gives the opposite bit.
    if (rop3 == KDX_TEST_CHANGED_ROP3) rop3 ^= 0x01;
#endif
    if (bits <= 0) return 0;
    if (bits > 32) bits = 32;
    if (bits <= 24) return EvaluateRop3Bits(d, s, p, rop3, bits);
    // Wider values in two parts: the low 16 bits, then the rest.
    const uint32_t low = EvaluateRop3Bits(d, s, p, rop3, 16);
    const uint32_t high = EvaluateRop3Bits(d >> 16, s >> 16, p >> 16, rop3, bits - 16);
    return low | high << 16;
}
