#include "raster/segment_conversion.h"

#include <cstdlib>

namespace {

// Whether a point with fractions (fm, fn) within its pixel (in 16ths) lies
// past the pixel along the segment's direction: outside the pixel's diamond
// |fn - 8| < fm on the far side, with the ties the orientation gives.
bool Past(int64_t fm, int64_t fn, int64_t majorTie) {
    if (fm <= 0) return false;
    if (fn == 0) return fm > majorTie;
    return std::llabs(fn - 8) <= fm;
}

}  // namespace

bool ConvertSegment(const POINTFIX& start, const POINTFIX& end, const OrientedClip* clip, SegmentLine* line) {
    // Orientation: flip and swap until the segment runs right and down with
    // a slope of at most 1. 64 bits: negating the most negative 28.4 value
    // and the differences of two of them need 33.
    int64_t x0 = start.x, y0 = start.y, x1 = end.x, y1 = end.y;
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
    const int64_t m0 = swapped ? y0 : x0;
    const int64_t n0 = swapped ? x0 : y0;
    const int64_t dM = (swapped ? y1 : x1) - m0;
    const int64_t dN = (swapped ? x1 : y1) - n0;
    // The line record holds the deltas in 32 bits; a longer segment is
    // dropped rather than drawn with wrapped values.
    if (dM > INT32_MAX) return false;
    const bool diagonal = dM == dN;
    const uint32_t flags = lineTieBreakTable[(swapped ? 1 : 0) + 2 * (flippedY ? 1 : 0) + 4 * (diagonal ? 1 : 0)];
    const int64_t majorTie = (flags & TieMajorHalf) ? 8 : 7;

    // Pixel of the start point and the fractions of both ends; indices below
    // are relative to (mPix, nPix).
    NormalisedSegment s{};
    s.mPix = m0 >> 4;
    s.nPix = n0 >> 4;
    s.dM = dM;
    s.dN = dN;
    const int64_t fm0 = m0 & 15;
    const int64_t fn0 = n0 & 15;
    const int64_t fm1 = (fm0 + dM) & 15;
    const int64_t fn1 = (fn0 + dN) & 15;

    // A start point past its pixel does not light it; an end point past its
    // pixel lights it.
    s.first = Past(fm0, fn0, majorTie) ? 1 : 0;
    s.last = ((fm0 + dM) >> 4) - 1 + (Past(fm1, fn1, majorTie) ? 1 : 0);
    if (diagonal && (flags & TieMajorHalf)) {
        if (fm1 > 0 && fn1 == fm1 + 8) s.last -= 1;
        if (fm0 > 0 && fn0 == fm0 + 8) s.first = 0;
    }

    // Error term of the first pixel. The line crosses the centre of major
    // index 0 at minor position (fn0 + 8 - fm0 dN / dM) / 16 pixels from the
    // top of row 0 (half a pixel added so that rounding becomes a floor);
    // in units of dM / 16 that is base, with the tie bias taken off so that an
    // exact half rounds down when the orientation asks for it.
    const int64_t bias = (flags & TieMinorLow) ? 1 : 0;
    const int64_t base = ((fn0 + 8) * dM - fm0 * dN - bias) >> 4;
    const int64_t t = s.first == 1 ? dN : 0;
    if (base >= dM - t) {
        s.e = base + t - 2 * dM;
        s.j0 = 1;
    } else {
        s.e = base + t - dM;
        s.j0 = 0;
    }

    const int64_t unclippedCount = s.last - s.first + 1;
    if (unclippedCount <= 0) return false;

    if (clip != nullptr) {
        const OrientedRect& rect = clip->byOrientation[OrientationIndex(swapped, flippedY, flippedX)];
        if (!ClipSegment(s, rect)) return false;
    }

    const int64_t count = s.last - s.first + 1;
    if (count <= 0) return false;

    // Back to device space: undo the swap, then the flips.
    int64_t x = s.mPix + s.first;
    int64_t y = s.nPix + s.j0;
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
    line->errorTerm = static_cast<int32_t>(s.e);
    line->octant = (flippedX ? 3 : 0) ^ (swapped ? 1 : 0) ^ (flippedY ? 7 : 0);
    line->unclippedCount = static_cast<int32_t>(unclippedCount);
    return true;
}
