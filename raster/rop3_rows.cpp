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

    explicit Rop3Rows(const BltParams& record)
        : record_(record), code_(RowRop3(record.rop4 & 0xFF)), terms_(code_), run_(wordRuns[code_]) {}

    void Draw() {
        const RECTL& rect = *record_.destRect;
        const RectSize size = SizeOf(rect);
        if (size.rows == 0 || (record_.rop4 & 0xFF) == Rop3Nop) return;

        const uint32_t rop4 = record_.rop4 & 0xFFFF;
        const Pixel fill = static_cast<Pixel>(rop4 == 0 ? 0 : rop4 == 0xFFFF ? 0xFFFFFFFFu : record_.fillColor);
        for (Pixel& pixel : constant_) pixel = fill;
        reads_ = Rop3Operands(code_);

        const bool down = record_.topToBottom != 0;
        const bool right = record_.leftToRight != 0;
        const RECTL* from = record_.source && (reads_ & 2) ? record_.sourceRect : nullptr;
        const int64_t sourceLeft = from ? (right ? int64_t{from->left} : int64_t{from->right} - size.width) : 0;
        const int64_t sourceTop = from ? (down ? int64_t{from->top} : int64_t{from->bottom} - size.rows) : 0;
        if (record_.brush) {
            originX_ = record_.brushOrigin ? record_.brushOrigin->x : 0;
            originY_ = record_.brushOrigin ? record_.brushOrigin->y : 0;
        }

        for (int32_t k = 0; k < size.rows; ++k) {
            const int32_t row = down ? k : size.rows - 1 - k;
            uint8_t* d = PixelRow(record_.dest, rect.left, rect.top + row, pixelBytes);
            const uint8_t* s =
                from ? PixelRow(record_.source, static_cast<int32_t>(sourceLeft), static_cast<int32_t>(sourceTop + row),
                                pixelBytes)
                     : nullptr;
            DrawRow(d, s, rect.left, rect.top + row, size.width);
        }
    }

private:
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
            const uint8_t* const p = Pattern(x + done, y, count, phase);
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
        const EngineSurface* brush = record_.brush;
        if (!brush) return Constant(phase);
        const int32_t column = PositiveRemainder(x - originX_, brush->width);
        const int32_t brushRow = PositiveRemainder(y - originY_, brush->height);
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

    const BltParams& record_;
    const uint32_t code_;
    const Rop3Terms<Pixel> terms_;
    const WordRun run_;
    uint32_t reads_ = 0;
    int64_t originX_ = 0;
    int64_t originY_ = 0;
    alignas(Word) Pixel constant_[chunkPixels + pixelsPerWord];
    alignas(Word) Pixel source_[chunkPixels + pixelsPerWord];
    PatternRow patterns_[patternRows];
};

}  // namespace

HRESULT DrawRop3Rows(DisplayEngine*, const LoopRequest& request) {
    const BltParams& record = *request.blit;
    if (record.dest->format == Format8Bpp) {
        Rop3Rows<uint8_t>(record).Draw();
    } else {
        Rop3Rows<uint16_t>(record).Draw();
    }
    return S_OK;
}
