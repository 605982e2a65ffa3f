// Clipping of a line segment in Bresenham form against a clip rectangle, both
// seen in the segment's normalised orientation (major axis rightwards, minor
// axis downwards, minor slope at most 1).
#pragma once

#include <cstdint>

#include "platform.h"

// A segment after normalisation. Pixel indices are relative to the pixel
// (mPix, nPix) that holds the start point: the segment lights the major
// indices first..last; the pixel at `first` has minor index j0 and error term
// e (in [-dM, 0)); each further pixel adds dN to the error term and, when it
// reaches 0, steps the minor index and subtracts dM.
//
// All values are 64-bit: coordinates span the whole 28.4 range, so pixel
// indices need 28 bits and deltas 32, and the products below need more.
struct NormalisedSegment {
    int64_t mPix;
    int64_t nPix;
    int64_t first;
    int64_t last;
    int64_t j0;
    int64_t dM;
    int64_t dN;
    int64_t e;
};

// A rectangle in normalised coordinates; right and bottom exclusive.
struct OrientedRect {
    int64_t left;
    int64_t top;
    int64_t right;
    int64_t bottom;
};

// Orientation index: swapped + 2 x flippedY + 4 x flippedX.
constexpr uint32_t OrientationIndex(bool swapped, bool flippedY, bool flippedX) {
    return (swapped ? 1u : 0u) | (flippedY ? 2u : 0u) | (flippedX ? 4u : 0u);
}

// The device clip rectangle seen in each of the eight orientations.
struct OrientedClip {
    OrientedRect byOrientation[8];
};

void BuildOrientedClip(const RECTL& deviceRect, OrientedClip* clip);

// Cuts the segment to the pixels inside the rectangle. False when none is
// left (the segment is dropped); otherwise first, last, j0 and e describe the
// visible part, whose pixels are exactly the unclipped segment's pixels inside
// the rectangle. An empty rectangle drops every segment.
bool ClipSegment(NormalisedSegment& segment, const OrientedRect& rect);
