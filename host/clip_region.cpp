/*
 * Hands a region's rectangles to the driver in batches. The rectangles stay where they are: order_
 * lists their indices in the wanted sequence and next_ marks how many have gone out. The
 * constructors all end in InitRecord, which fills the CLIPOBJ and registers its address until the
 * destructor removes it. StartEnumeration picks the order and rewinds, and Enumerate then advances
 * next_ batch by batch.
 */
#include "host/clip_region.h"

#include <algorithm>
#include <numeric>

#include "host/object_registry.h"
#include "host/unique_ids.h"

namespace kdxhost {

namespace {

RECTL BoundingBox(const std::vector<RECTL>& rects) {
    if (rects.empty()) return RECTL{0, 0, 0, 0};
    RECTL box = rects.front();
    for (const RECTL& r : rects) {
        box.left = std::min(box.left, r.left);
        box.top = std::min(box.top, r.top);
        box.right = std::max(box.right, r.right);
        box.bottom = std::max(box.bottom, r.bottom);
    }
    return box;
}

}  // namespace

// For corners (left, top) of (0,0), (10,0) and (0,5), CD_LEFTDOWN gives 1, 0, 2: the band at top 0
// comes first, and within it the larger left edge.
std::vector<size_t> EnumerationOrder(const std::vector<RECTL>& rects, ULONG direction) {
    std::vector<size_t> order(rects.size());
    std::iota(order.begin(), order.end(), size_t{0});
    if (direction > CD_LEFTUP) return order;  // CD_ANY and anything unknown: store order
    const bool up = direction == CD_RIGHTUP || direction == CD_LEFTUP;
    const bool left = direction == CD_LEFTDOWN || direction == CD_LEFTUP;
    // Bands by their top edge, downward or upward; within a band by the left
    // edge, rightward or leftward. Equal keys keep store order.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const RECTL& ra = rects[a];
        const RECTL& rb = rects[b];
        if (ra.top != rb.top) return up ? ra.top > rb.top : ra.top < rb.top;
        if (ra.left != rb.left) return left ? ra.left > rb.left : ra.left < rb.left;
        return false;
    });
    return order;
}

ClipRegion::ClipRegion() { InitRecord(DC_TRIVIAL, RECTL{0, 0, 0, 0}); }

ClipRegion::ClipRegion(const RECTL& rect) : rects_{rect} { InitRecord(DC_RECT, rect); }

ClipRegion::ClipRegion(std::vector<RECTL> rects) : rects_(std::move(rects)) {
    InitRecord(DC_COMPLEX, BoundingBox(rects_));
}

ClipRegion::ClipRegion(TrivialTag, const RECTL& bounds) { InitRecord(DC_TRIVIAL, bounds); }

// Returns a temporary built directly in the caller's object, which the deleted copy constructor
// requires.
ClipRegion ClipRegion::Trivial(const RECTL& bounds) { return ClipRegion(TrivialTag{}, bounds); }

ClipRegion::~ClipRegion() { UnregisterRecord(&clip_); }

// rects_ must be filled before this runs, because Restart builds order_ from it.
void ClipRegion::InitRecord(BYTE complexity, const RECTL& bounds) {
    clip_ = CLIPOBJ{};
    clip_.iUniq = NewUniq();
    clip_.rclBounds = bounds;
    clip_.iDComplexity = complexity;
    clip_.iFComplexity = complexity;
    clip_.iMode = 0;  // rectangles
    Restart();
    RegisterRecord(&clip_, RecordKind::Clip, this);
}

void ClipRegion::Restart() {
    order_ = EnumerationOrder(rects_, CD_ANY);
    next_ = 0;
}

ULONG ClipRegion::StartEnumeration(ULONG direction) {
    order_ = EnumerationOrder(rects_, direction);
    next_ = 0;
    return static_cast<ULONG>(rects_.size());
}

bool ClipRegion::Enumerate(ULONG bytes, ENUMRECTS* buffer) {
    // Without a usable buffer nothing is consumed; the result just tells whether rectangles
    // remain.
    if (!buffer || bytes < sizeof(ULONG)) return next_ < order_.size();
    // An 84-byte buffer has room for (84 - 4) / 16 = 5, so 7 rectangles arrive as 5 (true), then 2
    // (false).
    const size_t room = std::min<size_t>(ENUMRECTS_MAX, (bytes - sizeof(ULONG)) / sizeof(RECTL));
    const size_t n = std::min(room, order_.size() - next_);
    for (size_t i = 0; i < n; ++i) buffer->arcl[i] = rects_[order_[next_ + i]];
    buffer->c = reportsFalseCount_ ? reportedCount_ : static_cast<ULONG>(n);
    // Advances by the number really copied, even when the count field reports another one.
    next_ += n;
    return next_ < order_.size();
}

}  // namespace kdxhost
