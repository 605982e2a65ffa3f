// The rows are walked in the record's vertical direction, as the generic
// blit walks them, so that a block moved up or down within one surface reads
// every source row before it is overwritten. Within a row every pixel
// depends on its own destination, source and pattern pixels only, so the
// order of the pixels does not matter unless the source row overlaps the
// destination row in memory; such a row (a block moved sideways within one
// surface) is done one pixel at a time in the record's horizontal
// direction, exactly as the generic blit does it.
//
// Pixel (x, y) of the destination pairs with the source pixel the generic
// blit's cursors reach for it: counted from the rectangles' left and top
// edges when walking right and down, from their right and bottom edges when
// walking left and up. Its pattern pixel is ((x - ox) mod w, (y - oy) mod
// h) in either direction.
//
// The pattern and, without a source, the solid source value are laid out
// in chunk buffers of one row's pixels, so that the word loop reads three
// rows of words alike; a chunk of pattern is built again only when its
// brush row or starting column changes.
#include "raster/rop3_rows.h"

#include <cstdint>
#include <cstring>
#include <memory>

#include "engine/display_engine.h"
#include "engine/engine_surface.h"
#include "raster/fast_rows.h"
#include "raster/rop3.h"

namespace {

using Word = uint32_t;

constexpr int32_t chunkPixels = 128;

bool Eligible(const BltParams& record) {
    const EngineSurface* dest = record.dest;
    if (!dest || !record.destRect) return false;
    if (dest->format != Format8Bpp && dest->format != Format16Bpp) return false;
    if (record.flags & (BltStretch | BltTransparent)) return false;
    if (record.mask || ((record.rop4 >> 8) & 0xFF) != (record.rop4 & 0xFF)) return false;
    if (record.lookupTable || record.convertFunction) return false;
    if (record.source && (!record.sourceRect || record.source->format != dest->format)) return false;
    if (record.brush &&
        (record.brush->format != dest->format || record.brush->width <= 0 || record.brush->height <= 0))
        return false;
    const RECTL& rect = *record.destRect;
    if (rect.right < rect.left || rect.bottom < rect.top) return false;
    // The generic blit's cursors read no byte outside a source row (columns
    // beyond its edges read as 0); the rows here read the row directly, so
    // they take only sources whose columns lie within it.
    if (record.source) {
        const int64_t width = int64_t{rect.right} - rect.left;
        const RECTL& from = *record.sourceRect;
        const int64_t left = record.leftToRight ? int64_t{from.left} : int64_t{from.right} - width;
        if (left < 0 || left + width > record.source->width) return false;
    }
    return true;
}

// The ROP3 the rows evaluate. A test-only build (KDX_TEST_CHANGED_ROP3) gets
// one code wrong, as EvaluateRop3 does.
constexpr uint32_t RowRop3(uint32_t rop3) {
#ifdef KDX_TEST_CHANGED_ROP3
    return rop3 == KDX_TEST_CHANGED_ROP3 ? rop3 ^ 0x01 : rop3;
#else
    return rop3;
#endif
}

template <typename Pixel>
class Rop3Rows {
public:
    explicit Rop3Rows(const BltParams& record)
        : record_(record), terms_(RowRop3(record.rop4 & 0xFF)), wordTerms_(RowRop3(record.rop4 & 0xFF)) {}

    void Draw() {
        const RECTL& rect = *record_.destRect;
        const RectSize size = SizeOf(rect);
        if (size.rows == 0 || (record_.rop4 & 0xFF) == Rop3Nop) return;

        const uint32_t rop4 = record_.rop4 & 0xFFFF;
        const Pixel fill = static_cast<Pixel>(rop4 == 0 ? 0 : rop4 == 0xFFFF ? 0xFFFFFFFFu : record_.fillColor);
        for (Pixel& pixel : constant_) pixel = fill;
        readsDest_ = RopUsesDest(rop4);

        const bool down = record_.topToBottom != 0;
        const bool right = record_.leftToRight != 0;
        const RECTL* from = record_.source ? record_.sourceRect : nullptr;
        const int64_t sourceLeft = from ? (right ? int64_t{from->left} : int64_t{from->right} - size.width) : 0;
        const int64_t sourceTop = from ? (down ? int64_t{from->top} : int64_t{from->bottom} - size.rows) : 0;
        if (record_.brush) {
            originX_ = record_.brushOrigin ? record_.brushOrigin->x : 0;
            originY_ = record_.brushOrigin ? record_.brushOrigin->y : 0;
        }

        for (int32_t k = 0; k < size.rows; ++k) {
            const int32_t row = down ? k : size.rows - 1 - k;
            uint8_t* d = PixelRow(record_.dest, rect.left, rect.top + row, sizeof(Pixel));
            const uint8_t* sourceRow =
                from ? PixelRow(record_.source, 0, static_cast<int32_t>(sourceTop + row), sizeof(Pixel)) : nullptr;
            DrawRow(d, sourceRow, sourceLeft, rect.left, rect.top + row, size.width, right);
        }
    }

private:
    // One row of width pixels starting at destination column x, row y, and
    // at column sourceX of sourceRow (null without a source).
    void DrawRow(uint8_t* d, const uint8_t* sourceRow, int64_t sourceX, int64_t x, int64_t y, int32_t width,
                 bool right) {
        const uint8_t* s = sourceRow ? sourceRow + sourceX * static_cast<int64_t>(sizeof(Pixel)) : nullptr;
        const uintptr_t bytes = static_cast<uintptr_t>(width) * sizeof(Pixel);
        const bool overlaps = s && reinterpret_cast<uintptr_t>(d) < reinterpret_cast<uintptr_t>(s) + bytes &&
                              reinterpret_cast<uintptr_t>(s) < reinterpret_cast<uintptr_t>(d) + bytes;
        if (overlaps) {
            DrawRowPixelByPixel(d, sourceRow, sourceX, x, y, width, right);
            return;
        }
        for (int32_t done = 0; done < width; done += chunkPixels) {
            const int32_t count = width - done < chunkPixels ? width - done : chunkPixels;
            const intptr_t offset = static_cast<intptr_t>(done) * static_cast<intptr_t>(sizeof(Pixel));
            // The buffers are placed so that their words line up with the
            // destination's.
            const uintptr_t address = reinterpret_cast<uintptr_t>(d + offset);
            const int32_t lead =
                address % sizeof(Pixel) == 0 ? static_cast<int32_t>(address % sizeof(Word) / sizeof(Pixel)) : 0;
            const uint8_t* p = Pattern(x + done, y, count, lead);
            if (readsDest_) {
                DrawWords<true>(d + offset, s ? s + offset : Constant(lead), p, count);
            } else {
                DrawWords<false>(d + offset, s ? s + offset : Constant(lead), p, count);
            }
        }
    }

    // Pixels up to the first word boundary of the destination (when its
    // address allows one), whole words, then the remaining pixels.
    template <bool readsDest>
    void DrawWords(uint8_t* d, const uint8_t* s, const uint8_t* p, int32_t count) {
        const uintptr_t address = reinterpret_cast<uintptr_t>(d);
        int32_t head = 0;
        if (address % sizeof(Pixel) == 0)
            head = static_cast<int32_t>((sizeof(Word) - address % sizeof(Word)) % sizeof(Word) / sizeof(Pixel));
        if (head > count) head = count;
        int32_t i = 0;
        for (; i < head; ++i) OnePixel<readsDest>(d, s, p, i);
        const size_t body = static_cast<size_t>(i) * sizeof(Pixel);
        // The pattern or solid buffer lines up with the destination; when
        // the source does too, every word is accessed as an aligned word.
        if (IsAlignedFor<Word>(d + body) && IsAlignedFor<Word>(s + body) && IsAlignedFor<Word>(p + body)) {
            for (; i + pixelsPerWord <= count; i += pixelsPerWord) {
                const size_t at = static_cast<size_t>(i) * sizeof(Pixel);
                const Word dv = readsDest ? LoadAligned<Word>(d + at) : 0;
                StoreAligned<Word>(d + at, wordTerms_(dv, LoadAligned<Word>(s + at), LoadAligned<Word>(p + at)));
            }
        } else {
            for (; i + pixelsPerWord <= count; i += pixelsPerWord) {
                const size_t at = static_cast<size_t>(i) * sizeof(Pixel);
                const Word dv = readsDest ? LoadPixel<Word>(d + at) : 0;
                StorePixel<Word>(d + at, wordTerms_(dv, LoadPixel<Word>(s + at), LoadPixel<Word>(p + at)));
            }
        }
        for (; i < count; ++i) OnePixel<readsDest>(d, s, p, i);
    }

    template <bool readsDest>
    void OnePixel(uint8_t* d, const uint8_t* s, const uint8_t* p, int32_t i) {
        const size_t at = static_cast<size_t>(i) * sizeof(Pixel);
        const Pixel dv = readsDest ? LoadPixel<Pixel>(d + at) : 0;
        StorePixel<Pixel>(d + at, terms_(dv, LoadPixel<Pixel>(s + at), LoadPixel<Pixel>(p + at)));
    }

    // The generic blit's order and its source reads: its cursor holds the
    // 32-bit word of the source row (counted from the row's first byte) that
    // contains the pixel it reads, loaded when it reads the first pixel of
    // that word, so each pixel shows the source as it was at that moment;
    // the destination is read and written pixel by pixel.
    void DrawRowPixelByPixel(uint8_t* d, const uint8_t* sourceRow, int64_t sourceX, int64_t x, int64_t y,
                             int32_t width, bool right) {
        const int64_t rowBytes = int64_t{record_.source->width} * static_cast<int64_t>(sizeof(Pixel));
        uint8_t word[sizeof(Word)] = {};
        int64_t wordOffset = -1;
        for (int32_t done = 0; done < width; done += chunkPixels) {
            const int32_t count = width - done < chunkPixels ? width - done : chunkPixels;
            const int32_t start = right ? done : width - done - count;
            const uint8_t* p = Pattern(x + start, y, count, 0);
            for (int32_t n = 0; n < count; ++n) {
                const int32_t i = right ? n : count - 1 - n;
                const int64_t byte = (sourceX + start + i) * static_cast<int64_t>(sizeof(Pixel));
                const int64_t offset = byte - byte % static_cast<int64_t>(sizeof(Word));
                if (offset != wordOffset) {
                    for (int64_t b = 0; b < static_cast<int64_t>(sizeof(Word)); ++b)
                        if (offset + b >= 0 && offset + b < rowBytes) word[b] = sourceRow[offset + b];
                    wordOffset = offset;
                }
                const size_t at = static_cast<size_t>(start + i) * sizeof(Pixel);
                const Pixel source = LoadPixel<Pixel>(word + (byte - offset));
                const Pixel pattern = LoadPixel<Pixel>(p + static_cast<size_t>(i) * sizeof(Pixel));
                StorePixel<Pixel>(d + at, terms_(LoadPixel<Pixel>(d + at), source, pattern));
            }
        }
    }

    // The solid value, from pixel `lead` of its buffer on.
    const uint8_t* Constant(int32_t lead) const { return reinterpret_cast<const uint8_t*>(constant_ + lead); }

    // The pattern pixels of count destination pixels from column x of row
    // y, from pixel `lead` of the buffer on; the solid colour when there is
    // no brush.
    const uint8_t* Pattern(int64_t x, int64_t y, int32_t count, int32_t lead) {
        const EngineSurface* brush = record_.brush;
        if (!brush) return Constant(lead);
        const int32_t column = PositiveRemainder(x - originX_, brush->width);
        const int32_t brushRow = PositiveRemainder(y - originY_, brush->height);
        Pixel* const first = pattern_ + lead;
        if (patternValid_ && column == patternColumn_ && brushRow == patternRow_ && lead == patternLead_ &&
            count <= patternCount_)
            return reinterpret_cast<const uint8_t*>(first);
        const uint8_t* source = PixelRow(brush, 0, brushRow, sizeof(Pixel));
        int32_t filled = 0;
        int32_t at = column;
        while (filled < count) {
            int32_t run = brush->width - at;
            if (run > count - filled) run = count - filled;
            std::memcpy(first + filled, source + static_cast<size_t>(at) * sizeof(Pixel),
                        static_cast<size_t>(run) * sizeof(Pixel));
            filled += run;
            at = 0;
        }
        patternValid_ = true;
        patternColumn_ = column;
        patternRow_ = brushRow;
        patternLead_ = lead;
        patternCount_ = count;
        return reinterpret_cast<const uint8_t*>(first);
    }

    const BltParams& record_;
    const Rop3Terms<Pixel> terms_;
    const Rop3Terms<Word> wordTerms_;
    bool readsDest_ = true;
    int64_t originX_ = 0;
    int64_t originY_ = 0;
    static constexpr int32_t pixelsPerWord = sizeof(Word) / sizeof(Pixel);
    alignas(Word) Pixel constant_[chunkPixels + pixelsPerWord];
    alignas(Word) Pixel pattern_[chunkPixels + pixelsPerWord];
    bool patternValid_ = false;
    int32_t patternLead_ = 0;
    int32_t patternColumn_ = 0;
    int32_t patternRow_ = 0;
    int32_t patternCount_ = 0;
};

}  // namespace

bool DrawRop3Rows(DisplayEngine* engine, const BltParams& record) {
    if (!Eligible(record)) return false;
    if (engine && (record.dest->needsSync || (record.source && record.source->needsSync))) engine->SyncBeforeAccess();
    if (record.dest->format == Format8Bpp) {
        Rop3Rows<uint8_t>(record).Draw();
    } else {
        Rop3Rows<uint16_t>(record).Draw();
    }
    return true;
}
