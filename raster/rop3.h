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

// Any ROP3 on whole words of packed pixels, with a handful of logical
// operations and no branch. For fixed pattern and source bits the result is
// a function of D alone, r0 when D is 0 and r1 when it is 1, which is
// r0 XOR (D AND (r0 XOR r1)). Both r0 and r0 XOR r1 are functions of P and S
// alone; any such function f is, in its XOR-of-ANDs form,
//   f(P, S) = f00 XOR (P AND (f00 XOR f10)) XOR (S AND (f00 XOR f01))
//                 XOR (P AND S AND (f00 XOR f01 XOR f10 XOR f11)),
// with fps the truth-table bit for P = p, S = s, each widened to a word of
// all zeros or all ones. The terms depend on the ROP3 only and are made once
// per blit; every bit of the word is then evaluated alike, so the word may
// hold any number of pixels of any depth.
template <typename Word>
struct Rop3Terms {
    Word x0, xp, xs, xps;  // r0 = x
    Word a0, ap, as, aps;  // r0 XOR r1 = a

    constexpr explicit Rop3Terms(uint32_t rop3) {
        // The truth-table bit for pattern p, source s, destination d, as a word.
        auto bit = [rop3](uint32_t p, uint32_t s, uint32_t d) {
            return static_cast<Word>(Word{0} - static_cast<Word>((rop3 >> (p * 4 + s * 2 + d)) & 1));
        };
        auto r0 = [&](uint32_t p, uint32_t s) { return bit(p, s, 0); };
        auto a = [&](uint32_t p, uint32_t s) { return static_cast<Word>(bit(p, s, 0) ^ bit(p, s, 1)); };
        x0 = r0(0, 0);
        xp = static_cast<Word>(r0(0, 0) ^ r0(1, 0));
        xs = static_cast<Word>(r0(0, 0) ^ r0(0, 1));
        xps = static_cast<Word>(r0(0, 0) ^ r0(0, 1) ^ r0(1, 0) ^ r0(1, 1));
        a0 = a(0, 0);
        ap = static_cast<Word>(a(0, 0) ^ a(1, 0));
        as = static_cast<Word>(a(0, 0) ^ a(0, 1));
        aps = static_cast<Word>(a(0, 0) ^ a(0, 1) ^ a(1, 0) ^ a(1, 1));
    }

    constexpr Word operator()(Word d, Word s, Word p) const {
        const Word ps = static_cast<Word>(p & s);
        const Word x = static_cast<Word>(x0 ^ (p & xp) ^ (s & xs) ^ (ps & xps));
        const Word a = static_cast<Word>(a0 ^ (p & ap) ^ (s & as) ^ (ps & aps));
        return static_cast<Word>((d & a) ^ x);
    }
};

// Every code against its truth table on operands that hold all eight
// combinations of P, S and D in their low bits.
constexpr bool Rop3TermsMatchTheTruthTable() {
    for (uint32_t rop3 = 0; rop3 < 256; ++rop3) {
        const Rop3Terms<uint32_t> terms(rop3);
        if ((terms(0xAA, 0xCC, 0xF0) & 0xFF) != rop3) return false;
    }
    return true;
}
static_assert(Rop3TermsMatchTheTruthTable());
