// Nearest-neighbour stretching along one axis with integer error terms.
//
// Destination pixel k (counted from the start of the walk, 0 <= k < dw)
// should show the source pixel under its centre, (k + 1/2) * sw / dw. With
// every quantity doubled to stay in integers, the error term e tracks how far
// the source position has run ahead of the pixel being read:
//
//   expansion (dw > sw): inc = 2 sw, dec = 2 sw - 2 dw, e = 3 sw - 2 dw.
//     After each destination pixel: e < 0 means the next centre still lies
//     in the same source pixel, so add inc and read that pixel again;
//     otherwise add dec and move on. Pixel k reads floor((2k + 1) sw / 2dw).
//   reduction (dw < sw): inc = 2 dw, dec = 2 dw - 2 sw, e = 2 dw - sw.
//     While e < 0 one more source pixel is passed over (add inc), then dec is
//     added once per destination pixel. Pixel k reads
//     floor(((2k + 1) sw - 1) / 2dw): like the expansion, except that a
//     centre exactly on a boundary takes the pixel before it.
//
// So 2 -> 3 reads 0, 1, 1; 4 -> 2 reads 0, 2; 2 -> 4 reads 0, 0, 1, 1.
// Sizes of 32 bits give terms of up to 34 bits, kept in 64-bit integers.
#pragma once

#include <cstdint>

class StretchAxis {
public:
    enum Kind { Unscaled, Expansion, Reduction };

    StretchAxis() = default;

    // destSize > 0.
    StretchAxis(int64_t destSize, int64_t sourceSize) {
        if (destSize > sourceSize) {
            kind = Expansion;
            inc = 2 * sourceSize;
            dec = 2 * sourceSize - 2 * destSize;
            error = 3 * sourceSize - 2 * destSize;
        } else if (destSize < sourceSize) {
            kind = Reduction;
            inc = 2 * destSize;
            dec = 2 * destSize - 2 * sourceSize;
            error = 2 * destSize - sourceSize;
        }
    }

    Kind Scaling() const { return kind; }
    int64_t Error() const { return error; }
    void SetError(int64_t value) { error = value; }

    // Horizontal reductions settle the source start before the first pixel:
    // returns how many source pixels the start moves on.
    int64_t PrepareReduction() { return kind == Reduction ? PassOver() : 0; }

    // Horizontal step, after a destination pixel has read its source pixel
    // (which moved the source on by one). Returns how far the source moves
    // further: -1 (expansion, back to the pixel just read), 0, or the number
    // of source pixels a reduction passes over.
    int64_t StepPixel() {
        switch (kind) {
            case Expansion:
                return RepeatsPixel() ? -1 : 0;
            case Reduction:
                return PassOver();
            case Unscaled:
                break;
        }
        return 0;
    }

    // Vertical step, before a destination row is read. Returns the source
    // rows to move on before reading; repeat is set when the row after this
    // one reads the same source row again.
    int64_t StepRow(bool& repeat) {
        repeat = false;
        switch (kind) {
            case Reduction:
                return PassOver();
            case Expansion:
                repeat = RepeatsPixel();
                return 0;
            case Unscaled:
                break;
        }
        return 0;
    }

    // What count destination pixels consume of the source, for pixels cut
    // off at the start of a clipped stretch; the error term moves on with
    // them.
    int64_t ConsumePixels(int64_t count) {
        if (kind == Unscaled) return count;
        int64_t consumed = 0;
        for (int64_t k = 0; k < count; ++k) consumed += 1 + StepPixel();
        return consumed;
    }

    // The same for count destination rows.
    int64_t ConsumeRows(int64_t count) {
        if (kind == Unscaled) return count;
        int64_t consumed = 0;
        for (int64_t k = 0; k < count; ++k) {
            bool repeat = false;
            consumed += StepRow(repeat);
            if (!repeat) ++consumed;
        }
        return consumed;
    }

private:
    // One reduction step: the source pixels (rows) passed over while the
    // error term is negative, then dec for the one that is read.
    int64_t PassOver() {
        int64_t passed = 0;
        while (error < 0) {
            error += inc;
            ++passed;
        }
        error += dec;
        return passed;
    }

    // One expansion step: whether the next destination pixel (row) reads the
    // same source pixel (row) again.
    bool RepeatsPixel() {
        if (error < 0) {
            error += inc;
            return true;
        }
        error += dec;
        return false;
    }

    Kind kind = Unscaled;
    int64_t inc = 0;
    int64_t dec = 0;
    int64_t error = 0;
};
