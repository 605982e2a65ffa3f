// The spans of a path fill, kept for the clip rectangles that share their
// rows.
//
// FillEdges paints one clip rectangle by walking every edge that crosses
// each of its rows, so a long path under a clip of many rectangles costs its
// edges times its rectangles. A clip's rectangles come in bands that share
// their rows, and FillEdges finds the same spans on a row for every rectangle
// whose walk starts on the same row: the walk starts at the rectangle's top
// (or the path's first row, when that is lower), and the order in which the
// edges that meet at one x enter the walk there decides how the spans below
// split. So the spans of the rows of all the rectangles of a batch whose walk
// starts on one row are recorded once, by one FillEdges over those rows and
// their common width, and each of those rectangles is painted from them: the
// same spans, cut to the rectangle, in the same order, through the same blit
// calls as FillEdges would make for it.
//
// Short paths are painted by FillEdges directly, and so is a rectangle whose
// spans would need more memory than the store keeps, or when its memory
// cannot be had.
#pragma once

#include <cstdint>

#include "engine/blt_params.h"
#include "platform.h"
#include "raster/edge_table.h"

class DisplayEngine;

// Paths with fewer edges are painted by FillEdges for each rectangle.
constexpr int32_t keptSpansMinimumEdges = 64;
// The most rows and spans the store holds (8 bytes a span, 4 a row: 768 KiB at most).
constexpr int64_t keptSpansMaximumRows = int64_t{1} << 16;
constexpr int64_t keptSpansMaximumSpans = int64_t{1} << 16;

class KeptSpans {
public:
    // The blit record is the fill's own: each span is drawn through its blit
    // function, as FillEdges draws it. `bounds` is the clip's bounding
    // rectangle: spans are kept across all of its width when it holds the
    // rectangles that share them, so that the rest of a band that continues
    // in the next batch is served too.
    KeptSpans(EdgeTable* table, BltParams* blit, DisplayEngine* engine, const RECTL& bounds);
    ~KeptSpans();
    KeptSpans(const KeptSpans&) = delete;
    KeptSpans& operator=(const KeptSpans&) = delete;

    // Paints rects[index] exactly as FillEdges(table, blit, &rects[index],
    // engine) does, and returns what it would. The rectangles after it in the
    // batch, rects[index + 1] to rects[count - 1], are those the spans kept
    // now may serve next.
    HRESULT Fill(const RECTL* rects, ULONG count, ULONG index);

private:
    struct Span {
        LONG left, right;
    };
    // The fill's blit record with the store it records into.
    struct Recorder {
        BltParams params;  // first, so the blit function finds the recorder
        KeptSpans* store;
    };
    static HRESULT RecordSpan(DisplayEngine* engine, BltParams* params);

    bool Paints(const RECTL& rect) const;
    int32_t StartRow(const RECTL& rect) const;
    int64_t EndRow(const RECTL& rect) const;
    bool Serves(const RECTL& rect) const;
    bool Record(const RECTL* rects, ULONG count, ULONG index);
    bool Append(const RECTL& span);
    bool Reserve(void** block, int64_t* capacity, int64_t needed, int64_t maximum, size_t size);
    HRESULT Paint(const RECTL& rect);

    EdgeTable* table_;
    BltParams* blit_;
    DisplayEngine* engine_;
    RECTL bounds_;

    // The kept rows start_ to bottom_ - 1, cut to left_ to right_ - 1; row
    // start_ + i holds spans_[rowStarts_[i]] to spans_[rowStarts_[i + 1] - 1].
    bool kept_ = false;
    int32_t start_ = 0;
    int64_t bottom_ = 0;
    LONG left_ = 0;
    LONG right_ = 0;
    int32_t* rowStarts_ = nullptr;
    int64_t rowCapacity_ = 0;
    Span* spans_ = nullptr;
    int64_t spanCapacity_ = 0;
    int64_t spanCount_ = 0;
    int64_t rowsFilled_ = 0;  // rows whose first span is known while recording

    // A start row whose spans could not be kept: its rectangles are painted
    // by FillEdges without trying again.
    bool refused_ = false;
    int32_t refusedStart_ = 0;
};
