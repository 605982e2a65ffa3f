#include "host/surface_clipping.h"

#include <algorithm>
#include <vector>

namespace kdxhost {

namespace {

RECTL RectOf(const Area& area) {
    if (area.Empty()) return RECTL{0, 0, 0, 0};
    return RECTL{static_cast<LONG>(area.left), static_cast<LONG>(area.top), static_cast<LONG>(area.right),
                 static_cast<LONG>(area.bottom)};
}

}  // namespace

Area AreaOf(const RECTL& rect) {
    return Area{std::min<int64_t>(rect.left, rect.right), std::min<int64_t>(rect.top, rect.bottom),
                std::max<int64_t>(rect.left, rect.right), std::max<int64_t>(rect.top, rect.bottom)};
}

Area AreaAt(const POINTL* corner, const RECTL& rect) {
    const Area size = AreaOf(rect);
    const int64_t x = corner ? corner->x : 0;
    const int64_t y = corner ? corner->y : 0;
    return Area{x, y, x + size.Width(), y + size.Height()};
}

Area SurfaceArea(const SURFOBJ& surface) { return Area{0, 0, surface.sizlBitmap.cx, surface.sizlBitmap.cy}; }

namespace {

// The bounds with their edges in order, in 64 bits.
Area FixArea(const RECTFX& bounds) {
    return Area{std::min<int64_t>(bounds.xLeft, bounds.xRight), std::min<int64_t>(bounds.yTop, bounds.yBottom),
                std::max<int64_t>(bounds.xLeft, bounds.xRight), std::max<int64_t>(bounds.yTop, bounds.yBottom)};
}

// floor(c / 16) and ceil(c / 16) of a 28.4 coordinate (>> rounds down).
int64_t FloorPixel(int64_t c) { return c >> 4; }
int64_t CeilPixel(int64_t c) { return (c + 15) >> 4; }

}  // namespace

Area StrokeArea(const RECTFX& bounds) {
    // A line's end lights the pixel that holds it or, past that pixel's
    // diamond, the next one; a point on a pixel's corner lights that pixel.
    // Every pixel of a segment lies between those of its ends, so between
    // floor(min / 16) and ceil(max / 16) on each axis.
    const Area fix = FixArea(bounds);
    return Area{FloorPixel(fix.left), FloorPixel(fix.top), CeilPixel(fix.right) + 1, CeilPixel(fix.bottom) + 1};
}

Area FillArea(const RECTFX& bounds) {
    // Pixel (px, py) is painted when 16 px and 16 py lie in [left, right)
    // and [top, bottom) of the figure: px from ceil(left / 16) to before
    // ceil(right / 16), and likewise py.
    const Area fix = FixArea(bounds);
    return Area{CeilPixel(fix.left), CeilPixel(fix.top), CeilPixel(fix.right), CeilPixel(fix.bottom)};
}

bool Contains(const Area& outer, const Area& inner) {
    if (inner.Empty()) return true;
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

Area Intersection(const Area& a, const Area& b) {
    return Area{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
}

Area MaskArea(const POINTL* maskPoint, const RECTL& destRect, const Area* sourceArea, ROP4 rop4) {
    if (!maskPoint) return sourceArea ? *sourceArea : Area{};
    const Area size = RopUsesSource(rop4) && sourceArea ? *sourceArea : AreaOf(destRect);
    return Area{maskPoint->x, maskPoint->y, maskPoint->x + size.Width(), maskPoint->y + size.Height()};
}

bool ExtentFitsInLong(const RECTL& rect) {
    const Area area = AreaOf(rect);
    return area.Width() <= INT32_MAX && area.Height() <= INT32_MAX;
}

std::string DescribeArea(const Area& area) {
    return "(" + std::to_string(area.left) + ", " + std::to_string(area.top) + ") to (" + std::to_string(area.right) +
           ", " + std::to_string(area.bottom) + ")";
}

std::unique_ptr<ClipRegion> SurfaceClipFor(const Area& surface, const Area& extent, ClipRegion* clip) {
    const BYTE complexity = clip ? clip->Record()->iDComplexity : BYTE{DC_TRIVIAL};
    if (complexity == DC_RECT) {
        const Area rect = AreaOf(clip->Record()->rclBounds);
        if (Contains(surface, Intersection(extent, rect))) return nullptr;
        return std::make_unique<ClipRegion>(RectOf(Intersection(rect, surface)));
    }
    if (complexity == DC_COMPLEX) {
        bool inside = true;
        std::vector<RECTL> parts;
        for (const RECTL& r : clip->Rects()) {
            const Area rect = AreaOf(r);
            inside = inside && Contains(surface, Intersection(extent, rect));
            const Area part = Intersection(rect, surface);
            if (!part.Empty()) parts.push_back(RectOf(part));
        }
        if (inside) return nullptr;
        return std::make_unique<ClipRegion>(std::move(parts));
    }
    if (Contains(surface, extent)) return nullptr;
    return std::make_unique<ClipRegion>(RectOf(Intersection(extent, surface)));
}

}  // namespace kdxhost
