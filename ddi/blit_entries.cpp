// The drawing entry points that funnel into the blit driver.
#include "ddi/blit_driver.h"

#include <cstdint>

#include "ddi/normalised_rect.h"

BOOL DrvBitBlt(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* destRect,
               POINTL* sourcePoint, POINTL* maskPoint, BRUSHOBJ* brush, POINTL* brushOrigin, ROP4 rop4) {
    if (!destRect) return FALSE;
    // A bit-block transfer does not mirror: an inverted destination means
    // the same pixels as the normalised one, and the source rectangle is
    // built from that.
    if (destRect->right < destRect->left || destRect->bottom < destRect->top) *destRect = Normalised(*destRect);
    // The source rectangle always exists, even when the operation does not
    // read the source: it also places the mask when no mask point is given.
    // Its far edges are computed in 64 bits; one that is no 32-bit coordinate
    // is refused.
    const int64_t x = sourcePoint ? sourcePoint->x : 0;
    const int64_t y = sourcePoint ? sourcePoint->y : 0;
    const int64_t right = x + (int64_t{destRect->right} - destRect->left);
    const int64_t bottom = y + (int64_t{destRect->bottom} - destRect->top);
    if (right > INT32_MAX || bottom > INT32_MAX) return FALSE;
    RECTL sourceRect{static_cast<LONG>(x), static_cast<LONG>(y), static_cast<LONG>(right), static_cast<LONG>(bottom)};
    return ExecuteBlit(target, source, mask, clip, xlate, destRect, &sourceRect, maskPoint, brush, brushOrigin, rop4,
                       0);
}

BOOL DrvAnyBlt(SURFOBJ* target, SURFOBJ* source, SURFOBJ* mask, CLIPOBJ* clip, XLATEOBJ* xlate, POINTL*,
               RECTL* destRect, RECTL* sourceRect, POINTL* maskPoint, BRUSHOBJ* brush, POINTL* brushOrigin,
               ROP4 rop4, ULONG, ULONG flags) {
    return ExecuteBlit(target, source, mask, clip, xlate, destRect, sourceRect, maskPoint, brush, brushOrigin, rop4,
                       flags);
}

BOOL DrvTransparentBlt(SURFOBJ* target, SURFOBJ* source, CLIPOBJ* clip, XLATEOBJ* xlate, RECTL* destRect,
                       RECTL* sourceRect, ULONG transparentColor) {
    // The colour key travels as the solid colour of a brush the copy does not
    // otherwise use.
    BRUSHOBJ key{};
    key.iSolidColor = transparentColor;
    key.pvRbrush = nullptr;
    return ExecuteBlit(target, source, nullptr, clip, xlate, destRect, sourceRect, nullptr, &key, nullptr, 0xCCCC,
                       BltTransparent);
}

BOOL DrvPaint(SURFOBJ* target, CLIPOBJ* clip, BRUSHOBJ* brush, POINTL* brushOrigin, MIX mix) {
    // The area painted is the clip's bounding rectangle, clipped again by the
    // clip itself; without a clip there is no area.
    if (!clip) return FALSE;
    return DrvBitBlt(target, nullptr, nullptr, clip, nullptr, &clip->rclBounds, nullptr, nullptr, brush, brushOrigin,
                     Rop4FromMix(mix));
}

BOOL DrvCopyBits(SURFOBJ*, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, RECTL*, POINTL*) { return FALSE; }
