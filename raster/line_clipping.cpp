#include "raster/line_clipping.h"

#include <algorithm>

// The walk of a normalised segment: the pixel at major index first + s has
//
//     minor index  j(s) = j0 + q(s),   q(s) = floor((e + s dN + dM) / dM)
//     error term   e(s) = e + s dN - q(s) dM,   in [-dM, 0),
//
// since every step adds dN to the error term and each minor step (taken when
// it reaches 0) subtracts dM. With 0 <= dN <= dM, q grows by at most 1 per
// step. All numerators below are non-negative, so truncating division is the
// floor (the last one because first <= last there). Magnitudes: the deltas are below 2^31 (the converter drops longer
// segments), pixel indices and rectangle edges below 2^32, so every product
// stays below 2^63.

void BuildOrientedClip(const RECTL& r, OrientedClip* clip) {
    for (uint32_t index = 0; index < 8; ++index) {
        const bool swapped = (index & 1) != 0;
        const bool flippedY = (index & 2) != 0;
        const bool flippedX = (index & 4) != 0;
        // Negating a coordinate maps pixel x to pixel -x, so [l, r) becomes
        // [1 - r, 1 - l).
        int64_t left = r.left, right = r.right, top = r.top, bottom = r.bottom;
        if (flippedX) {
            const int64_t l = left;
            left = 1 - right;
            right = 1 - l;
        }
        if (flippedY) {
            const int64_t t = top;
            top = 1 - bottom;
            bottom = 1 - t;
        }
        OrientedRect& out = clip->byOrientation[index];
        out = swapped ? OrientedRect{top, left, bottom, right} : OrientedRect{left, top, right, bottom};
    }
}

bool ClipSegment(NormalisedSegment& s, const OrientedRect& rect) {
    // An empty rectangle holds no pixel; the steps below alone could leave
    // one beside it.
    if (rect.right <= rect.left || rect.bottom <= rect.top) return false;

    const int64_t cminM = rect.left - s.mPix;
    const int64_t cmaxM = rect.right - s.mPix;
    const int64_t cminN = rect.top - s.nPix;
    const int64_t cmaxN = rect.bottom - s.nPix;

    if (s.j0 >= cmaxN || s.first >= cmaxM || s.last < cminM) return false;
    s.last = std::min(s.last, cmaxM - 1);

    if (s.dN == 0) {
        s.first = std::max(s.first, cminM);
        return s.j0 >= cminN;
    }

    if (s.first < cminM) {
        // Advance to the left edge: q(steps) minor steps on the way.
        const int64_t steps = cminM - s.first;
        const int64_t q = (steps * s.dN + s.e + s.dM) / s.dM;
        s.e += steps * s.dN - q * s.dM;
        s.j0 += q;
        s.first = cminM;
        if (s.j0 >= cmaxN) return false;
    }

    if (s.j0 < cminN) {
        // Advance to the first pixel on the top edge: the least s with
        // q(s) >= rows, i.e. s dN >= (rows - 1) dM - e, the ceiling of
        // ((rows - 1) dM - e) / dN, whose numerator is positive.
        const int64_t rows = cminN - s.j0;
        const int64_t steps = ((rows - 1) * s.dM - s.e - 1) / s.dN + 1;
        s.e += steps * s.dN - rows * s.dM;
        s.first += steps;
        s.j0 = cminN;
        if (s.first >= cmaxM) return false;
    }
    // The top edge may lie below the segment's last pixel.
    if (s.first > s.last) return false;

    // The minor index of the last pixel; past the bottom edge, the last pixel
    // is the one before the first step onto row cmaxN.
    const int64_t jLast = s.j0 + ((s.last - s.first) * s.dN + s.e + s.dM) / s.dM;
    if (jLast < cminN) return false;
    if (jLast >= cmaxN) {
        s.last = s.first + ((cmaxN - s.j0 - 1) * s.dM - s.e - 1) / s.dN;
        if (s.last < cminM) return false;
    }
    return true;
}
