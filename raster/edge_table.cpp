#include "raster/edge_table.h"

#include <algorithm>
#include <climits>

#include "platform_services.h"

namespace {

// Bytes for n edges, or 0 when that cannot be asked of the local heap.
UINT EdgeBytes(int64_t n) {
    const uint64_t bytes = static_cast<uint64_t>(n) * sizeof(Edge);
    if (n <= 0 || n > INT32_MAX || bytes > UINT_MAX) return 0;
    return static_cast<UINT>(bytes);
}

// Smallest multiple of 16 (a row centre in 28.4) at or above y.
int64_t RoundUpToRow(int64_t y) { return (y + 15) & ~int64_t{15}; }

// One row of the integer DDA: x moves by step plus the carry of the remainder,
// keeping error in (-height, 0], so x stays the exact x rounded up. A
// negative remainder can only carry downwards and a non-negative one only
// upwards, so the two tests need not look at its sign; they are written
// without branches, as the carries of a steep edge come in no pattern.
void StepOnce(int64_t& x, int64_t& error, int64_t step, int64_t remainder, int64_t height) {
    x += step;
    error += remainder;
    const int64_t up = error > 0 ? 1 : 0;
    const int64_t down = error <= -height ? 1 : 0;
    x += up - down;
    error += (down - up) * height;
}

// Edge lists are put in order by a stable merge sort on their own links: no
// memory beyond the edges is needed, and equal keys keep the order the list
// had, which is what inserting each edge in front of the first one with a
// greater or equal key, or swapping neighbours whose key is strictly
// greater, gives.

// Merges two ordered lists; on equal keys the edges of `a` come first.
template <auto Link, typename Key>
Edge* MergeLists(Edge* a, Edge* b, Key key) {
    Edge* head = nullptr;
    Edge** tail = &head;
    while (a && b) {
        if (key(b) < key(a)) {
            *tail = b;
            tail = &(b->*Link);
            b = b->*Link;
        } else {
            *tail = a;
            tail = &(a->*Link);
            a = a->*Link;
        }
    }
    *tail = a ? a : b;
    return head;
}

// Stable sort of a list by key. The list is cut into its non-decreasing runs
// and the runs are merged like the digits of a binary counter: bins[i] holds
// 2^i runs merged, always earlier in the list than the run being added. A
// sorted list is one run and costs one pass; n edges take O(n log runs).
template <auto Link, typename Key>
Edge* CutRun(Edge*& list, Key key) {
    Edge* const run = list;
    Edge* last = list;
    while (last->*Link && !(key(last->*Link) < key(last))) last = last->*Link;
    list = last->*Link;
    last->*Link = nullptr;
    return run;
}

template <auto Link, typename Key>
Edge* SortList(Edge* list, Key key) {
    if (!list) return nullptr;
    Edge* run = CutRun<Link>(list, key);
    if (!list) return run;  // already in order
    // 2^32 runs would need more edges than a table can hold.
    Edge* bins[32] = {};
    int32_t used = 0;
    for (;;) {
        int32_t i = 0;
        for (; i < used && bins[i]; ++i) {
            run = MergeLists<Link>(bins[i], run, key);
            bins[i] = nullptr;
        }
        bins[i] = run;
        if (i == used) ++used;
        if (!list) break;
        run = CutRun<Link>(list, key);
    }
    // Lower bins hold the later edges.
    Edge* result = nullptr;
    for (int32_t i = 0; i < used; ++i) {
        if (bins[i]) result = result ? MergeLists<Link>(bins[i], result, key) : bins[i];
    }
    return result;
}

struct FirstRowOf {
    int32_t operator()(const Edge* e) const { return e->firstRow; }
};
struct EndRowOf {
    int32_t operator()(const Edge* e) const { return e->endRow; }
};
struct XOf {
    int64_t operator()(const Edge* e) const { return e->x; }
};

// Whether an edge's steps fit 32-bit arithmetic on every row it crosses.
// After r steps x lies within |startX| + r (|stepX| + 1) (each step adds
// stepX and a carry of at most one), and the error term, which adds a
// remainder smaller than the height to a value in (-height, 0], within
// (-2 height, height); bounds of 2^30 leave room for every sum.
bool StepsNarrow(const Edge& edge) {
    constexpr uint64_t bound = uint64_t{1} << 30;
    const auto magnitude = [](int64_t v) { return v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v); };
    if (static_cast<uint64_t>(edge.height) >= bound || magnitude(edge.stepX) >= bound) return false;
    const uint64_t rows = static_cast<uint64_t>(int64_t{edge.endRow} - edge.firstRow);
    return magnitude(edge.startX) < bound && rows < bound &&
           magnitude(edge.startX) + rows * (magnitude(edge.stepX) + 1) < bound;
}

// StepOnce in 32 bits, for an edge whose steps are narrow.
void StepNarrow(Edge* edge) {
    int32_t x = static_cast<int32_t>(edge->x) + static_cast<int32_t>(edge->stepX);
    int32_t error = static_cast<int32_t>(edge->error) + static_cast<int32_t>(edge->stepRemainder);
    const int32_t height = static_cast<int32_t>(edge->height);
    const int32_t up = error > 0 ? 1 : 0;
    const int32_t down = error <= -height ? 1 : 0;
    x += up - down;
    error += (down - up) * height;
    edge->x = x;
    edge->error = error;
}

// Both lists hold every edge, ordered by their key; edges with equal keys
// end up in reverse storage order, as if each had been put in front of the
// first edge whose key is greater than or equal to its own.
void BuildLists(EdgeTable* table) {
    Edge* byStart = nullptr;
    Edge* byEnd = nullptr;
    for (int32_t i = 0; i < table->edgeCount; ++i) {
        Edge* edge = &table->edges[i];
        edge->nextByStart = byStart;
        byStart = edge;
        edge->nextByEnd = byEnd;
        byEnd = edge;
    }
    table->startList = SortList<&Edge::nextByStart>(byStart, FirstRowOf{});
    table->endList = SortList<&Edge::nextByEnd>(byEnd, EndRowOf{});
    Edge* tail = table->endList;
    while (tail->nextByEnd) tail = tail->nextByEnd;
    table->endRow = tail->endRow;
    table->firstRow = table->startList->firstRow;
    table->narrowSteps = true;
    for (int32_t i = 0; i < table->edgeCount; ++i) table->narrowSteps = table->narrowSteps && StepsNarrow(table->edges[i]);
}

// Puts an edge at its x and error term `rows` rows below its first row, as
// `rows` steps of the DDA would. Every step keeps
//
//     error = startError + k * stepRemainder - c * height,   in (-height, 0],
//     x     = startX + k * stepX + c,
//
// after k steps, where c counts the carries; so c is the ceiling of
// (startError + k * stepRemainder) / height. Magnitudes: rows is below the
// edge's height in rows (dy / 16), so rows * stepX stays within |dx| <= 2^32
// and rows * stepRemainder below 2^28 * 2^32.
void AdvanceBy(Edge* edge, int64_t rows) {
    const int64_t t = edge->startError + rows * edge->stepRemainder;
    const int64_t carries = t / edge->height + (t % edge->height > 0 ? 1 : 0);
    edge->x = edge->startX + rows * edge->stepX + carries;
    edge->error = t - carries * edge->height;
}

// Pixel column of the first pixel centre at or right of a 28.4 x, held in
// 32 bits: columns beyond them lie beyond every clip and surface.
LONG ColumnAtOrRight(int64_t x) {
    const int64_t column = (x + 15) >> 4;
    if (column == static_cast<LONG>(column)) return static_cast<LONG>(column);
    return column < 0 ? INT32_MIN : INT32_MAX;
}

}  // namespace

void InitEdgeTable(EdgeTable* table, uint32_t n) {
    table->edges = nullptr;
    table->startList = nullptr;
    table->endList = nullptr;
    table->activeList = nullptr;
    table->capacity = 0;
    table->edgeCount = 0;
    table->firstRow = 0;
    table->endRow = 0;
    table->narrowSteps = false;
    const UINT bytes = EdgeBytes(n);
    if (bytes == 0) return;
    table->edges = static_cast<Edge*>(LocalAlloc(LMEM_FIXED, bytes));
    if (table->edges) table->capacity = static_cast<int32_t>(n);
}

void FreeEdgeTable(EdgeTable* table) {
    if (table->edges) LocalFree(table->edges);
    table->edges = nullptr;
    table->capacity = 0;
    table->edgeCount = 0;
}

HRESULT AddEdge(EdgeTable* table, FIX x0, FIX y0, FIX x1, FIX y1) {
    if (table->edgeCount >= table->capacity) {
        const UINT bytes = EdgeBytes(static_cast<int64_t>(table->capacity) + edgeTableGrowth);
        if (bytes == 0) return E_OUTOFMEMORY;
        void* grown = table->edges ? LocalReAlloc(table->edges, bytes, LMEM_MOVEABLE) : LocalAlloc(LMEM_FIXED, bytes);
        if (!grown) return E_OUTOFMEMORY;
        table->edges = static_cast<Edge*>(grown);
        table->capacity += edgeTableGrowth;
    }

    Edge edge{};
    int64_t xTop, yTop, xBottom, yBottom;
    if (y0 < y1) {
        edge.direction = 1;
        xTop = x0, yTop = y0, xBottom = x1, yBottom = y1;
    } else {
        edge.direction = -1;
        xTop = x1, yTop = y1, xBottom = x0, yBottom = y0;
    }
    // An edge that crosses no row centre adds nothing (horizontal ones among them).
    if (RoundUpToRow(yTop) >= RoundUpToRow(yBottom)) return S_OK;

    const int64_t dx = xBottom - xTop;
    const int64_t dy = yBottom - yTop;
    // Walk down to the first row centre one 28.4 unit at a time, x moving by
    // dx / dy per unit with the remainder carried in e.
    const int64_t q = dx / dy;
    const int64_t r = dx % dy;
    int64_t x = xTop;
    int64_t e = 0;
    while ((yTop & 15) != 0) {
        ++yTop;
        StepOnce(x, e, q, r, dy);
    }

    edge.firstRow = static_cast<int32_t>(yTop >> 4);
    edge.endRow = static_cast<int32_t>((yBottom + 15) >> 4);
    edge.startX = x;
    edge.startError = e;
    edge.stepX = (16 * dx) / dy;
    edge.stepRemainder = (16 * dx) % dy;
    edge.height = dy;
    table->edges[table->edgeCount++] = edge;
    return S_OK;
}

namespace {

// The edges that start on a row, at their first x, in the order they go in
// front of the active edges with equal x: each in front of all active edges
// with its x, the latest in front of the earlier ones.
Edge* EdgesStartingOn(Edge*& starting, int32_t row) {
    Edge* entering = nullptr;
    for (; starting && starting->firstRow <= row; starting = starting->nextByStart) {
        starting->x = starting->startX;
        starting->error = starting->startError;
        starting->nextActive = entering;
        entering = starting;
    }
    return SortList<&Edge::nextActive>(entering, XOf{});
}

// The spans of one row, found edge by edge in order of x: a span opens at
// the edge where the winding leaves 0 and closes at the edge where it
// returns to 0, covering the pixels whose centres lie at or right of the
// first and left of the closing edge, within the clip rectangle when there
// is one. Each span is one call of the blit function.
struct RowSpans {
    BltParams* blit;
    DisplayEngine* engine;
    const RECTL* clip;
    RECTL* span;  // the record's destination rectangle, top and bottom set
    int32_t winding = 0;
    int64_t openX = 0;

    // Counts the edge in; the blit function's status when it failed. With
    // narrow steps every x lies well within 32 bits (the table's bounds), so
    // its column is found in 32-bit arithmetic.
    template <bool narrow>
    HRESULT Cross(const Edge* edge) {
        if (winding == 0) openX = edge->x;
        winding += edge->direction;
        if (winding != 0) return S_OK;
        LONG left, right;
        if constexpr (narrow) {
            left = (static_cast<int32_t>(openX) + 15) >> 4;
            right = (static_cast<int32_t>(edge->x) + 15) >> 4;
        } else {
            left = ColumnAtOrRight(openX);
            right = ColumnAtOrRight(edge->x);
        }
        if (clip) {
            left = std::max(left, clip->left);
            right = std::min(right, clip->right);
        }
        if (left >= right) return S_OK;
        span->left = left;
        span->right = right;
        return blit->blitFunction(engine, blit);
    }
};

// Paints the spans of the active list's row and moves the list on to the
// next row: drops the edges that end at or above the next row, steps the
// others, and puts them in order of x together with the edges entering on
// that row (already in order). One walk paints and steps; the stepped edges
// are walked once more only when they left their order or edges enter.
// Returns the first failing blit status at once (the list is then left
// unfinished), or E_INVALIDARG when the row's winding does not return to 0.
//
// The order is that of a stable sort: equal x keep their order, entering
// edges in front. Edges that cross between two rows are mostly neighbours, so
// the walk makes one pass of swaps of neighbours whose x is strictly greater
// than the next one's: an edge moving right is carried along as far as it
// goes. An edge that still falls below the last one placed must move further
// back; it is set aside. Every edge placed with an x equal to one set aside
// came before it, so on equal x the placed edges go first. The edges set
// aside are sorted, merged with the entering edges (entering first on equal
// x), and the result is merged into the placed edges in one pass.
template <bool narrow>
HRESULT PaintAndStep(Edge*& active, int32_t nextRow, Edge* entering, RowSpans& spans) {
    // Paint and step, dropping the edges that end: on most rows the edges
    // that go on are still in order of x afterwards and none enters, and
    // the row is done.
    Edge* survivors = nullptr;
    Edge* last = nullptr;  // the last edge that goes on
    bool inOrder = true;
    for (Edge* edge = active; edge; edge = edge->nextActive) {
        const HRESULT status = spans.Cross<narrow>(edge);
        if (FAILED(status)) return status;
        if (edge->endRow <= nextRow) continue;
        if constexpr (narrow) {
            StepNarrow(edge);
        } else {
            StepOnce(edge->x, edge->error, edge->stepX, edge->stepRemainder, edge->height);
        }
        if (last) {
            if constexpr (narrow) {
                inOrder = inOrder && static_cast<int32_t>(edge->x) >= static_cast<int32_t>(last->x);
            } else {
                inOrder = inOrder && edge->x >= last->x;
            }
            last->nextActive = edge;
        } else {
            survivors = edge;
        }
        last = edge;
    }
    if (last) last->nextActive = nullptr;
    if (spans.winding != 0) return E_INVALIDARG;
    if (inOrder && !entering) {
        active = survivors;
        return S_OK;
    }

    Edge* placed = nullptr;
    Edge** placedTail = &placed;
    Edge* aside = nullptr;
    Edge** asideTail = &aside;
    int64_t lastX = INT64_MIN;
    const auto place = [&](Edge* edge) {
        if (edge->x >= lastX) {
            lastX = edge->x;
            *placedTail = edge;
            placedTail = &edge->nextActive;
        } else {
            *asideTail = edge;
            asideTail = &edge->nextActive;
        }
    };
    Edge* carried = nullptr;
    for (Edge* edge = survivors; edge;) {
        // Links are rewritten as the edges are placed.
        Edge* const next = edge->nextActive;
        if (!carried) {
            carried = edge;
        } else if (carried->x > edge->x) {
            place(edge);
        } else {
            place(carried);
            carried = edge;
        }
        edge = next;
    }
    if (carried) place(carried);
    *placedTail = nullptr;
    *asideTail = nullptr;

    if (aside) entering = MergeLists<&Edge::nextActive>(entering, SortList<&Edge::nextActive>(aside, XOf{}), XOf{});
    if (!entering) {
        active = placed;
        return S_OK;
    }
    // Only the edges entering on this row start on it.
    Edge* merged = nullptr;
    Edge** tail = &merged;
    Edge* a = entering;
    Edge* b = placed;
    while (a && b) {
        if (a->x < b->x || (a->x == b->x && a->firstRow == nextRow)) {
            *tail = a;
            tail = &a->nextActive;
            a = a->nextActive;
        } else {
            *tail = b;
            tail = &b->nextActive;
            b = b->nextActive;
        }
    }
    *tail = a ? a : b;
    active = merged;
    return S_OK;
}

HRESULT PaintRows(EdgeTable* table, BltParams* blit, const RECTL* clip, DisplayEngine* engine, RECTL& span) {
    if (table->edgeCount < 1) return S_OK;
    if (!table->startList) BuildLists(table);

    if (clip) {
        // An empty clip rectangle paints nothing.
        if (clip->right <= clip->left || clip->bottom <= clip->top) return S_OK;
        if (table->firstRow >= clip->bottom || table->endRow < clip->top) return S_OK;
    }

    Edge*& active = table->activeList;
    active = nullptr;
    Edge* starting = table->startList;
    int32_t row = table->firstRow;
    if (clip && clip->top > row) {
        // The rows above the clip rectangle paint nothing: start at its top
        // row, with the edges that end above it passed over and every edge
        // that crosses it put straight at its x there. Edges with equal x
        // there are ordered as if they had all started on that row.
        row = clip->top;
        Edge* crossing = nullptr;
        for (; starting && starting->firstRow <= row; starting = starting->nextByStart) {
            if (starting->endRow <= row) continue;
            AdvanceBy(starting, static_cast<int64_t>(row) - starting->firstRow);
            starting->nextActive = crossing;
            crossing = starting;
        }
        active = SortList<&Edge::nextActive>(crossing, XOf{});
    } else {
        active = EdgesStartingOn(starting, row);
    }

    for (; row < table->endRow && (!clip || row < clip->bottom); ++row) {
        span.top = row;
        span.bottom = row + 1;

        // The walk starts no higher than the clip rectangle's top row, so
        // every row it reaches is painted.
        RowSpans spans{blit, engine, clip, &span};
        Edge* const entering =
            starting && starting->firstRow <= row + 1 ? EdgesStartingOn(starting, row + 1) : nullptr;
        const HRESULT status = table->narrowSteps ? PaintAndStep<true>(active, row + 1, entering, spans)
                                                  : PaintAndStep<false>(active, row + 1, entering, spans);
        if (FAILED(status)) return status;
    }
    return S_OK;
}

}  // namespace

void LinkEdgeLists(EdgeTable* table) {
    if (table->edgeCount >= 1 && !table->startList) BuildLists(table);
}

HRESULT FillEdges(EdgeTable* table, BltParams* blit, const RECTL* clip, DisplayEngine* engine) {
    // Every span is drawn through the record with its destination rectangle
    // pointing here; the record gets its own rectangle back afterwards, so it
    // never keeps the address of this call's span.
    RECTL span{};
    RECTL* const ownRect = blit->destRect;
    blit->destRect = &span;
    const HRESULT status = PaintRows(table, blit, clip, engine, span);
    blit->destRect = ownRect;
    return status;
}
