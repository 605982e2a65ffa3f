// The subsystem's side of a path and a complex clip, scripted: path records
// handed out one per PATHOBJ_bEnum call, and clip batches written into the
// enumeration buffer one per CLIPOBJ_bEnum call. The fill and stroke rigs
// install callbacks that count and check what they need and call these.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform.h"

namespace scripted {

struct Record {
    FLONG flags;
    std::vector<POINTFIX> points;
};

struct Batch {
    std::vector<RECTL> rects;
    BOOL more;
    ULONG reportedCount = ~0u;  // the count written to the buffer; ~0 = rects.size()
};

// A point on whole pixels in 28.4 fixed point.
inline POINTFIX Px(int32_t x, int32_t y) { return {16 * x, 16 * y}; }

// Gives the record at `next` and moves past it, or an empty record once all
// are given; TRUE while more records follow.
inline BOOL NextRecord(std::vector<Record>& records, size_t& next, PATHDATA* data) {
    if (next >= records.size()) {
        *data = PATHDATA{0, 0, nullptr};
        return FALSE;
    }
    Record& record = records[next++];
    data->flags = record.flags;
    data->count = static_cast<ULONG>(record.points.size());
    data->pptfx = record.points.data();
    return next < records.size();
}

// Writes the batch at `next` into the buffer and moves past it, or an empty
// batch once all are written; TRUE while the batch says more follow. Unused
// slots hold a rectangle covering everything, so that any use of them shows.
inline BOOL NextBatch(const std::vector<Batch>& batches, size_t& next, ENUMRECTS* e) {
    for (RECTL& slot : e->arcl) slot = RECTL{-1000, -1000, 1000, 1000};
    if (next >= batches.size()) {
        e->c = 0;
        return FALSE;
    }
    const Batch& b = batches[next++];
    for (size_t i = 0; i < b.rects.size() && i < ENUMRECTS_MAX; ++i) e->arcl[i] = b.rects[i];
    e->c = b.reportedCount == ~0u ? static_cast<ULONG>(b.rects.size()) : b.reportedCount;
    return b.more;
}

}  // namespace scripted
