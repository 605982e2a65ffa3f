// The table of inner loops. A row names the kind of request it serves, the
// conditions the request must meet and the loop; the first row of the
// request's kind that fits draws it. The conditions are evaluated in the
// order of their numbers and stop at the first that fails, so a condition
// may take for granted those of lower numbers in its row.
#include "raster/inner_loops.h"

#include <algorithm>
#include <array>
#include <bit>
#include <initializer_list>

#include "engine/blt_params.h"
#include "engine/engine_surface.h"
#include "raster/blit_walk.h"
#include "raster/fast_stretch.h"
#include "raster/glyph_loops.h"
#include "raster/line_loops.h"
#include "raster/line_params.h"
#include "raster/rop2_masks.h"
#include "raster/rop3_rows.h"

namespace {

// A row's conditions are a set of bits, bit n standing for condition n.
enum LoopCondition : uint32_t {
    // Blits.
    WordDepth,             // an 8-bit or 16-bit destination
    OneRop3,               // no mask, one ROP3 for every pixel
    Unstretched,           // no stretch
    Stretched,             // a stretch
    Opaque,                // no colour key
    Untranslated,          // neither a lookup table nor a convert function
    OperandsInDestFormat,  // a source and a brush (where present) of the destination's format
    Normalised,            // the destination rectangle is not inverted (nothing mirrored)
    SourceInsideRows,      // the source columns lie within the source's rows
    RowsApart,             // no source row shares memory with its destination row
    PlainCopy,             // rop4 0xCCCC with a source and no mask
    Sixteen,               // 16-bit destination and source
    StretchFits,           // the stretched copy can draw the walk (raster/fast_stretch.h)
    // Lines.
    OneLineOperation,    // every pixel of the segment uses the same valid ROP2
    AlignedWholePixels,  // 8, 16 or 32 bits per pixel, every pixel of the surface aligned for its size
    PlainBresenham,      // error term and deltas in the stroker's ranges
    ThreeBytePixels,    // 24 bits per pixel
    // Glyphs.
    RowAddressed,     // pixels found along the rows, not through PixelAddress
    BlendTableReady,  // the text colour's blend table is made
};

constexpr uint32_t Always = 0;

constexpr uint32_t operator|(LoopCondition a, LoopCondition b) { return (1u << a) | (1u << b); }
constexpr uint32_t operator|(uint32_t a, LoopCondition b) { return a | (1u << b); }
constexpr uint32_t Only(LoopCondition a) { return 1u << a; }

constexpr InnerLoop innerLoops[] = {
    // kind            conditions                                               name                loop
    {LoopKind::Blit,   WordDepth | OneRop3 | Unstretched | Opaque | Untranslated | OperandsInDestFormat | Normalised |
                       SourceInsideRows | RowsApart,                            "rop3 words",       DrawRop3Rows},
    {LoopKind::Blit,   Stretched | PlainCopy | Opaque | Untranslated | Sixteen | StretchFits,
                                                                                "stretched copy",   DrawStretchedCopy16},
    {LoopKind::Blit,   Always,                                                  "pixel walk",       DrawPixelByPixel},
    {LoopKind::Line,   OneLineOperation | AlignedWholePixels | PlainBresenham,
                                                                                "solid line",       DrawSolidLine},
    {LoopKind::Line,   Only(ThreeBytePixels),                                   "three-byte line",  DrawLine24},
    {LoopKind::Line,   Always,                                                  "word-cached line", DrawLineWords},
    {LoopKind::Glyph16, RowAddressed | BlendTableReady,                         "table blend",      BlendGlyphRowsByTable16},
    {LoopKind::Glyph16, Always,                                                 "pixel blend",      BlendGlyphPixels16},
};

// The source columns the word rows read: from the source rectangle's left
// edge walking right, ending at its right edge walking left.
int64_t SourceLeft(const BltParams& record, int64_t width) {
    const RECTL& from = *record.sourceRect;
    return record.leftToRight ? int64_t{from.left} : int64_t{from.right} - width;
}

// The generic cursors read no byte outside a source row (columns beyond its
// edges read as 0); the word rows read the row directly.
bool SourceWithinRows(const BltParams& record) {
    if (!record.source) return true;
    const RECTL& rect = *record.destRect;
    const int64_t width = int64_t{rect.right} - rect.left;
    const int64_t left = SourceLeft(record, width);
    return left >= 0 && left + width <= record.source->width;
}

bool AlignedWholePixelsOf(const LineParams& line, int32_t bitsPerPixel) {
    if (bitsPerPixel != 8 && bitsPerPixel != 16 && bitsPerPixel != 32) return false;
    const uintptr_t bytesPerPixel = static_cast<uintptr_t>(bitsPerPixel / 8);
    return ((reinterpret_cast<uintptr_t>(line.dest->bits) | static_cast<uintptr_t>(line.dest->stride)) &
            (bytesPerPixel - 1)) == 0;
}

bool Holds(uint32_t condition, const LoopRequest& request) {
    const BltParams* const record = request.blit;  // for the blits' conditions
    const LineParams* const line = request.line;   // for the lines'
    const int32_t bpp = request.bitsPerPixel;
    switch (condition) {
        case WordDepth: return record->dest->format == Format8Bpp || record->dest->format == Format16Bpp;
        case OneRop3: return !record->mask && ((record->rop4 >> 8) & 0xFF) == (record->rop4 & 0xFF);
        case Unstretched: return (record->flags & BltStretch) == 0;
        case Stretched: return (record->flags & BltStretch) != 0;
        case Opaque: return (record->flags & BltTransparent) == 0;
        case Untranslated: return !record->lookupTable && !record->convertFunction;
        case OperandsInDestFormat:
            return (!record->source || record->source->format == record->dest->format) &&
                   (!record->brush || record->brush->format == record->dest->format);
        case Normalised:
            return request.walk->destLeftToRight == request.walk->leftToRight &&
                   request.walk->destTopToBottom == request.walk->topToBottom;
        case SourceInsideRows: return SourceWithinRows(*record);
        case RowsApart: return SourceRowsApart(Rop3JobOf(*record));
        case PlainCopy: return (record->rop4 & 0xFFFF) == 0xCCCC && record->source && !record->mask;
        case Sixteen:
            return record->dest->format == Format16Bpp && record->source && record->source->format == Format16Bpp;
        case StretchFits: return StretchedCopyFits(StretchWalkOf(*record, *request.walk));
        case OneLineOperation: return IsValidRop2(LineOperationOfEveryPixel(*line));
        case AlignedWholePixels: return AlignedWholePixelsOf(*line, bpp);
        case PlainBresenham:
            return line->minorDelta == 0 || (line->minorDelta > 0 && line->minorDelta <= line->majorDelta &&
                                            line->errorTerm < 0 && line->errorTerm >= -line->majorDelta);
        case ThreeBytePixels: return bpp == 24;
        case RowAddressed: return !request.byAddress;
        case BlendTableReady: return request.lookup != nullptr;
        default: return false;
    }
}

// The row's conditions one by one, lowest bit first.
bool Fits(const InnerLoop& row, const LoopRequest& request) {
    for (uint32_t rest = row.conditions; rest != 0; rest &= rest - 1)
        if (!Holds(static_cast<uint32_t>(std::countr_zero(rest)), request)) return false;
    return true;
}

// The last row of every kind has no conditions.
constexpr bool EveryKindEndsInItsGeneralLoop() {
    for (const LoopKind kind : {LoopKind::Blit, LoopKind::Line, LoopKind::Glyph16}) {
        const InnerLoop* last = nullptr;
        for (const InnerLoop& row : innerLoops)
            if (row.kind == kind) last = &row;
        if (!last || last->conditions != Always) return false;
    }
    return true;
}
static_assert(EveryKindEndsInItsGeneralLoop());

// The rows of each kind follow each other; where each kind's rows begin.
constexpr size_t kindCount = 3;
constexpr std::array<size_t, kindCount> FirstRowsOfKinds() {
    std::array<size_t, kindCount> first{};
    for (size_t k = 0; k < kindCount; ++k) {
        size_t i = 0;
        while (i < std::size(innerLoops) && static_cast<size_t>(innerLoops[i].kind) != k) ++i;
        first[k] = i;
    }
    return first;
}
constexpr std::array<size_t, kindCount> firstRowOfKind = FirstRowsOfKinds();

constexpr bool KindsAreContiguous() {
    for (size_t i = 1; i < std::size(innerLoops); ++i)
        if (innerLoops[i].kind != innerLoops[i - 1].kind && firstRowOfKind[static_cast<size_t>(innerLoops[i].kind)] != i)
            return false;
    return true;
}
static_assert(KindsAreContiguous());

}  // namespace

const InnerLoop& ChooseInnerLoop(const LoopRequest& request) {
    const InnerLoop* row = innerLoops + firstRowOfKind[static_cast<size_t>(request.kind)];
    // The last row of the kind fits every request.
    while (!Fits(*row, request)) ++row;
    return *row;
}
