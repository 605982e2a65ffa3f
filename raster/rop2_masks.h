// The sixteen binary raster operations (ROP2 codes 1 to 16) as AND/XOR masks.
//
// Every two-operand operation on pen bits P and destination bits D can be
// written as D' = (D AND A) XOR X, where A and X depend on P alone: for one
// pen bit p the result is a function f_p of the destination bit d, and any
// one-bit function is f_p(d) = (d AND (f_p(0) XOR f_p(1))) XOR f_p(0). Across
// a whole word, A and X then take, bit by bit, the value for p = 0 or p = 1,
// which is (P AND (a0 XOR a1)) XOR a0 with a0, a1 all zeros or all ones.
//
// The platform numbers the operations so that code - 1, as a four-bit truth
// table, holds the result for (P, D) at bit 2 x P + D: R2_COPYPEN (13) is
// 1100b, R2_NOP (11) is 1010b, R2_XORPEN (7) is 0110b. The table below is
// computed from that numbering.
#pragma once

#include <cstdint>

struct Rop2Masks {
    // A = (P AND andWithPen) XOR andConstant; X = (P AND xorWithPen) XOR xorConstant.
    uint32_t andWithPen;
    uint32_t andConstant;
    uint32_t xorWithPen;
    uint32_t xorConstant;
};

constexpr uint32_t rop2CodeCount = 16;

constexpr bool IsValidRop2(uint32_t code) { return code >= 1 && code <= rop2CodeCount; }

constexpr Rop2Masks Rop2MasksOfCode(uint32_t code) {
    const uint32_t truth = code - 1;
    const auto result = [truth](uint32_t p, uint32_t d) { return (truth >> (2 * p + d)) & 1u; };
    const auto word = [](uint32_t bit) { return bit ? 0xFFFFFFFFu : 0u; };
    const uint32_t a0 = result(0, 0) ^ result(0, 1);
    const uint32_t a1 = result(1, 0) ^ result(1, 1);
    const uint32_t x0 = result(0, 0);
    const uint32_t x1 = result(1, 0);
    return Rop2Masks{word(a0 ^ a1), word(a0), word(x0 ^ x1), word(x0)};
}

// Indexed by ROP2 code; entry 0 is unused (no operation has code 0).
inline constexpr Rop2Masks rop2MasksByCode[rop2CodeCount + 1] = {
    {0, 0, 0, 0},          Rop2MasksOfCode(1),  Rop2MasksOfCode(2),  Rop2MasksOfCode(3),
    Rop2MasksOfCode(4),    Rop2MasksOfCode(5),  Rop2MasksOfCode(6),  Rop2MasksOfCode(7),
    Rop2MasksOfCode(8),    Rop2MasksOfCode(9),  Rop2MasksOfCode(10), Rop2MasksOfCode(11),
    Rop2MasksOfCode(12),   Rop2MasksOfCode(13), Rop2MasksOfCode(14), Rop2MasksOfCode(15),
    Rop2MasksOfCode(16),
};

// The result of the operation on whole words.
constexpr uint32_t ApplyRop2(const Rop2Masks& masks, uint32_t pen, uint32_t dest) {
    const uint32_t a = (pen & masks.andWithPen) ^ masks.andConstant;
    const uint32_t x = (pen & masks.xorWithPen) ^ masks.xorConstant;
    return (dest & a) ^ x;
}

// A few rows checked against their definitions.
static_assert(ApplyRop2(rop2MasksByCode[13], 0x1234u, 0xFFFFu) == 0x1234u, "R2_COPYPEN is the pen");
static_assert(ApplyRop2(rop2MasksByCode[11], 0x1234u, 0xABCDu) == 0xABCDu, "R2_NOP keeps the destination");
static_assert(ApplyRop2(rop2MasksByCode[7], 0x00FFu, 0x0F0Fu) == 0x0FF0u, "R2_XORPEN");
static_assert(ApplyRop2(rop2MasksByCode[1], 0x1234u, 0xABCDu) == 0u, "R2_BLACK");
static_assert(ApplyRop2(rop2MasksByCode[16], 0x1234u, 0xABCDu) == 0xFFFFFFFFu, "R2_WHITE");
