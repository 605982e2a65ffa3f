// The walk over a complex clip object's rectangles, one enumeration buffer at
// a time.
#pragma once

#include <algorithm>

#include "platform.h"

// Calls visit(rects, count) for every batch of rectangles `enumerate` hands
// out for `clip`, until the last batch or until visit returns false. A batch
// never holds more rectangles than the buffer, whatever count the callback
// reports; slots it never filled hold empty rectangles (or ones of an earlier
// batch). Returns false when visit did.
template <typename Visit>
bool ForEachClipBatch(PFN_CLIPOBJ_bEnum enumerate, CLIPOBJ* clip, Visit visit) {
    ENUMRECTS batch{};
    bool more = true;
    while (more) {
        batch.c = 0;
        more = enumerate(clip, sizeof batch, reinterpret_cast<ULONG*>(&batch)) != 0;
        const ULONG count = std::min<ULONG>(batch.c, ENUMRECTS_MAX);
        if (!visit(static_cast<RECTL*>(batch.arcl), count)) return false;
    }
    return true;
}

// Calls visit(rect) for every rectangle of every batch, in order, until visit
// returns false. Returns false when visit did.
template <typename Visit>
bool ForEachClipRectangle(PFN_CLIPOBJ_bEnum enumerate, CLIPOBJ* clip, Visit visit) {
    return ForEachClipBatch(enumerate, clip, [&](RECTL* rects, ULONG count) {
        for (ULONG i = 0; i < count; ++i) {
            if (!visit(rects[i])) return false;
        }
        return true;
    });
}
