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
// keeping error in (-height, 0], so x stays the exact x rounded up.
void StepOnce(int64_t& x, int64_t& error, int64_t step, int64_t remainder, int64_t height) {
    x += step;
    error += remainder;
    if (remainder < 0 && error <= -height) {
        error += height;
        x -= 1;
    } else if (remainder >= 0 && error > 0) {
        error -= height;
        x += 1;
    }
}

// Inserts edge in front of the first edge whose key is greater than or equal
// to its own; equal keys therefore end up in reverse storage order.
template <typename Key, typename Next>
void InsertOrdered(Edge*& head, Edge* edge, Key key, Next next) {
    Edge** link = &head;
    while (*link && key(*link) < key(edge)) link = &next(*link);
    next(edge) = *link;
    *link = edge;
}

void BuildLists(EdgeTable* table) {
    table->startList = nullptr;
    table->endList = nullptr;
    for (int32_t i = 0; i < table->edgeCount; ++i) {
        Edge* edge = &table->edges[i];
        InsertOrdered(
            table->startList, edge, [](const Edge* e) { return e->firstRow; },
            [](Edge* e) -> Edge*& { return e->nextByStart; });
        InsertOrdered(
            table->endList, edge, [](const Edge* e) { return e->endRow; },
            [](Edge* e) -> Edge*& { return e->nextByEnd; });
        if (!edge->nextByEnd) table->endRow = edge->endRow;
    }
    table->firstRow = table->startList->firstRow;
}

void Activate(Edge*& active, Edge* edge) {
    edge->x = edge->startX;
    edge->error = edge->startError;
    Edge** link = &active;
    while (*link && (*link)->x < edge->x) link = &(*link)->nextActive;
    edge->nextActive = *link;
    *link = edge;
}

void Retire(Edge*& active, Edge* edge) {
    for (Edge** link = &active; *link; link = &(*link)->nextActive) {
        if (*link == edge) {
            *link = edge->nextActive;
            edge->nextActive = nullptr;
            return;
        }
    }
}

// Repeated passes swapping neighbours whose x is strictly greater than the
// next one's; the list is nearly sorted from row to row.
void SortActive(Edge*& active) {
    bool swapped = true;
    while (swapped) {
        swapped = false;
        for (Edge** link = &active; *link && (*link)->nextActive; link = &(*link)->nextActive) {
            Edge* a = *link;
            Edge* b = a->nextActive;
            if (a->x > b->x) {
                a->nextActive = b->nextActive;
                b->nextActive = a;
                *link = b;
                swapped = true;
            }
        }
    }
}

// Pixel column of the first pixel centre at or right of a 28.4 x.
LONG ColumnAtOrRight(int64_t x) {
    const int64_t column = (x + 15) >> 4;
    return static_cast<LONG>(std::clamp<int64_t>(column, INT32_MIN, INT32_MAX));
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

HRESULT PaintRows(EdgeTable* table, BltParams* blit, const RECTL* clip, DisplayEngine* engine, RECTL& span) {
    if (table->edgeCount < 1) return S_OK;
    if (!table->startList) BuildLists(table);

    if (clip) {
        // An empty clip rectangle paints nothing.
        if (clip->right <= clip->left || clip->bottom <= clip->top) return S_OK;
        if (table->firstRow >= clip->bottom || table->endRow < clip->top) return S_OK;
    }

    Edge* active = nullptr;
    Edge* starting = table->startList;
    Edge* ending = table->endList;
    for (int32_t row = table->firstRow; row < table->endRow && (!clip || row < clip->bottom); ++row) {
        span.top = row;
        span.bottom = row + 1;

        while (starting && starting->firstRow <= row) {
            Activate(active, starting);
            starting = starting->nextByStart;
        }
        while (ending && ending->endRow <= row) {
            Retire(active, ending);
            ending = ending->nextByEnd;
        }
        SortActive(active);

        if (!clip || row >= clip->top) {
            Edge* first = active;
            while (first) {
                int32_t winding = 0;
                Edge* closing = first;
                for (;;) {
                    winding += closing->direction;
                    if (winding == 0) break;
                    closing = closing->nextActive;
                    if (!closing) return E_INVALIDARG;
                }
                LONG left = ColumnAtOrRight(first->x);
                LONG right = ColumnAtOrRight(closing->x);
                if (clip) {
                    left = std::max(left, clip->left);
                    right = std::min(right, clip->right);
                }
                if (left < right) {
                    span.left = left;
                    span.right = right;
                    const HRESULT status = blit->blitFunction(engine, blit);
                    if (FAILED(status)) return status;
                }
                first = closing->nextActive;
            }
        }

        for (Edge* edge = active; edge; edge = edge->nextActive) {
            StepOnce(edge->x, edge->error, edge->stepX, edge->stepRemainder, edge->height);
        }
    }
    return S_OK;
}

}  // namespace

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
