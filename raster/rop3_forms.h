// The shortest formula of every three-operand raster operation, derived
// from the truth tables by the compiler, and its evaluation on whole words.
//
// A ROP3 byte is the truth table of a function of the pattern, source and
// destination bits: as 8-bit values the three operands themselves are
// P = 0xF0, S = 0xCC and D = 0xAA, and an operation on truth tables (AND, OR,
// XOR, AND NOT, NOT) gives the truth table of the combined formula. Every
// function is made from smaller ones by one operation, so the fewest
// operations each needs follow level by level: level 0 holds the operands
// (and the constants for 0x00 and 0xFF); level n the functions that one
// operation makes from two of levels i and n - 1 - i, or from one of level
// n - 1 by NOT, and that no lower level made. Of the formulas of least
// length each function keeps one that uses only the operands it depends on,
// so that a loop reads no operand the code does not need (one exists: a
// shortest formula with constants put in for the unused operands and
// simplified is no longer). Every bit of a word is evaluated alike, so the
// formulas serve words that hold any number of pixels.
//
// The operations are those of the device's core, one instruction each
// (AND, ORR, EOR, BIC for AND NOT, MVN for NOT).
#pragma once

#include <cstdint>

enum class Rop3Operation : uint8_t { Dest, Source, Pattern, Zero, Ones, Not, And, Or, Xor, AndNot };

// How one function is made: the operation and the truth tables of its
// operands (AndNot is first AND NOT second; Not takes the first only).
struct Rop3Step {
    Rop3Operation operation;
    uint8_t first;
    uint8_t second;
    uint8_t length;  // operations in the whole formula
};

struct Rop3Forms {
    Rop3Step steps[256];
};

constexpr uint32_t rop3Dest = 0xAA;
constexpr uint32_t rop3Source = 0xCC;
constexpr uint32_t rop3Pattern = 0xF0;

// Which operands a truth table depends on: bit 0 D, bit 1 S, bit 2 P.
constexpr uint32_t Rop3Operands(uint32_t f) {
    return (((f >> 1) ^ f) & 0x55 ? 1u : 0u) | (((f >> 2) ^ f) & 0x33 ? 2u : 0u) | (((f >> 4) ^ f) & 0x0F ? 4u : 0u);
}

constexpr Rop3Forms DeriveRop3Forms() {
    Rop3Forms forms{};
    bool known[256] = {};
    // The functions found so far, in the order of their levels; levelStart[n]
    // is where level n begins.
    uint8_t found[256] = {};
    int32_t count = 0;
    int32_t levelStart[32] = {};

    const auto add = [&](uint32_t f, Rop3Step step) {
        known[f] = true;
        forms.steps[f] = step;
        found[count++] = static_cast<uint8_t>(f);
    };
    add(rop3Dest, {Rop3Operation::Dest, 0, 0, 0});
    add(rop3Source, {Rop3Operation::Source, 0, 0, 0});
    add(rop3Pattern, {Rop3Operation::Pattern, 0, 0, 0});
    add(0x00, {Rop3Operation::Zero, 0, 0, 0});
    add(0xFF, {Rop3Operation::Ones, 0, 0, 0});

    // A candidate for f; it replaces a formula of the same length that reads
    // operands f does not depend on by one that does not.
    const auto offer = [&](uint32_t f, Rop3Step step) {
        const uint32_t needed = Rop3Operands(f);
        const uint32_t reads = Rop3Operands(step.first) | (step.operation == Rop3Operation::Not ? 0u : Rop3Operands(step.second));
        const bool lean = (reads & ~needed) == 0;
        if (!known[f]) {
            add(f, step);
            return;
        }
        const Rop3Step& current = forms.steps[f];
        if (current.length != step.length) return;
        const uint32_t currentReads = Rop3Operands(current.first) |
                                      (current.operation == Rop3Operation::Not ? 0u : Rop3Operands(current.second));
        if (lean && (currentReads & ~needed) != 0) forms.steps[f] = step;
    };

    levelStart[0] = 0;
    levelStart[1] = count;
    for (int32_t level = 1; count < 256 && level < 31; ++level) {
        const auto length = static_cast<uint8_t>(level);
        // NOT of level - 1.
        for (int32_t i = levelStart[level - 1]; i < levelStart[level]; ++i) {
            const uint32_t a = found[i];
            if (a == 0x00 || a == 0xFF) continue;
            offer(~a & 0xFFu, {Rop3Operation::Not, static_cast<uint8_t>(a), 0, length});
        }
        // Two operands whose lengths add up to level - 1.
        for (int32_t left = 0; left < level; ++left) {
            const int32_t right = level - 1 - left;
            for (int32_t i = levelStart[left]; i < levelStart[left + 1]; ++i) {
                const uint32_t a = found[i];
                if (a == 0x00 || a == 0xFF) continue;
                for (int32_t j = levelStart[right]; j < levelStart[right + 1]; ++j) {
                    const uint32_t b = found[j];
                    if (b == 0x00 || b == 0xFF) continue;
                    const auto fa = static_cast<uint8_t>(a), fb = static_cast<uint8_t>(b);
                    // AND, OR and XOR are symmetric: each pair once.
                    if (left < right || (left == right && a <= b)) {
                        offer(a & b, {Rop3Operation::And, fa, fb, length});
                        offer(a | b, {Rop3Operation::Or, fa, fb, length});
                        offer(a ^ b, {Rop3Operation::Xor, fa, fb, length});
                    }
                    offer(a & ~b & 0xFFu, {Rop3Operation::AndNot, fa, fb, length});
                }
            }
        }
        levelStart[level + 1] = count;
    }
    return forms;
}

// The function a formula computes, from its steps, on 8-bit operands.
constexpr uint32_t EvaluateRop3Step(const Rop3Forms& forms, uint32_t f, uint32_t d, uint32_t s, uint32_t p) {
    const Rop3Step& step = forms.steps[f];
    switch (step.operation) {
        case Rop3Operation::Dest: return d;
        case Rop3Operation::Source: return s;
        case Rop3Operation::Pattern: return p;
        case Rop3Operation::Zero: return 0;
        case Rop3Operation::Ones: return 0xFF;
        case Rop3Operation::Not: return ~EvaluateRop3Step(forms, step.first, d, s, p) & 0xFF;
        case Rop3Operation::And:
            return EvaluateRop3Step(forms, step.first, d, s, p) & EvaluateRop3Step(forms, step.second, d, s, p);
        case Rop3Operation::Or:
            return EvaluateRop3Step(forms, step.first, d, s, p) | EvaluateRop3Step(forms, step.second, d, s, p);
        case Rop3Operation::Xor:
            return EvaluateRop3Step(forms, step.first, d, s, p) ^ EvaluateRop3Step(forms, step.second, d, s, p);
        case Rop3Operation::AndNot:
            return EvaluateRop3Step(forms, step.first, d, s, p) & ~EvaluateRop3Step(forms, step.second, d, s, p) & 0xFF;
    }
    return 0;
}

// The operands a formula reads, from its steps.
constexpr uint32_t Rop3FormReads(const Rop3Forms& forms, uint32_t f) {
    const Rop3Step& step = forms.steps[f];
    switch (step.operation) {
        case Rop3Operation::Dest: return 1;
        case Rop3Operation::Source: return 2;
        case Rop3Operation::Pattern: return 4;
        case Rop3Operation::Zero:
        case Rop3Operation::Ones: return 0;
        case Rop3Operation::Not: return Rop3FormReads(forms, step.first);
        default: return Rop3FormReads(forms, step.first) | Rop3FormReads(forms, step.second);
    }
}

inline constexpr Rop3Forms rop3Forms = DeriveRop3Forms();

// Every formula computes its function and reads only the operands the
// function depends on.
constexpr bool Rop3FormsAreRight() {
    for (uint32_t f = 0; f < 256; ++f) {
        if (EvaluateRop3Step(rop3Forms, f, rop3Dest, rop3Source, rop3Pattern) != f) return false;
        if (Rop3FormReads(rop3Forms, f) != Rop3Operands(f)) return false;
    }
    return true;
}
static_assert(Rop3FormsAreRight());
// A few lengths that are known by hand: a copy, an XOR of all three, the
// merge of pattern and destination by the source.
static_assert(rop3Forms.steps[0xCC].length == 0 && rop3Forms.steps[0x96].length == 2 &&
              rop3Forms.steps[0xB8].length == 3 && rop3Forms.steps[0x66].length == 1);

// The formula of f evaluated on words, every operation written out by the
// compiler for the code at hand.
template <uint32_t F, typename Word>
constexpr Word EvaluateRop3Form(Word d, Word s, Word p) {
    constexpr Rop3Step step = rop3Forms.steps[F];
    if constexpr (step.operation == Rop3Operation::Dest) {
        return d;
    } else if constexpr (step.operation == Rop3Operation::Source) {
        return s;
    } else if constexpr (step.operation == Rop3Operation::Pattern) {
        return p;
    } else if constexpr (step.operation == Rop3Operation::Zero) {
        return Word{0};
    } else if constexpr (step.operation == Rop3Operation::Ones) {
        return static_cast<Word>(~Word{0});
    } else if constexpr (step.operation == Rop3Operation::Not) {
        return static_cast<Word>(~EvaluateRop3Form<step.first, Word>(d, s, p));
    } else {
        const Word a = EvaluateRop3Form<step.first, Word>(d, s, p);
        const Word b = EvaluateRop3Form<step.second, Word>(d, s, p);
        if constexpr (step.operation == Rop3Operation::And) return static_cast<Word>(a & b);
        if constexpr (step.operation == Rop3Operation::Or) return static_cast<Word>(a | b);
        if constexpr (step.operation == Rop3Operation::Xor) return static_cast<Word>(a ^ b);
        if constexpr (step.operation == Rop3Operation::AndNot) return static_cast<Word>(a & ~b);
    }
}
