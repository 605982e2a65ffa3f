// The walk over a complex clip object's rectangles, one enumeration buffer at
// a time.
#pragma once

#include <algorithm>

#include "platform.h"

// Calls visit(rect) for every rectangle `enumerate` hands out for `clip`,
// batch after batch, until the last batch or until visit returns false.
// Never more rectangles than the buffer holds are visited, whatever count the
// callback reports; slots it never filled hold empty rectangles (or ones of
// an earlier batch). Returns false when visit did.
template <typename Visit>
bool ForEachClipRectangle(PFN_CLIPOBJ_bEnum enumerate, CLIPOBJ* clip, Visit visit) {
    ENUMRECTS batch{};
    bool more = true;
    while (more) {
        batch.c = 0;
        more = enumerate(clip, sizeof batch, reinterpret_cast<ULONG*>(&batch)) != 0;
        const ULONG count = std::min<ULONG>(batch.c, ENUMRECTS_MAX);
        for (ULONG i = 0; i < count; ++i) {
            if (!visit(batch.arcl[i])) return false;
        }
    }
    return true;
}
