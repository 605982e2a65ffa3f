// What the graphics subsystem guarantees the driver about where drawing
// lands: the driver draws only inside the target surface, because the
// subsystem clips for it. Where a drawing call's rectangle, path or painted
// area reaches beyond the target surface, the subsystem hands the driver a
// clip region that keeps it inside: the caller's clip intersected with the
// surface (a trivial clip, or none, becomes the rectangle of the surface).
// Where the drawing stays inside, the caller's clip goes as it is, so the
// driver sees exactly what it would have seen without the host in between.
//
// A source or mask area is never clipped: it must lie inside its surface,
// or the call is refused. Rectangles whose width or height does not fit in
// 32 bits are refused too: the subsystem's coordinates cannot express them.
//
// All arithmetic is on 64-bit edges, so areas far outside every surface
// (a typo of -100000, or 0x7FFFFFFF) cannot overflow.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/clip_region.h"
#include "platform.h"

namespace kdxhost {

// A rectangle with 64-bit edges, right and bottom exclusive.
struct Area {
    int64_t left = 0, top = 0, right = 0, bottom = 0;

    bool Empty() const { return right <= left || bottom <= top; }
    int64_t Width() const { return right - left; }
    int64_t Height() const { return bottom - top; }
};

// The rectangle with its edges in order (left <= right, top <= bottom).
Area AreaOf(const RECTL& rect);
// The area of rect's size (its edges in order) whose top-left corner is
// `corner` ((0, 0) when null).
Area AreaAt(const POINTL* corner, const RECTL& rect);
// The pixels of a surface: {0, 0, width, height}.
Area SurfaceArea(const SURFOBJ& surface);
// The pixels the driver may touch stroking or filling a path whose 28.4
// points lie within `bounds`.
Area StrokeArea(const RECTFX& bounds);
Area FillArea(const RECTFX& bounds);

// True when inner is empty or lies within outer.
bool Contains(const Area& outer, const Area& inner);
// The overlap of two areas (possibly empty).
Area Intersection(const Area& a, const Area& b);
// False when the width or the height of the rectangle does not fit in 32 bits.
bool ExtentFitsInLong(const RECTL& rect);

// Which operands a raster operation uses: the source when its result
// depends on the source bit, the mask when its two bytes differ.
constexpr bool RopUsesSource(ROP4 rop4) { return (((rop4 >> 2) ^ rop4) & 0x3333) != 0; }
constexpr bool RopUsesMask(ROP4 rop4) { return (((rop4 >> 8) ^ rop4) & 0xFF) != 0; }

// The mask area a blit reads. With a mask point, an area whose top-left
// corner is the mask point: the size of the source area when the operation
// reads the source (a stretch walks the mask at the source's scale, like
// the source), of the destination rectangle otherwise. Without a mask point,
// the source area (empty when there is none).
Area MaskArea(const POINTL* maskPoint, const RECTL& destRect, const Area* sourceArea, ROP4 rop4);

// "(0, 134217728) to (8, 134217736)".
std::string DescribeArea(const Area& area);

// The clip region the subsystem hands the driver for drawing that covers
// `extent` of a surface whose pixels are `surface`, in place of the caller's
// `clip` (null: none). Null when every pixel the driver may draw under the
// caller's clip lies inside the surface: the caller's clip goes unchanged.
// Otherwise, by the caller's clip's complexity:
//   none or DC_TRIVIAL   DC_RECT, the part of `extent` inside the surface
//   DC_RECT              DC_RECT, its rectangle's part inside the surface
//   DC_COMPLEX           DC_COMPLEX, each rectangle's part inside the surface
//                        (rectangles wholly outside are left out)
// An empty part is the empty rectangle {0, 0, 0, 0}.
std::unique_ptr<ClipRegion> SurfaceClipFor(const Area& surface, const Area& extent, ClipRegion* clip);

}  // namespace kdxhost
