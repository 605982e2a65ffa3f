// A clip region as the graphics subsystem hands it to the driver: a CLIPOBJ
// with its complexity and bounding rectangle, and the list of rectangles the
// driver enumerates with CLIPOBJ_cEnumStart and CLIPOBJ_bEnum.
//
//   ClipRegion()                     trivial (DC_TRIVIAL), no bounds
//   ClipRegion::Trivial(bounds)      trivial, rclBounds = bounds
//   ClipRegion(rect)                 one rectangle (DC_RECT), rclBounds = rect
//   ClipRegion(list)                 a list (DC_COMPLEX), rclBounds = bounding box
//
// Enumeration yields the stored rectangles (the one rectangle of a DC_RECT
// region, none for a trivial one) in the direction given to
// CLIPOBJ_cEnumStart: CD_RIGHTDOWN (top to bottom, left to right within a
// band), CD_LEFTDOWN, CD_RIGHTUP, CD_LEFTUP, or CD_ANY (store order). Until
// a start call, and after Restart (which the Display calls before every
// drawing call), it runs in store order from the first rectangle.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform.h"

namespace kdxhost {

class ClipRegion {
public:
    ClipRegion();
    explicit ClipRegion(const RECTL& rect);
    explicit ClipRegion(std::vector<RECTL> rects);
    static ClipRegion Trivial(const RECTL& bounds);
    ~ClipRegion();
    ClipRegion(const ClipRegion&) = delete;
    ClipRegion& operator=(const ClipRegion&) = delete;

    CLIPOBJ* Record() { return &clip_; }
    const std::vector<RECTL>& Rects() const { return rects_; }

    // Overrides the complexity the record announces, leaving the rectangles
    // and bounds alone (for records that contradict themselves).
    void SetComplexity(BYTE complexity) { clip_.iDComplexity = complexity; }

    // Test hook: every batch Enumerate fills reports `count` rectangles in
    // its count field, whatever it really holds (a subsystem that lies);
    // ClearReportedCount returns to the true count.
    void SetReportedCount(ULONG count) {
        reportedCount_ = count;
        reportsFalseCount_ = true;
    }
    void ClearReportedCount() { reportsFalseCount_ = false; }

    // Back to store order at the first rectangle.
    void Restart();

    // What the two enumeration callbacks do.
    ULONG StartEnumeration(ULONG direction);
    // Fills an ENUMRECTS of `bytes` bytes with up to min(50, (bytes - 4) / 16)
    // rectangles; true while more remain after them.
    bool Enumerate(ULONG bytes, ENUMRECTS* buffer);

    // The order the last StartEnumeration set (indices into Rects()).
    const std::vector<size_t>& Order() const { return order_; }

private:
    struct TrivialTag {};
    ClipRegion(TrivialTag, const RECTL& bounds);
    void InitRecord(BYTE complexity, const RECTL& bounds);

    CLIPOBJ clip_;
    std::vector<RECTL> rects_;
    std::vector<size_t> order_;  // enumeration order, indices into rects_
    size_t next_ = 0;            // position in order_
    ULONG reportedCount_ = 0;
    bool reportsFalseCount_ = false;
};

// The rectangles of `rects` in the order a driver enumerating in
// `direction` receives them (indices into rects).
std::vector<size_t> EnumerationOrder(const std::vector<RECTL>& rects, ULONG direction);

}  // namespace kdxhost
