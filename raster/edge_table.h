// The edge store of a path fill: every segment of every figure becomes an
// edge, and the table is scan-converted row by row under the non-zero
// winding rule.
#pragma once

#include <cstdint>

#include "engine/blt_params.h"
#include "platform.h"

class DisplayEngine;

// One edge. Coordinates are 28.4 fixed point. The arithmetic fields are held
// in 64 bits: 28.4 values span the whole 32-bit range, and their differences
// and the per-row step 16 * dx / dy do not fit in 32 bits there.
struct Edge {
    int32_t firstRow;       // first pixel row the edge crosses
    Edge* nextByStart;      // link in the list ordered by firstRow
    int32_t endRow;         // first row after the edge
    Edge* nextByEnd;        // link in the list ordered by endRow
    int64_t x;              // x at the current row's centre, rounded up to a whole 28.4 unit
    Edge* nextActive;       // link in the active list, ordered by x
    int32_t direction;      // +1 when the segment runs toward larger y, -1 otherwise
    int64_t startX;         // x at firstRow
    int64_t stepX;          // whole part of the x change per row: (16 * dx) / dy
    int64_t stepRemainder;  // remainder of that division, signed
    int64_t error;          // error accumulator, in (-height, 0]
    int64_t startError;     // error accumulator at firstRow
    int64_t height;         // dy, 28.4 units (> 0)
};

struct EdgeTable {
    Edge* edges;  // local-heap block
    Edge* startList;
    Edge* endList;
    Edge* activeList;
    int32_t capacity;
    int32_t edgeCount;
    int32_t firstRow;
    int32_t endRow;
    // Every edge's x and error term stay within 32 bits on all its rows, so
    // that its steps may be taken in 32-bit arithmetic; set with the lists.
    bool narrowSteps;
};

// Edges the table grows by when it is full.
constexpr int32_t edgeTableGrowth = 200;

// Room for n edges; capacity 0 when the allocation fails or its size cannot
// be represented.
void InitEdgeTable(EdgeTable* table, uint32_t n);
void FreeEdgeTable(EdgeTable* table);

// Adds the segment (x0, y0) - (x1, y1); segments that cross no row centre are
// discarded. 0, or E_OUTOFMEMORY with the table unchanged.
HRESULT AddEdge(EdgeTable* table, FIX x0, FIX y0, FIX x1, FIX y1);

// Paints the interior through the record's blit function, one call per span,
// inside clip when one is given. 0, the first failing blit status, or
// E_INVALIDARG when a row's winding does not return to 0.
HRESULT FillEdges(EdgeTable* table, BltParams* blit, const RECTL* clip, DisplayEngine* engine);

// Links the edges into the table's two ordered lists, as the first FillEdges
// does, so that the table's firstRow and endRow are known; nothing when they
// are linked already or the table holds no edge.
void LinkEdgeLists(EdgeTable* table);
