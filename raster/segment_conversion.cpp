#include "raster/segment_conversion.h"

#include <climits>

namespace {

// Whether a point with fractions (fm, fn) within its pixel (in 16ths) lies
// past the pixel along the segment's direction: outside the pixel's diamond
// |fn - 8| < fm on the far side, with the ties the orientation gives.
template <typename Int>
bool Past(Int fm, Int fn, Int majorTie) {
    if (fm <= 0) return false;
    if (fn == 0) return fm > majorTie;
    const Int offCentre = fn - 8;
    return (offCentre < 0 ? -offCentre : offCentre) <= fm;
}

// The conversion in arithmetic of `Int`: 64 bits, or 32 for end points whose
// coordinates keep every value below within 32 bits. The clipping itself is
// done in 64 bits; `clipped` false leaves it out (clip is null), true clips
// when clip is not null.
template <typename Int, bool clipped>
bool Convert(Int x0, Int y0, Int x1, Int y1, const OrientedClip* clip, SegmentLine* line) {
    // Orientation: flip and swap until the segment runs right and down with
    // a slope of at most 1.
    const bool flippedX = x1 < x0;
    if (flippedX) {
        x0 = -x0;
        x1 = -x1;
    }
    const bool flippedY = y1 < y0;
    if (flippedY) {
        y0 = -y0;
        y1 = -y1;
    }
    const bool swapped = (y1 - y0) > (x1 - x0);
    const Int m0 = swapped ? y0 : x0;
    const Int n0 = swapped ? x0 : y0;
    const Int dM = (swapped ? y1 : x1) - m0;
    const Int dN = (swapped ? x1 : y1) - n0;
    // The line record holds the deltas in 32 bits; a longer segment is
    // dropped rather than drawn with wrapped values.
    if constexpr (sizeof(Int) > sizeof(int32_t)) {
        if (dM > INT32_MAX) return false;
    }
    const bool diagonal = dM == dN;
    const uint32_t flags = lineTieBreakTable[(swapped ? 1 : 0) + 2 * (flippedY ? 1 : 0) + 4 * (diagonal ? 1 : 0)];
    const Int majorTie = (flags & TieMajorHalf) ? 8 : 7;

    // Pixel of the start point and the fractions of both ends; indices below
    // are relative to (mPix, nPix).
    const Int mPix = m0 >> 4;
    const Int nPix = n0 >> 4;
    const Int fm0 = m0 & 15;
    const Int fn0 = n0 & 15;
    const Int fm1 = (fm0 + dM) & 15;
    const Int fn1 = (fn0 + dN) & 15;

    // A start point past its pixel does not light it; an end point past its
    // pixel lights it.
    Int first = Past(fm0, fn0, majorTie) ? 1 : 0;
    Int last = ((fm0 + dM) >> 4) - 1 + (Past(fm1, fn1, majorTie) ? 1 : 0);
    if (diagonal && (flags & TieMajorHalf)) {
        if (fm1 > 0 && fn1 == fm1 + 8) last -= 1;
        if (fm0 > 0 && fn0 == fm0 + 8) first = 0;
    }

    // Error term of the first pixel. The line crosses the centre of major
    // index 0 at minor position (fn0 + 8 - fm0 dN / dM) / 16 pixels from the
    // top of row 0 (half a pixel added so that rounding becomes a floor);
    // in units of dM / 16 that is base, with the tie bias taken off so that an
    // exact half rounds down when the orientation asks for it.
    const Int bias = (flags & TieMinorLow) ? 1 : 0;
    const Int base = ((fn0 + 8) * dM - fm0 * dN - bias) >> 4;
    const Int t = first == 1 ? dN : 0;
    Int e, j0;
    if (base >= dM - t) {
        e = base + t - 2 * dM;
        j0 = 1;
    } else {
        e = base + t - dM;
        j0 = 0;
    }

    const Int unclippedCount = last - first + 1;
    if (unclippedCount <= 0) return false;

    int64_t x, y, count;
    if (clipped && clip != nullptr) {
        NormalisedSegment s{mPix, nPix, first, last, j0, dM, dN, e};
        const OrientedRect& rect = clip->byOrientation[OrientationIndex(swapped, flippedY, flippedX)];
        if (!ClipSegment(s, rect)) return false;
        count = s.last - s.first + 1;
        x = s.mPix + s.first;
        y = s.nPix + s.j0;
        e = static_cast<Int>(s.e);
    } else {
        count = unclippedCount;
        x = mPix + first;
        y = nPix + j0;
    }
    if (count <= 0) return false;

    // Back to device space: undo the swap, then the flips.
    if (swapped) {
        const int64_t m = x;
        x = y;
        y = m;
    }
    if (flippedY) y = -y;
    if (flippedX) x = -x;

    line->xStart = static_cast<int32_t>(x);
    line->yStart = static_cast<int32_t>(y);
    line->pixelCount = static_cast<int32_t>(count);
    line->majorDelta = static_cast<int32_t>(dM);
    line->minorDelta = static_cast<int32_t>(dN);
    line->errorTerm = static_cast<int32_t>(e);
    line->octant = (flippedX ? 3 : 0) ^ (swapped ? 1 : 0) ^ (flippedY ? 7 : 0);
    line->unclippedCount = static_cast<int32_t>(unclippedCount);
    return true;
}

}  // namespace

// Coordinates within 2^25 (28.4 units: the screen and far around it) keep
// every value of the conversion within 32 bits: deltas below 2^26, and the
// largest product, (fn0 + 8) dM, below 23 * 2^26 < 2^31. Beyond them 64 bits:
// negating the most negative 28.4 value and the differences of two of them
// need 33.
bool ConvertSegment(const POINTFIX& start, const POINTFIX& end, const OrientedClip* clip, SegmentLine* line) {
    constexpr int32_t narrow = int32_t{1} << 25;
    const auto small = [](FIX v) { return v > -narrow && v < narrow; };
    if (small(start.x) && small(start.y) && small(end.x) && small(end.y)) {
        if (!clip) return Convert<int32_t, false>(start.x, start.y, end.x, end.y, nullptr, line);
        return Convert<int32_t, true>(start.x, start.y, end.x, end.y, clip, line);
    }
    return Convert<int64_t, true>(start.x, start.y, end.x, end.y, clip, line);
}
