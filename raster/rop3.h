// Three-operand raster operations: a ROP3 byte is a truth table over one bit
// each of pattern P, source S and destination D, the result bit being bit
// (P * 4 + S * 2 + D) of the byte.
#pragma once

#include <cstdint>

#include "raster/generic_blit.h"

// The ROP3 that leaves the destination as it is; the generic blit skips the
// write for it.
constexpr uint32_t Rop3Nop = 0xAA;

// Combines one pixel's operands. The operations that blits use most are one
// or two logical operations on whole words; every other code goes bit by bit
// through EvaluateRop3. The caller keeps the low bits of its pixel depth.
inline uint32_t CombineRop3(uint32_t d, uint32_t s, uint32_t p, uint32_t rop3, int32_t bpp) {
    switch (rop3) {
        case 0x00: return 0;
        case 0x11: return ~(s | d);
        case 0x22: return d & ~s;
        case 0x33: return ~s;
        case 0x44: return s & ~d;
        case 0x55: return ~d;
        case 0x5A: return p ^ d;
        case 0x66: return s ^ d;
        case 0x88: return s & d;
        case 0xAA: return d;
        case 0xAC: return ((s ^ d) & p) ^ s;
        case 0xB8: return (p & ~s) | (s & d);
        case 0xBB: return ~s | d;
        case 0xC0: return s & p;
        case 0xCC: return s;
        case 0xE2: return (d & ~s) | (p & s);
        case 0xEE: return s | d;
        case 0xF0: return p;
        case 0xFB: return p | ~s | d;
        case 0xFF: return 0xFFFFFFFFu;
        default: return EvaluateRop3(d, s, p, rop3, bpp);
    }
}
