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
// Both sizes are positive: the callers refuse an empty or inverted source.
#pragma once

#include <cstdint>

class StretchAxis {
public:
    enum Kind { Unscaled, Expansion, Reduction };

    StretchAxis() = default;

    // destSize > 0.
    StretchAxis(int64_t destSize, int64_t sourceSize) : destSize(destSize), sourceSize(sourceSize) {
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

    // What the first count destination pixels of a row consume of the
    // source, for pixels cut off at the start of a clipped stretch; the error
    // term moves on with them. Called at the start of the walk (after
    // PrepareReduction), it is the closed form of count calls of StepPixel
    // (each after one pixel read), so a cut-off of any length costs the same.
    //
    // Expansion: after k pixels the source has moved on by
    // a = floor((2k + 1) sw / 2dw) and, with r the remainder of that
    // division, e = r + 2 sw - 2 dw. (The error term is e0 + k inc - 2dw a,
    // since every step adds inc or dec = inc - 2dw; substituting a gives the
    // remainder form, and k = 0 gives e0 = 3 sw - 2 dw.)
    // Reduction: pixel k reads s_k = floor(((2k + 1) sw - 1) / 2dw), the
    // smallest s with 2dw (s + 1) >= (2k + 1) sw, which is where the passing
    // loop stops; the term it leaves is e = 2dw (s_k + 2) - (2k + 3) sw, that
    // is, with r the remainder of that division, 4 dw - 2 sw - 1 - r
    // (k = 0: the value PrepareReduction leaves).
    int64_t ConsumePixels(int64_t count) {
        if (kind == Unscaled || count <= 0) return kind == Unscaled ? count : 0;
        if (kind == Expansion) {
            const Quotient a = DivideProduct(2 * count + 1, sourceSize, 2 * destSize, 0);
            error = a.remainder + 2 * sourceSize - 2 * destSize;
            return a.quotient;
        }
        const Quotient s0 = DivideProduct(1, sourceSize, 2 * destSize, 1);
        const Quotient s = DivideProduct(2 * count + 1, sourceSize, 2 * destSize, 1);
        error = 4 * destSize - 2 * sourceSize - 1 - s.remainder;
        return s.quotient - s0.quotient;
    }

    // The same for the first count destination rows, before the first row
    // that is drawn (StepRow count times from the start, with each row that
    // is not repeated moving the source on by one). Expansion steps exactly
    // like the pixels. A vertical reduction has no PrepareReduction: row j
    // runs the passing loop that settles s_j before it is read, so after
    // count rows the source stands one past s_(count-1), with that row's
    // error term.
    int64_t ConsumeRows(int64_t count) {
        if (kind == Unscaled || count <= 0) return kind == Unscaled ? count : 0;
        if (kind == Expansion) return ConsumePixels(count);
        const Quotient s = DivideProduct(2 * count - 1, sourceSize, 2 * destSize, 1);
        error = 4 * destSize - 2 * sourceSize - 1 - s.remainder;
        return s.quotient + 1;
    }

private:
    // One reduction step: the source pixels (rows) passed over while the
    // error term is negative, then dec for the one that is read.
    // Adding inc while the term is negative takes ceil(-error / inc) steps
    // (inc = 2 dw > 0), computed at once.
    int64_t PassOver() {
        int64_t passed = 0;
        if (error < 0) {
            passed = (inc - 1 - error) / inc;
            error += passed * inc;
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

    // floor((factor * size - less) / divisor) and its remainder, for
    // factor, size and divisor below 2^34 (the product may need up to 68
    // bits) and 0 <= less <= factor * size. Long multiplication into two
    // 64-bit halves and long division, one bit at a time; run once per clip
    // rectangle, never per pixel.
    struct Quotient {
        int64_t quotient;
        int64_t remainder;
    };
    static Quotient DivideProduct(int64_t factor, int64_t size, int64_t divisor, int64_t less) {
        const uint64_t a = static_cast<uint64_t>(factor);
        const uint64_t b = static_cast<uint64_t>(size);
        const uint64_t lowMask = 0xFFFFFFFFu;
        // (high, low) = a * b
        const uint64_t aLow = a & lowMask, aHigh = a >> 32, bLow = b & lowMask, bHigh = b >> 32;
        const uint64_t lowLow = aLow * bLow;
        const uint64_t middle1 = aHigh * bLow;
        const uint64_t middle2 = aLow * bHigh;
        uint64_t low = lowLow + (middle1 << 32);
        uint64_t high = aHigh * bHigh + (middle1 >> 32) + (low < lowLow ? 1 : 0);
        const uint64_t beforeSecond = low;
        low += middle2 << 32;
        high += (middle2 >> 32) + (low < beforeSecond ? 1 : 0);
        // - less
        const uint64_t subtrahend = static_cast<uint64_t>(less);
        if (low < subtrahend) --high;
        low -= subtrahend;
        // / divisor
        const uint64_t d = static_cast<uint64_t>(divisor);
        uint64_t quotient = 0;
        uint64_t remainder = 0;
        for (int bit = 127; bit >= 0; --bit) {
            const uint64_t next = bit >= 64 ? (high >> (bit - 64)) & 1 : (low >> bit) & 1;
            remainder = (remainder << 1) | next;  // remainder < d < 2^35: no overflow
            quotient <<= 1;
            if (remainder >= d) {
                remainder -= d;
                quotient |= 1;
            }
        }
        return Quotient{static_cast<int64_t>(quotient), static_cast<int64_t>(remainder)};
    }

    int64_t destSize = 0;
    int64_t sourceSize = 0;
    Kind kind = Unscaled;
    int64_t inc = 0;
    int64_t dec = 0;
    int64_t error = 0;
};
