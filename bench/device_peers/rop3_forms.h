// Every three-operand raster operation in its fewest operations on 32-bit
// words, as a plain loop would write it: the forms are found by a search
// over expressions in P, S and D, cheapest first, where NOT, AND, OR, XOR and
// AND NOT (one ARM instruction, BIC) cost one operation each and the
// operands and constants nothing. The search runs at compile time and every
// form is checked against its code's truth table.
#pragma once

#include <array>
#include <cstdint>
#include <utility>

namespace kdxpeers {

enum class Rop3Op : uint8_t { pattern, source, dest, zero, ones, invert, band, bor, bxor, andNot };

// How a truth table is computed cheapest: an operation on the truth tables
// a and b, each computed by its own form.
struct Rop3Form {
    uint8_t cost = 0xFF;  // 0xFF: not found yet
    Rop3Op op = Rop3Op::zero;
    uint8_t a = 0, b = 0;
};

// The truth tables of the operands: bit i is the operand's value for
// P = i & 4, S = i & 2, D = i & 1.
constexpr uint8_t truthP = 0xF0, truthS = 0xCC, truthD = 0xAA;

constexpr std::array<Rop3Form, 256> FindRop3Forms() {
    std::array<Rop3Form, 256> forms{};
    int found = 0;
    auto offer = [&](uint32_t truth, uint8_t cost, Rop3Op op, uint8_t a, uint8_t b) {
        Rop3Form& f = forms[truth & 0xFF];
        if (f.cost != 0xFF) return;
        f = Rop3Form{cost, op, a, b};
        ++found;
    };
    offer(truthP, 0, Rop3Op::pattern, 0, 0);
    offer(truthS, 0, Rop3Op::source, 0, 0);
    offer(truthD, 0, Rop3Op::dest, 0, 0);
    offer(0x00, 0, Rop3Op::zero, 0, 0);
    offer(0xFF, 0, Rop3Op::ones, 0, 0);
    for (uint8_t cost = 1; found < 256 && cost < 16; ++cost) {
        // Tables found so far, by cost, so that each level pairs only the
        // operands whose costs add up to it.
        std::array<uint8_t, 256> byCost{};
        std::array<int, 17> start{};
        int n = 0;
        for (uint8_t c = 0; c < cost; ++c) {
            start[c] = n;
            for (int t = 0; t < 256; ++t)
                if (forms[t].cost == c) byCost[n++] = static_cast<uint8_t>(t);
        }
        start[cost] = n;
        for (int i = start[cost - 1]; i < start[cost]; ++i) offer(~byCost[i], cost, Rop3Op::invert, byCost[i], 0);
        for (uint8_t ca = 0; ca < cost; ++ca) {
            const uint8_t cb = static_cast<uint8_t>(cost - 1 - ca);
            for (int i = start[ca]; i < start[ca + 1]; ++i)
                for (int j = start[cb]; j < start[cb + 1]; ++j) {
                    const uint8_t a = byCost[i], b = byCost[j];
                    offer(a & b, cost, Rop3Op::band, a, b);
                    offer(a | b, cost, Rop3Op::bor, a, b);
                    offer(a ^ b, cost, Rop3Op::bxor, a, b);
                    offer(a & ~b, cost, Rop3Op::andNot, a, b);
                }
        }
    }
    return forms;
}

inline constexpr std::array<Rop3Form, 256> rop3Forms = FindRop3Forms();

// The operation of truth table `truth` on words of P, S and D, written out
// as its form: the compiler sees a plain expression.
template <uint8_t truth>
constexpr uint32_t Rop3Evaluate(uint32_t p, uint32_t s, uint32_t d) {
    constexpr Rop3Form f = rop3Forms[truth];
    if constexpr (f.op == Rop3Op::pattern) return p;
    else if constexpr (f.op == Rop3Op::source) return s;
    else if constexpr (f.op == Rop3Op::dest) return d;
    else if constexpr (f.op == Rop3Op::zero) return 0;
    else if constexpr (f.op == Rop3Op::ones) return ~uint32_t{0};
    else if constexpr (f.op == Rop3Op::invert) return ~Rop3Evaluate<f.a>(p, s, d);
    else if constexpr (f.op == Rop3Op::band) return Rop3Evaluate<f.a>(p, s, d) & Rop3Evaluate<f.b>(p, s, d);
    else if constexpr (f.op == Rop3Op::bor) return Rop3Evaluate<f.a>(p, s, d) | Rop3Evaluate<f.b>(p, s, d);
    else if constexpr (f.op == Rop3Op::bxor) return Rop3Evaluate<f.a>(p, s, d) ^ Rop3Evaluate<f.b>(p, s, d);
    else return Rop3Evaluate<f.a>(p, s, d) & ~Rop3Evaluate<f.b>(p, s, d);
}

template <size_t... codes>
constexpr bool EveryFormMatches(std::index_sequence<codes...>) {
    return (((Rop3Evaluate<codes>(truthP, truthS, truthD) & 0xFF) == codes) && ...);
}
static_assert(EveryFormMatches(std::make_index_sequence<256>()), "a form computes another truth table");

}  // namespace kdxpeers
