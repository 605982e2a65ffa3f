// The segments of a path kept in path order, for stroking it under many clip
// rectangles: each run of segmentsPerRun consecutive segments carries the
// pixel bounds of its segments, so a rectangle visits only the runs, and in
// them only the segments, that can light a pixel inside it.
//
// A segment lights only pixels between the pixels that hold its two end
// points, or the next ones past them: x from floor(min x / 16) to
// ceil(max x / 16), likewise y (a point past its pixel's diamond lights the
// next pixel). The bounds kept are one pixel wider on every side than that.
#pragma once

#include <algorithm>
#include <cstdint>

#include "platform.h"

constexpr int64_t segmentsPerRun = 64;

class PathSegments {
public:
    PathSegments() = default;
    ~PathSegments();
    PathSegments(const PathSegments&) = delete;
    PathSegments& operator=(const PathSegments&) = delete;

    // Keeps one more segment; false, with nothing kept any more, when memory
    // cannot be had.
    bool Append(const POINTFIX& start, const POINTFIX& end);

    int64_t Count() const { return count_; }

    // Calls visit(start, end), in path order, for each kept segment whose
    // bounds meet the rectangle, until visit returns false. Returns false
    // when visit did.
    template <typename Visit>
    bool ForEachMeeting(const RECTL& rect, Visit visit) const {
        for (int64_t first = 0; first < count_; first += segmentsPerRun) {
            if (!Meets(runs_[first / segmentsPerRun], rect)) continue;
            const int64_t end = std::min(first + segmentsPerRun, count_);
            for (int64_t i = first; i < end; ++i) {
                const Segment& s = segments_[i];
                if (Meets(BoundsOf(s), rect) && !visit(s.start, s.end)) return false;
            }
        }
        return true;
    }

private:
    struct Segment {
        POINTFIX start, end;
    };
    // Pixel bounds, all four inclusive.
    struct Bounds {
        int64_t left, top, right, bottom;
    };

    static Bounds BoundsOf(const Segment& s);
    static bool Meets(const Bounds& b, const RECTL& rect) {
        return b.left < rect.right && b.right >= rect.left && b.top < rect.bottom && b.bottom >= rect.top;
    }
    void Release();

    Segment* segments_ = nullptr;
    Bounds* runs_ = nullptr;
    int64_t count_ = 0;
    int64_t capacity_ = 0;  // segments; the runs have room for capacity_ / segmentsPerRun
};
