// The recorder's argument items: everything a call needs to be made again
// without the graphics subsystem, read from the records the call receives.
#include <cstring>
#include <new>

#include "trace/recorder/recorder_state.h"
#include "trace/trace_format.h"

namespace kdxtrace {

namespace {

// Items of the chunk being built, and where their count goes.
uint32_t items = 0;
// Offset of the count field within the open chunk's payload. This and items serve one chunk at a
// time, so a call's arguments must be closed by EndArguments before another BeginCall or
// BeginResult resets them.
size_t itemCountAt = 0;

// No enumeration is followed beyond maxClipRects rectangles or
// maxPathRecords records (trace_format.h): a subsystem that keeps reporting
// more would otherwise hold the recorder forever. A loss record says where
// the list was cut.
constexpr uint32_t flushInterval = 16;

// Reaches the one writer in the module state; every field below is appended to whichever chunk is
// open there.
TraceWriter& W() { return Recorder().writer; }

// Starts an item: counts it for the chunk's item count and writes its kind byte. The fields after
// it must follow in a fixed order, since no length is stored for the item as a whole.
void Item(ItemKind kind) {
    ++items;
    W().U8(kind);
}

// Writes bare coordinates without a kind byte or a count, so it serves both inside items (clip
// bounds, clip rectangles) and after WriteRect has opened an item.
void Rect(const RECTL& r) {
    W().I32(r.left);
    W().I32(r.top);
    W().I32(r.right);
    W().I32(r.bottom);
}

// Bits per pixel of a bitmap format; 0 for a format not listed, which makes WriteSurface record
// the geometry without pixels.
int32_t BitsOf(ULONG format) {
    switch (format) {
        case BMF_1BPP: return 1;
        case BMF_2BPP: return 2;
        case BMF_4BPP:
        case BMF_4RLE: return 4;
        case BMF_8BPP:
        case BMF_8RLE: return 8;
        case BMF_16BPP: return 16;
        case BMF_24BPP: return 24;
        case BMF_32BPP: return 32;
        default: return 0;
    }
}

// One palette of a translation through XLATEOBJ_cGetPalette: its size, then
// its entries.
void XlatePalette(XLATEOBJ* xlate, ULONG which) {
    RecorderState& r = Recorder();
    ULONG count = r.subsystem.XLATEOBJ_cGetPalette ? r.subsystem.XLATEOBJ_cGetPalette(xlate, which, 0, nullptr) : 0;
    if (count > maxPaletteEntries) count = maxPaletteEntries;
    ULONG* entries = count ? new (std::nothrow) ULONG[count] : nullptr;
    if (count && !entries) W().Loss(r.calls, lossXlatePalette, which == XO_SRCPALETTE ? 1 : 2);
    ULONG copied = entries ? r.subsystem.XLATEOBJ_cGetPalette(xlate, which, count, entries) : 0;
    if (copied > count) copied = count;
    W().U32(copied);
    for (ULONG i = 0; i < copied; ++i) W().U32(entries[i]);
    delete[] entries;
}

}  // namespace

uint32_t BeginCall(uint32_t entry) {
    RecorderState& r = Recorder();
    const uint32_t number = ++r.calls;
    W().BeginChunk(tagCall);
    W().U32(number);
    W().U32(entry);
    W().U32(r.depth);
    W().MarkItems();
    itemCountAt = W().PayloadSize();
    W().U32(0);
    items = 0;
    return number;
}

// Depth rises only after the chunk is closed: the call's own chunk carries the depth outside it,
// and calls recorded while the real driver runs carry one more. An outer call has 0, a call made
// within it 1.
void EndArguments() {
    W().PatchU32(itemCountAt, items);
    W().EndChunk();
    ++Recorder().depth;
}

void BeginResult(uint32_t number, uint32_t value) {
    RecorderState& r = Recorder();
    if (r.depth) --r.depth;
    W().BeginChunk(tagResult);
    W().U32(number);
    W().U32(value);
    W().MarkItems();
    itemCountAt = W().PayloadSize();
    W().U32(0);
    items = 0;
}

void EndResult() {
    RecorderState& r = Recorder();
    W().PatchU32(itemCountAt, items);
    W().EndChunk();
    // Hashing and flushing wait until the outermost call has ended, so a mark never falls inside a
    // call still in progress.
    if (r.depth == 0) {
        // r.calls is the newest number given out, nested calls included. With an interval of 16,
        // outer call 15 with one nested call 16 gets its mark when call 15 ends. An interval of 0
        // short-circuits before the remainder, which would divide by zero.
        const bool mark = r.hashInterval && r.calls % r.hashInterval == 0;
        if (mark) WriteScreenHash(r.calls);
        // Whole calls go to the file system at every mark and at least every
        // flushInterval calls (and whenever the buffer fills).
        if (mark || r.calls - r.flushedCalls >= flushInterval) {
            W().Flush();
            r.flushedCalls = r.calls;
        }
    }
}

void WriteNull() { Item(itemNull); }

void WriteU32(uint32_t value) {
    Item(itemU32);
    W().U32(value);
}

void WriteRect(const RECTL* rect) {
    if (!rect) return WriteNull();
    Item(itemRect);
    Rect(*rect);
}

void WritePoint(const POINTL* point) {
    if (!point) return WriteNull();
    Item(itemPoint);
    W().I32(point->x);
    W().I32(point->y);
}

// Three forms: the screen, a numbered device bitmap, or a bitmap with its pixels. A non-null
// dhsurf means the surface belongs to the driver, so no pixels are read from it.
void WriteSurface(SURFOBJ* surface) {
    if (!surface) return WriteNull();
    if (!W().IsWriting()) return;  // nothing is kept: no need to read the records
    RecorderState& r = Recorder();
    Item(itemSurface);
    if (surface->dhsurf) {
        if (surface->dhsurf == r.screen) {
            W().U8(surfaceScreen);
        } else if (const uint32_t number = SurfaceNumber(surface->dhsurf)) {
            W().U8(surfaceDeviceBitmap);
            W().U32(number);
        } else {
            // AddSurface has no entry for this handle; SurfaceNumber can use 0 for that because
            // numbers start at 1.
            W().U8(surfaceUnknown);
        }
        return;
    }
    // A bitmap the subsystem manages: its geometry and its pixel rows, from
    // the lowest address up, as one blob.
    const int32_t width = surface->sizlBitmap.cx, height = surface->sizlBitmap.cy;
    const LONG delta = surface->lDelta;
    // Widened to 64 bits before negating, since the lowest LONG has no positive counterpart. A
    // delta of -640 gives rows of 640 bytes.
    const size_t rowBytes = delta < 0 ? static_cast<size_t>(-static_cast<int64_t>(delta)) : static_cast<size_t>(delta);
    uint64_t hash = 0;
    size_t size = 0;
    // Pixels are read only if a row can hold its width, rounded up to whole bytes: 10 pixels at 1
    // bit need (10 + 7) / 8 = 2 bytes.
    const bool readable = surface->pvScan0 && width > 0 && height > 0 && BitsOf(surface->iBitmapFormat) > 0 &&
                          rowBytes >= (static_cast<uint64_t>(width) * BitsOf(surface->iBitmapFormat) + 7) / 8;
    if (readable) {
        const auto* scan0 = static_cast<const uint8_t*>(surface->pvScan0);
        // With a negative delta, scan0 is the row at the highest address. For delta -640 and
        // height 480 the lowest row starts 640 * 479 bytes before it.
        const uint8_t* lowest = delta < 0 ? scan0 + static_cast<ptrdiff_t>(delta) * (height - 1) : scan0;
        hash = W().Blob(lowest, static_cast<ptrdiff_t>(rowBytes), rowBytes, static_cast<size_t>(height));
        // Size stays 0 unless a blob hash came back, so a hash and size of 0 mean geometry only.
        if (hash) size = rowBytes * static_cast<size_t>(height);
    }
    W().U8(surfaceBitmap);
    W().I32(width);
    W().I32(height);
    W().U32(surface->iBitmapFormat);
    W().U16(surface->iType);
    W().U16(surface->fjBitmap);
    // The signed delta is kept because the blob is stored in address order; the sign tells whether
    // its first row is the top or the bottom one.
    W().I32(delta);
    W().U32(surface->iUniq);
    W().U64(hash);
    W().U32(static_cast<uint32_t>(size));
}

void WriteClip(CLIPOBJ* clip) {
    if (!clip) return WriteNull();
    if (!W().IsWriting()) return;  // nothing is kept: no need to read the records
    RecorderState& r = Recorder();
    Item(itemClip);
    W().U32(clip->iUniq);
    Rect(clip->rclBounds);
    W().U8(clip->iDComplexity);
    W().U8(clip->iFComplexity);
    W().U8(clip->iMode);
    W().U8(clip->fjOptions);
    const size_t countAt = W().PayloadSize();
    W().U32(0);
    uint32_t count = 0;
    if (clip->iDComplexity == DC_COMPLEX && r.subsystem.CLIPOBJ_cEnumStart && r.subsystem.CLIPOBJ_bEnum) {
        r.subsystem.CLIPOBJ_cEnumStart(clip, TRUE, CT_RECTANGLES, CD_ANY, 0);
        ENUMRECTS batch;
        BOOL more = TRUE;
        bool cut = false;
        while (more && count < maxClipRects) {
            batch.c = 0;
            more = r.subsystem.CLIPOBJ_bEnum(clip, sizeof(batch), reinterpret_cast<ULONG*>(&batch));
            ULONG n = batch.c < ENUMRECTS_MAX ? batch.c : ENUMRECTS_MAX;
            if (n > maxClipRects - count) {
                n = maxClipRects - count;
                cut = true;
            }
            for (ULONG i = 0; i < n; ++i) Rect(batch.arcl[i]);
            count += n;
        }
        if (more || cut) W().Loss(r.calls, lossClipRects, count);
        // The driver starts its own enumeration from the beginning.
        r.subsystem.CLIPOBJ_cEnumStart(clip, TRUE, CT_RECTANGLES, CD_ANY, 0);
    }
    W().PatchU32(countAt, count);
}

void WritePath(PATHOBJ* path) {
    if (!path) return WriteNull();
    if (!W().IsWriting()) return;  // nothing is kept: no need to read the records
    RecorderState& r = Recorder();
    Item(itemPath);
    W().U32(path->fl);
    W().U32(path->cCurves);
    const size_t countAt = W().PayloadSize();
    W().U32(0);
    uint32_t count = 0;
    if (r.subsystem.PATHOBJ_vEnumStart && r.subsystem.PATHOBJ_bEnum) {
        r.subsystem.PATHOBJ_vEnumStart(path);
        BOOL more = TRUE;
        while (more && count < maxPathRecords) {
            PATHDATA data{};
            more = r.subsystem.PATHOBJ_bEnum(path, &data);
            if (!data.pptfx && data.count) data.count = 0;
            if (!more && data.count == 0 && data.flags == 0) break;
            W().U32(data.flags);
            W().U32(data.count);
            for (ULONG i = 0; i < data.count; ++i) {
                W().I32(data.pptfx[i].x);
                W().I32(data.pptfx[i].y);
            }
            ++count;
        }
        if (more && count == maxPathRecords) W().Loss(r.calls, lossPathRecords, count);
        r.subsystem.PATHOBJ_vEnumStart(path);
    }
    W().PatchU32(countAt, count);
}

void WriteLine(const LINEATTRS* a) {
    if (!a) return WriteNull();
    Item(itemLine);
    W().U32(a->fl);
    W().U32(a->iJoin);
    W().U32(a->iEndCap);
    W().I32(a->elWidth.l);
    uint32_t miter;
    // Copies the bit pattern, so the miter limit is stored exactly and without floating-point
    // work.
    std::memcpy(&miter, &a->eMiterLimit, 4);
    W().U32(miter);
    // Both the stated style count and the number of entries that follow are written: a cstyle of 3
    // with no array gives 3, then 0.
    const ULONG count = a->pstyle ? a->cstyle : 0;
    W().U32(a->cstyle);
    W().U32(count);
    for (ULONG i = 0; i < count; ++i) W().I32(a->pstyle[i].l);
    W().I32(a->elStyleState.l);
}

void WriteBrush(BRUSHOBJ* brush, bool realizing) {
    if (!brush) return WriteNull();
    RecorderState& r = Recorder();
    Item(itemBrush);
    W().U32(brush->iSolidColor);
    if (brush->iSolidColor != 0xFFFFFFFFu && !realizing) {
        W().U32(0);
        return;
    }
    // A pattern brush keeps its number while it stays realized; a brush
    // seen without its realization after one was recorded (realized again, or
    // a new brush in the same record) is a new one.
    KnownBrush* known = nullptr;
    for (size_t i = 0; i < r.brushCount; ++i)
        if (r.brushes[i].brush == brush) known = &r.brushes[i];
    const bool fresh = !known || (known->defined && (realizing || !brush->pvRbrush));
    if (fresh) {
        if (!known) {
            if (r.brushCount == r.brushCapacity) {
                const size_t capacity = r.brushCapacity ? r.brushCapacity * 2 : 64;
                auto* grown = new (std::nothrow) KnownBrush[capacity];
                if (grown) {
                    for (size_t i = 0; i < r.brushCount; ++i) grown[i] = r.brushes[i];
                    delete[] r.brushes;
                    r.brushes = grown;
                    r.brushCapacity = capacity;
                }
            }
            if (r.brushCount < r.brushCapacity) known = &r.brushes[r.brushCount++];
            else W().Loss(r.calls, lossPatternBrush, r.nextBrushNumber);
        }
        if (known) *known = KnownBrush{brush, r.nextBrushNumber, false};
        W().U32(r.nextBrushNumber++);
        return;
    }
    W().U32(known->number);
}

// Until this is called, WriteBrush keeps giving the brush its current number; a brush not in the
// table is left alone.
void MarkBrushDefined(BRUSHOBJ* brush) {
    RecorderState& r = Recorder();
    for (size_t i = 0; i < r.brushCount; ++i)
        if (r.brushes[i].brush == brush) r.brushes[i].defined = true;
}

void WriteXlate(XLATEOBJ* xlate) {
    if (!xlate) return WriteNull();
    if (!W().IsWriting()) return;  // nothing is kept: no need to read the records
    Item(itemXlate);
    W().U32(xlate->iUniq);
    W().U32(xlate->flXlate);
    W().U16(xlate->iSrcType);
    W().U16(xlate->iDstType);
    const ULONG count = xlate->pulXlate ? (xlate->cEntries < maxPaletteEntries ? xlate->cEntries : maxPaletteEntries) : 0;
    // The stated entry count comes first, then how many are really stored, which is lower when the
    // table is absent or over the limit.
    W().U32(xlate->cEntries);
    W().U32(count);
    for (ULONG i = 0; i < count; ++i) W().U32(xlate->pulXlate[i]);
    XlatePalette(xlate, XO_SRCPALETTE);
    XlatePalette(xlate, XO_DESTPALETTE);
}

// The size is in bytes and is ignored for null data. DisplayInit includes the terminator: a path
// of 4 characters is (4 + 1) * 2 = 10 bytes.
void WriteBytes(const void* data, size_t size) {
    if (!data) return WriteNull();
    Item(itemBytes);
    W().U32(static_cast<uint32_t>(size));
    W().Bytes(data, size);
}

void WriteWords(const ULONG* words, size_t count) {
    if (!words) return WriteNull();
    Item(itemWords);
    W().U32(static_cast<uint32_t>(count));
    for (size_t i = 0; i < count; ++i) W().U32(words[i]);
}

uint32_t SurfaceNumber(DHSURF dhsurf) {
    RecorderState& r = Recorder();
    for (size_t i = 0; i < r.surfaceCount; ++i)
        if (r.surfaces[i].dhsurf == dhsurf) return r.surfaces[i].number;
    return 0;
}

void AddSurface(DHSURF dhsurf, uint32_t number) {
    RecorderState& r = Recorder();
    if (r.surfaceCount == r.surfaceCapacity) {
        const size_t capacity = r.surfaceCapacity ? r.surfaceCapacity * 2 : 16;
        auto* grown = new (std::nothrow) KnownSurface[capacity];
        if (!grown) {
            W().Loss(r.calls, lossDeviceBitmap, number);
            return;
        }
        for (size_t i = 0; i < r.surfaceCount; ++i) grown[i] = r.surfaces[i];
        delete[] r.surfaces;
        r.surfaces = grown;
        r.surfaceCapacity = capacity;
    }
    r.surfaces[r.surfaceCount++] = KnownSurface{dhsurf, number};
}

void RemoveSurface(DHSURF dhsurf) {
    RecorderState& r = Recorder();
    for (size_t i = 0; i < r.surfaceCount; ++i)
        if (r.surfaces[i].dhsurf == dhsurf) {
            // The last entry fills the gap, so the table's order is not kept.
            r.surfaces[i] = r.surfaces[--r.surfaceCount];
            return;
        }
}

// Writes a chunk of its own, so no other may be open. Without a mapped frame buffer it writes
// nothing.
void WriteScreenHash(uint32_t call) {
    RecorderState& r = Recorder();
    if (!r.frame || !r.writer.IsWriting()) return;
    // Finish compares this with r.calls to avoid hashing the screen twice after the same last
    // call.
    r.lastHashedCall = call;
    W().BeginChunk(tagScreenHash);
    W().U32(call);
    W().I32(r.screenSize.cx);
    W().I32(r.screenSize.cy);
    W().U32(static_cast<uint32_t>(BitsOf(r.screenFormat)));
    W().U64(ContentHash(r.frame, r.frameBytes));
    W().EndChunk();
}

}  // namespace kdxtrace
