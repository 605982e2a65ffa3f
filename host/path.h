// A path as the graphics subsystem hands it to the driver: a PATHOBJ whose
// figures the driver reads record by record with PATHOBJ_vEnumStart and
// PATHOBJ_bEnum. Points are 28.4 fixed point (16 units per pixel).
//
// Figures are built with MoveTo / LineTo / Close (28.4) or MoveToPixel /
// LineToPixel (whole pixels). Each figure becomes one record, or several of
// at most SplitFigures(n) points each: the first carries PD_BEGINSUBPATH, the
// last PD_ENDSUBPATH (and PD_CLOSEFIGURE for a closed figure); later records
// continue from the last point of the one before. AddRecord appends a record
// exactly as given, for paths a figure cannot express.
//
// cCurves is the number of line segments the records describe: count - 1
// per record, one more for a record without PD_BEGINSUBPATH (it continues
// from the previous point) and one more for PD_CLOSEFIGURE.
#pragma once

#include <cstddef>
#include <vector>

#include "platform.h"

namespace kdxhost {

class Path {
public:
    Path();
    ~Path();
    Path(const Path&) = delete;
    Path& operator=(const Path&) = delete;

    // 28.4 coordinates.
    Path& MoveTo(FIX x, FIX y);
    Path& LineTo(FIX x, FIX y);
    // Closes the current figure (PD_CLOSEFIGURE) and ends it.
    Path& Close();
    // Whole pixels: the same with x and y times 16.
    Path& MoveToPixel(LONG x, LONG y) { return MoveTo(x * 16, y * 16); }
    Path& LineToPixel(LONG x, LONG y) { return LineTo(x * 16, y * 16); }

    // Records of figures ended from now on hold at most n points (n >= 1;
    // 0 = no limit, the default).
    Path& SplitFigures(size_t n);

    // Ends the current figure and appends one record as given.
    Path& AddRecord(FLONG flags, std::vector<POINTFIX> points);

    PATHOBJ* Record();

    struct PathRecord {
        FLONG flags;
        std::vector<POINTFIX> points;
    };
    // The records the driver will receive (ends the current figure).
    const std::vector<PathRecord>& Records();

    // Bounding rectangle of every point, all zero for an empty path.
    RECTFX Bounds();

    // What the enumeration callbacks do.
    void StartEnumeration();
    bool Enumerate(PATHDATA* data);

private:
    // Ends the figure being built, when there is one.
    void Finish() {
        if (!figure_.empty()) EndFigure(false);
    }
    void EndFigure(bool closed);
    void UpdateCurveCount();
    void AddToBounds(const std::vector<POINTFIX>& points);

    PATHOBJ path_;
    std::vector<PathRecord> records_;
    std::vector<POINTFIX> figure_;  // points of the figure being built
    size_t split_ = 0;
    size_t next_ = 0;  // next record to enumerate
    // The bounds of the records' points, kept as records are added.
    bool hasPoints_ = false;
    RECTFX bounds_{0, 0, 0, 0};
};

// The LINEATTRS record of a stroke: flags and an optional style array of
// pixel counts (stored as the record's FLOAT_LONG entries). Not a callback
// record; the driver reads it directly.
class LineAttributes {
public:
    explicit LineAttributes(FLONG flags = 0, std::vector<LONG> style = {});
    LineAttributes(const LineAttributes&) = delete;
    LineAttributes& operator=(const LineAttributes&) = delete;

    LINEATTRS* Record() { return &attributes_; }

private:
    LINEATTRS attributes_;
    std::vector<FLOAT_LONG> style_;
};

}  // namespace kdxhost
