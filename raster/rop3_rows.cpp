// The rows are walked in the record's vertical direction, as the generic
// blit walks them, so that a block moved up or down within one surface reads
// every source row before it is overwritten. Within a row every pixel
// depends on its own destination, source and pattern pixels only, and no
// source row shares memory with its destination row, so the order of the
// pixels does not matter.
//
// Pixel (x, y) of the destination pairs with the source pixel the generic
// blit's cursors reach for it: counted from the rectangles' left and top
// edges when walking right and down, from their right and bottom edges when
// walking left and up. Its pattern pixel is ((x - ox) mod w, (y - oy) mod
// h) in either direction.
//
// A row is taken in chunks of up to 128 pixels. For each chunk the source,
// the pattern and (without a source) the solid source value are found as
// runs of pixels whose words line up with the destination's words: the
// source row itself when it does, else a copy of the chunk's source pixels
// in a buffer placed so that it does; the pattern in buffers of brush rows
// laid out from the chunk's brush column, kept for the call and made again
// only when their brush row is wanted from another column; the solid value
// in a buffer of its own. The pixels before the chunk's first aligned word
// and after its last are evaluated one by one, the words between them by the
// code's own loop.
#include "raster/rop3_rows.h"

#include <array>
#include <cstdint>
#include <utility>

#include "engine/blt_params.h"
#include "engine/engine_surface.h"
#include "raster/fast_rows.h"
#include "raster/rop3.h"
#include "raster/rop3_forms.h"
#include "raster/row_parts.h"
#include "raster/word_runs.h"

namespace {

using Word = uint32_t;

constexpr int32_t chunkPixels = 128;

// The ROP3 the rows evaluate. A test-only build (KDX_TEST_CHANGED_ROP3) gets
// one code wrong, as EvaluateRop3 does.
constexpr uint32_t RowRop3(uint32_t rop3) {
#ifdef KDX_TEST_CHANGED_ROP3
    return rop3 == KDX_TEST_CHANGED_ROP3 ? rop3 ^ 0x01 : rop3;
#else
    return rop3;
#endif
}

// The aligned words of a run: d, s and p point at the first word of the
// destination, the source and the pattern, all aligned; only the operands
// the code depends on are read.
typedef void (*WordRun)(uint8_t* d, const uint8_t* s, const uint8_t* p, int32_t words);

template <uint32_t Code>
void RunOfCode(uint8_t* d, const uint8_t* s, const uint8_t* p, int32_t words) {
    constexpr uint32_t reads = Rop3Operands(Code);
    for (; words > 0; --words, d += 4, s += 4, p += 4) {
        const Word dv = (reads & 1) ? LoadAligned<Word>(d) : 0;
        const Word sv = (reads & 2) ? LoadAligned<Word>(s) : 0;
        const Word pv = (reads & 4) ? LoadAligned<Word>(p) : 0;
        StoreAligned<Word>(d, EvaluateRop3Form<Code, Word>(dv, sv, pv));
    }
}

template <size_t... Codes>
constexpr std::array<WordRun, 256> RunsOfCodes(std::index_sequence<Codes...>) {
    return {&RunOfCode<static_cast<uint32_t>(Codes)>...};
}

// One loop per code, each with the code's formula written out.
constexpr std::array<WordRun, 256> wordRuns = RunsOfCodes(std::make_index_sequence<256>{});

template <typename Pixel>
class Rop3Rows {
public:
    static constexpr int32_t pixelBytes = sizeof(Pixel);
    static constexpr int32_t pixelsPerWord = sizeof(Word) / sizeof(Pixel);

    explicit Rop3Rows(const Rop3Job& job)
        : job_(job), code_(RowRop3(job.rop3)), terms_(code_), run_(wordRuns[code_]), reads_(Rop3Operands(code_)) {}

    void Draw() {
        const RECTL& rect = job_.rect;
        const RectSize size = SizeOf(rect);
        if (size.rows == 0 || job_.rop3 == Rop3Nop) return;
        for (Pixel& pixel : constant_) pixel = static_cast<Pixel>(job_.solid);
        const bool down = job_.topToBottom;
        const bool readsSource = job_.source && (reads_ & 2);
        for (int32_t k = 0; k < size.rows; ++k) {
            const int32_t row = down ? k : size.rows - 1 - k;
            uint8_t* d = PixelRow(job_.dest, rect.left, rect.top + row, pixelBytes);
            const uint8_t* s = readsSource ? SourceRow(row) : nullptr;
            DrawRow(d, s, rect.left, rect.top + row, size.width);
        }
    }

private:
    const uint8_t* SourceRow(int32_t row) const {
        return job_.source->bits + static_cast<intptr_t>((job_.sourceTop + row) * job_.source->stride +
                                                         job_.sourceLeft * pixelBytes);
    }

    // One row of width pixels from destination column x of row y on, with
    // the source pixels from s on (null without a source).
    void DrawRow(uint8_t* d, const uint8_t* s, int64_t x, int64_t y, int32_t width) {
        for (int32_t done = 0; done < width; done += chunkPixels) {
            const int32_t count = width - done < chunkPixels ? width - done : chunkPixels;
            uint8_t* const dc = d + static_cast<intptr_t>(done) * pixelBytes;
            const RowParts parts = WordParts<Pixel>(dc, count);
            // Where the chunk's first pixel stands in its word; the buffers
            // start their pixels as far into a word.
            const int32_t phase =
                IsAlignedFor<Pixel>(dc) ? static_cast<int32_t>(reinterpret_cast<uintptr_t>(dc) % 4 / pixelBytes) : 0;
            const uint8_t* const p = (reads_ & 4) ? Pattern(x + done, y, count, phase) : Constant(phase);
            const uint8_t* const sc = s ? Source(s + static_cast<intptr_t>(done) * pixelBytes, dc, count, phase)
                                        : Constant(phase);
            WalkRow(
                parts,
                [&](int32_t first, int32_t n) {
                    for (int32_t i = first; i < first + n; ++i) OnePixel(dc, sc, p, i);
                },
                [&](int32_t first, int32_t words) {
                    const intptr_t at = static_cast<intptr_t>(first) * pixelBytes;
                    run_(dc + at, sc + at, p + at, words);
                });
        }
    }

    void OnePixel(uint8_t* d, const uint8_t* s, const uint8_t* p, int32_t i) const {
        const intptr_t at = static_cast<intptr_t>(i) * pixelBytes;
        const Pixel dv = (reads_ & 1) ? LoadFrom<Pixel>(d + at) : 0;
        StoreTo<Pixel>(d + at, terms_(dv, LoadFrom<Pixel>(s + at), LoadFrom<Pixel>(p + at)));
    }

    // The solid value, from pixel `phase` of its buffer on.
    const uint8_t* Constant(int32_t phase) const {
        return reinterpret_cast<const uint8_t*>(constant_ + phase);
    }

    // The chunk's source pixels: the row itself when its words line up with
    // the destination's, else a copy placed so that they do.
    const uint8_t* Source(const uint8_t* s, const uint8_t* d, int32_t count, int32_t phase) {
        if (((reinterpret_cast<uintptr_t>(s) ^ reinterpret_cast<uintptr_t>(d)) & 3) == 0) return s;
        uint8_t* const staged = reinterpret_cast<uint8_t*>(source_ + phase);
        MovePixels<Pixel>(staged, s, count);
        return staged;
    }

    // The pattern pixels of count destination pixels from column x of row
    // y, from pixel `phase` of a buffer on; the solid colour when there is
    // no brush.
    const uint8_t* Pattern(int64_t x, int64_t y, int32_t count, int32_t phase) {
        const EngineSurface* brush = job_.brush;
        if (!brush) return Constant(phase);
        const int32_t column = PositiveRemainder(x - job_.brushOrigin.x, brush->width);
        const int32_t brushRow = PositiveRemainder(y - job_.brushOrigin.y, brush->height);
        PatternRow& cached = patterns_[brushRow % patternRows];
        Pixel* const first = cached.pixels + phase;
        if (cached.count >= count && cached.row == brushRow && cached.column == column && cached.phase == phase)
            return reinterpret_cast<const uint8_t*>(first);
        const uint8_t* source = PixelRow(brush, 0, brushRow, pixelBytes);
        for (int32_t i = 0, at = column; i < count; ++i) {
            first[i] = LoadFrom<Pixel>(source + static_cast<intptr_t>(at) * pixelBytes);
            if (++at == brush->width) at = 0;
        }
        cached.row = brushRow;
        cached.column = column;
        cached.phase = phase;
        cached.count = count;
        return reinterpret_cast<const uint8_t*>(first);
    }

    // A brush row laid out from one brush column on.
    struct PatternRow {
        int32_t count = 0;  // pixels laid out; 0 while unused
        int32_t row = 0;
        int32_t column = 0;
        int32_t phase = 0;
        alignas(Word) Pixel pixels[chunkPixels + pixelsPerWord];
    };
    static constexpr int32_t patternRows = 8;

    const Rop3Job& job_;
    const uint32_t code_;
    const Rop3Terms<Pixel> terms_;
    const WordRun run_;
    const uint32_t reads_;
    alignas(Word) Pixel constant_[chunkPixels + pixelsPerWord];
    alignas(Word) Pixel source_[chunkPixels + pixelsPerWord];
    PatternRow patterns_[patternRows];
};

}  // namespace

void DrawRop3Job(const Rop3Job& job) {
    if (job.dest->format == Format8Bpp) {
        Rop3Rows<uint8_t>(job).Draw();
    } else {
        Rop3Rows<uint16_t>(job).Draw();
    }
}

bool SourceRowsApart(const Rop3Job& job) {
    if (!job.source) return true;
    const RectSize size = SizeOf(job.rect);
    if (size.rows == 0) return true;
    const EngineSurface& dest = *job.dest;
    const EngineSurface& source = *job.source;
    const int64_t pixelBytes = BitsPerPixel(dest.format) / 8;
    const int64_t bytes = size.width * pixelBytes;
    const uintptr_t d = reinterpret_cast<uintptr_t>(dest.bits) +
                        static_cast<uintptr_t>(job.rect.top * int64_t{dest.stride} + job.rect.left * pixelBytes);
    const uintptr_t s = reinterpret_cast<uintptr_t>(source.bits) +
                        static_cast<uintptr_t>(job.sourceTop * source.stride + job.sourceLeft * pixelBytes);
    if (dest.stride == source.stride) return (d > s ? d - s : s - d) >= static_cast<uintptr_t>(bytes);
    // The lowest and one past the highest address of the rows.
    const auto span = [&](uintptr_t first, int64_t stride, uintptr_t& low, uintptr_t& high) {
        const int64_t last = (size.rows - 1) * stride;
        low = first + static_cast<uintptr_t>(last < 0 ? last : 0);
        high = first + static_cast<uintptr_t>((last > 0 ? last : 0) + bytes);
    };
    uintptr_t writtenLow = 0, writtenHigh = 0, readLow = 0, readHigh = 0;
    span(d, dest.stride, writtenLow, writtenHigh);
    span(s, source.stride, readLow, readHigh);
    return writtenHigh <= readLow || readHigh <= writtenLow;
}

Rop3Job Rop3JobOf(const BltParams& record) {
    const RECTL& rect = *record.destRect;
    const RectSize size = SizeOf(rect);
    const uint32_t rop4 = record.rop4 & 0xFFFF;
    Rop3Job job{};
    job.dest = record.dest;
    job.rect = rect;
    job.rop3 = rop4 & 0xFF;
    job.solid = rop4 == 0 ? 0 : rop4 == 0xFFFF ? 0xFFFFFFFFu : record.fillColor;
    job.topToBottom = record.topToBottom != 0;
    if (record.source) {
        const RECTL& from = *record.sourceRect;
        job.source = record.source;
        job.sourceLeft = record.leftToRight ? int64_t{from.left} : int64_t{from.right} - size.width;
        job.sourceTop = record.topToBottom ? int64_t{from.top} : int64_t{from.bottom} - size.rows;
    }
    if (record.brush) {
        job.brush = record.brush;
        job.brushOrigin = record.brushOrigin ? *record.brushOrigin : POINTL{0, 0};
    }
    return job;
}

HRESULT DrawRop3Rows(DisplayEngine*, const LoopRequest& request) {
    DrawRop3Job(Rop3JobOf(*request.blit));
    return S_OK;
}
