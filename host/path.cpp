/*
 * Builds a path and plays it back to the driver. Points gather in figure_ until EndFigure cuts
 * them into records_ and updates the bounds and cCurves. The readers call Finish first, so they
 * never miss a pending figure, but this also ends it as an open one: a Close that follows finds no
 * points and does nothing.
 */
#include "host/path.h"

#include <algorithm>

#include "host/object_registry.h"

namespace kdxhost {

Path::Path() : path_{} { RegisterRecord(&path_, RecordKind::Path, this); }

Path::~Path() { UnregisterRecord(&path_); }

Path& Path::MoveTo(FIX x, FIX y) {
    Finish();
    figure_.push_back(POINTFIX{x, y});
    return *this;
}

Path& Path::LineTo(FIX x, FIX y) {
    figure_.push_back(POINTFIX{x, y});
    return *this;
}

Path& Path::Close() {
    EndFigure(true);
    return *this;
}

Path& Path::SplitFigures(size_t n) {
    split_ = n;
    return *this;
}

Path& Path::AddRecord(FLONG flags, std::vector<POINTFIX> points) {
    Finish();
    // Must come before the push_back, which moves the points away.
    AddToBounds(points);
    records_.push_back(PathRecord{flags, std::move(points)});
    UpdateCurveCount();
    return *this;
}

// With split_ 2, a closed figure of 5 points becomes records of 2, 2 and 1 points: the first has
// PD_BEGINSUBPATH, the second no flags, the third PD_ENDSUBPATH and PD_CLOSEFIGURE.
void Path::EndFigure(bool closed) {
    if (figure_.empty()) return;
    const size_t chunk = split_ == 0 ? figure_.size() : split_;
    for (size_t start = 0; start < figure_.size(); start += chunk) {
        const size_t end = std::min(figure_.size(), start + chunk);
        FLONG flags = 0;
        if (start == 0) flags |= PD_BEGINSUBPATH;
        if (end == figure_.size()) flags |= PD_ENDSUBPATH | (closed ? PD_CLOSEFIGURE : 0);
        records_.push_back(PathRecord{flags, std::vector<POINTFIX>(figure_.begin() + start, figure_.begin() + end)});
    }
    AddToBounds(figure_);
    figure_.clear();
    UpdateCurveCount();
}

// Recounts all records. The split figure above gives 1, then 1 + 1, then 0 + 1 + 1, in total 5:
// four lines and the closing one, the same as unsplit.
void Path::UpdateCurveCount() {
    ULONG curves = 0;
    for (const PathRecord& record : records_) {
        if (record.points.empty()) continue;
        curves += static_cast<ULONG>(record.points.size() - 1);
        if (!(record.flags & PD_BEGINSUBPATH)) ++curves;
        if (record.flags & PD_CLOSEFIGURE) ++curves;
    }
    path_.cCurves = curves;
}

void Path::AddToBounds(const std::vector<POINTFIX>& points) {
    for (const POINTFIX& p : points) {
        if (!hasPoints_) {
            // The first point seeds the rectangle, so the initial zeros never widen it.
            bounds_ = RECTFX{p.x, p.y, p.x, p.y};
            hasPoints_ = true;
        }
        bounds_.xLeft = std::min(bounds_.xLeft, p.x);
        bounds_.yTop = std::min(bounds_.yTop, p.y);
        bounds_.xRight = std::max(bounds_.xRight, p.x);
        bounds_.yBottom = std::max(bounds_.yBottom, p.y);
    }
}

PATHOBJ* Path::Record() {
    Finish();
    return &path_;
}

const std::vector<Path::PathRecord>& Path::Records() {
    Finish();
    return records_;
}

RECTFX Path::Bounds() {
    Finish();
    return bounds_;
}

void Path::StartEnumeration() {
    Finish();
    next_ = 0;
}

// The result tells whether more records follow, so the last record is delivered together with
// false. Null data only asks, without advancing. pptfx points into the path's own storage, not a
// copy.
bool Path::Enumerate(PATHDATA* data) {
    Finish();
    if (!data) return next_ < records_.size();
    if (next_ >= records_.size()) {
        *data = PATHDATA{0, 0, nullptr};
        return false;
    }
    PathRecord& record = records_[next_++];
    data->flags = record.flags;
    data->count = static_cast<ULONG>(record.points.size());
    data->pptfx = record.points.empty() ? nullptr : record.points.data();
    return next_ < records_.size();
}

LineAttributes::LineAttributes(FLONG flags, std::vector<LONG> style) : attributes_{} {
    style_.reserve(style.size());
    for (LONG entry : style) {
        FLOAT_LONG value;
        value.l = entry;
        style_.push_back(value);
    }
    attributes_.fl = flags;
    attributes_.cstyle = static_cast<ULONG>(style_.size());
    // Taken after style_ is complete, since growth could move its storage.
    attributes_.pstyle = style_.empty() ? nullptr : style_.data();
    attributes_.elWidth.l = 1;
}

}  // namespace kdxhost
