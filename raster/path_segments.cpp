#include "raster/path_segments.h"

#include <algorithm>
#include <climits>

#include "platform_services.h"

namespace {

// Grows a local-heap block to `count` entries; false when the
// size cannot be asked of the heap or the heap refuses (the block is kept).
template <typename T>
bool Grow(T** block, int64_t count) {
    const uint64_t bytes = static_cast<uint64_t>(count) * sizeof(T);
    if (bytes > UINT_MAX) return false;
    void* memory = *block ? LocalReAlloc(*block, static_cast<UINT>(bytes), LMEM_MOVEABLE)
                          : LocalAlloc(LMEM_FIXED, static_cast<UINT>(bytes));
    if (!memory) return false;
    *block = static_cast<T*>(memory);
    return true;
}

}  // namespace

PathSegments::~PathSegments() { Release(); }

void PathSegments::Release() {
    if (segments_) LocalFree(segments_);
    if (runs_) LocalFree(runs_);
    segments_ = nullptr;
    runs_ = nullptr;
    count_ = 0;
    capacity_ = 0;
}

PathSegments::Bounds PathSegments::BoundsOf(const Segment& s) {
    // floor(c / 16) and ceil(c / 16) of 28.4 values (>> rounds down), one
    // pixel more on each side.
    const int64_t minX = std::min(s.start.x, s.end.x), maxX = std::max(s.start.x, s.end.x);
    const int64_t minY = std::min(s.start.y, s.end.y), maxY = std::max(s.start.y, s.end.y);
    return Bounds{(minX >> 4) - 1, (minY >> 4) - 1, ((maxX + 15) >> 4) + 1, ((maxY + 15) >> 4) + 1};
}

bool PathSegments::Append(const POINTFIX& start, const POINTFIX& end) {
    if (count_ == capacity_) {
        const int64_t grown = std::max<int64_t>(capacity_ * 2, segmentsPerRun * 4);
        if (!Grow(&segments_, grown) || !Grow(&runs_, grown / segmentsPerRun)) {
            Release();
            return false;
        }
        capacity_ = grown;
    }
    const Segment segment{start, end};
    const Bounds b = BoundsOf(segment);
    Bounds& run = runs_[count_ / segmentsPerRun];
    if (count_ % segmentsPerRun == 0) {
        run = b;
    } else {
        run.left = std::min(run.left, b.left);
        run.top = std::min(run.top, b.top);
        run.right = std::max(run.right, b.right);
        run.bottom = std::max(run.bottom, b.bottom);
    }
    segments_[count_++] = segment;
    return true;
}
