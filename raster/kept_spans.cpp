#include "raster/kept_spans.h"

#include <algorithm>

#include "platform_services.h"

KeptSpans::KeptSpans(EdgeTable* table, BltParams* blit, DisplayEngine* engine, const RECTL& bounds)
    : table_(table), blit_(blit), engine_(engine), bounds_(bounds) {}

KeptSpans::~KeptSpans() {
    if (rowStarts_) LocalFree(rowStarts_);
    if (spans_) LocalFree(spans_);
}

// FillEdges paints nothing for an empty rectangle or one that lies wholly
// above or below the path's rows (the table's lists are linked).
bool KeptSpans::Paints(const RECTL& rect) const {
    if (rect.right <= rect.left || rect.bottom <= rect.top) return false;
    return !(table_->firstRow >= rect.bottom || table_->endRow < rect.top);
}

// The row FillEdges starts the walk of a rectangle on.
int32_t KeptSpans::StartRow(const RECTL& rect) const { return std::max<int32_t>(rect.top, table_->firstRow); }

// The row after the last that FillEdges walks for a rectangle.
int64_t KeptSpans::EndRow(const RECTL& rect) const { return std::min<int64_t>(rect.bottom, table_->endRow); }

bool KeptSpans::Serves(const RECTL& rect) const {
    return kept_ && StartRow(rect) == start_ && EndRow(rect) <= bottom_ && rect.left >= left_ &&
           rect.right <= right_;
}

HRESULT KeptSpans::Fill(const RECTL* rects, ULONG count, ULONG index) {
    const RECTL& rect = rects[index];
    if (table_->edgeCount < keptSpansMinimumEdges) return FillEdges(table_, blit_, &rect, engine_);
    LinkEdgeLists(table_);
    if (!Paints(rect)) return S_OK;
    if (!Serves(rect)) {
        const bool refused = refused_ && refusedStart_ == StartRow(rect);
        if (refused || !Record(rects, count, index)) return FillEdges(table_, blit_, &rect, engine_);
    }
    return Paint(rect);
}

// Records the spans of the rows of rects[index] and of every later rectangle
// of the batch whose walk starts on the same row, across their common width
// (or the clip's, when that holds it): FillEdges over that area, with a blit
// function that keeps each span.
bool KeptSpans::Record(const RECTL* rects, ULONG count, ULONG index) {
    const RECTL& rect = rects[index];
    const int32_t start = StartRow(rect);
    int64_t bottom = EndRow(rect);
    LONG left = rect.left;
    LONG right = rect.right;
    for (ULONG i = index + 1; i < count; ++i) {
        const RECTL& other = rects[i];
        if (!Paints(other) || StartRow(other) != start) continue;
        bottom = std::max(bottom, EndRow(other));
        left = std::min(left, other.left);
        right = std::max(right, other.right);
    }
    if (bounds_.left <= left && bounds_.right >= right) {
        left = bounds_.left;
        right = bounds_.right;
    }
    kept_ = false;
    const int64_t rows = std::max<int64_t>(bottom - start, 0);
    if (!Reserve(reinterpret_cast<void**>(&rowStarts_), &rowCapacity_, rows + 1, keptSpansMaximumRows + 1,
                 sizeof(int32_t))) {
        refused_ = true;
        refusedStart_ = start;
        return false;
    }
    start_ = start;
    spanCount_ = 0;
    rowsFilled_ = 0;

    Recorder recorder{*blit_, this};
    recorder.params.blitFunction = &KeptSpans::RecordSpan;
    RECTL area{left, start, right, static_cast<LONG>(std::max<int64_t>(bottom, start))};
    if (FAILED(FillEdges(table_, &recorder.params, &area, engine_))) {
        // Out of room, or a row whose winding does not return to 0:
        // FillEdges paints the rectangle and reports it.
        refused_ = true;
        refusedStart_ = start;
        return false;
    }
    for (; rowsFilled_ <= rows; ++rowsFilled_) rowStarts_[rowsFilled_] = static_cast<int32_t>(spanCount_);
    bottom_ = start + rows;
    left_ = left;
    right_ = right;
    kept_ = true;
    return true;
}

HRESULT KeptSpans::RecordSpan(DisplayEngine*, BltParams* params) {
    KeptSpans* store = reinterpret_cast<Recorder*>(params)->store;
    return store->Append(*params->destRect) ? S_OK : E_OUTOFMEMORY;
}

bool KeptSpans::Append(const RECTL& span) {
    if (!Reserve(reinterpret_cast<void**>(&spans_), &spanCapacity_, spanCount_ + 1, keptSpansMaximumSpans,
                 sizeof(Span)))
        return false;
    // Spans come row by row; the rows up to this one begin here.
    const int64_t row = int64_t{span.top} - start_;
    for (; rowsFilled_ <= row; ++rowsFilled_) rowStarts_[rowsFilled_] = static_cast<int32_t>(spanCount_);
    spans_[spanCount_++] = Span{span.left, span.right};
    return true;
}

// Room for `needed` entries of `size` bytes, growing the local-heap block by
// doubling; false beyond `maximum` entries or when the heap refuses.
bool KeptSpans::Reserve(void** block, int64_t* capacity, int64_t needed, int64_t maximum, size_t size) {
    if (needed <= *capacity) return true;
    if (needed > maximum) return false;
    const int64_t grown = std::min(std::max(needed, std::max<int64_t>(*capacity * 2, 256)), maximum);
    const UINT bytes = static_cast<UINT>(grown * static_cast<int64_t>(size));
    void* memory = *block ? LocalReAlloc(*block, bytes, LMEM_MOVEABLE) : LocalAlloc(LMEM_FIXED, bytes);
    if (!memory) return false;
    *block = memory;
    *capacity = grown;
    return true;
}

// The kept spans of the rectangle's rows, cut to it, each drawn through the
// fill's blit function as FillEdges draws it.
HRESULT KeptSpans::Paint(const RECTL& rect) {
    RECTL span{};
    RECTL* const ownRect = blit_->destRect;
    blit_->destRect = &span;
    HRESULT status = S_OK;
    const int64_t end = EndRow(rect);
    for (int64_t row = start_; row < end && SUCCEEDED(status); ++row) {
        const Span* first = spans_ + rowStarts_[row - start_];
        const Span* last = spans_ + rowStarts_[row - start_ + 1];
        // Spans lie left to right without overlapping: the first that reaches
        // into the rectangle is the first whose right edge lies past its left.
        first = std::partition_point(first, last, [&](const Span& s) { return s.right <= rect.left; });
        span.top = static_cast<LONG>(row);
        span.bottom = static_cast<LONG>(row + 1);
        for (const Span* s = first; s != last && s->left < rect.right; ++s) {
            span.left = std::max(s->left, rect.left);
            span.right = std::min(s->right, rect.right);
            if (span.left >= span.right) continue;
            status = blit_->blitFunction(engine_, blit_);
            if (FAILED(status)) break;
        }
    }
    blit_->destRect = ownRect;
    return status;
}
