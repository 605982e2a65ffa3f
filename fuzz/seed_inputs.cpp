/*
 * Builds the named byte strings that seed the fuzz search and that the replay tests compare with
 * the committed corpus. Each builder function chains calls on a Sequence, which appends them to
 * one InputWriter in the field order the decoder reads; Named then pairs the bytes with a file
 * name. A bitmap, brush, clip, translation or palette is put in a numbered slot first, and later
 * drawing calls refer to it by that number. SeedInputs gathers four broad example pictures and the
 * narrower findings. Since the bytes are the product, changing an argument or the order of calls
 * changes a corpus file too.
 */
#include "fuzz/seed_inputs.h"

#include <optional>

#include "fuzz/call_format.h"
#include "platform.h"

namespace kdxfuzz {

namespace {

constexpr uint8_t screen = screenSurface;
constexpr uint8_t none = noSurface;
// Drawing calls name a surface by one byte that covers the screen, no surface, bitmaps and device
// bitmaps, so they need Bmp(slot) or Dev(slot). Bitmap and Pattern take the bare slot: what
// Bitmap(3, ...) creates is drawn from as Bmp(3).
constexpr uint8_t Bmp(int slot) { return static_cast<uint8_t>(firstBitmapSurface + slot); }
constexpr uint8_t Dev(int slot) { return static_cast<uint8_t>(firstDeviceBitmapSurface + slot); }

struct Pt {
    int32_t x, y;
};
// Edges are passed on as given, without sorting, so a seed can hold a mirrored rectangle such as
// {234, 232, 164, 192}. Right and bottom are exclusive: {8, 0, 78, 240} is 70 wide.
struct Rc {
    int32_t left, top, right, bottom;
};
// One path record: PD_ flags and its points in sixteenths of a pixel. The flags field is a byte,
// so brace initialisation from the FLONG constants below compiles because they are compile-time
// values that fit.
struct Record {
    uint8_t flags;
    std::vector<Pt> points;  // 28.4
};

// One call after another, in the layout of call_format.h.
class Sequence {
public:
    // No pixel values are written, just a 32-bit seed, so the call stays a few bytes long whatever
    // the size of the bitmap.
    Sequence& Bitmap(int slot, ULONG code, int width, int height, bool bottomUp, uint32_t seed) {
        w_.Call(Op::Bitmap).U8(slot).U8(code).U16(width).U16(height).U8(bottomUp).U32(seed);
        return *this;
    }
    Sequence& Pixels(int slot, int x, int y, std::vector<uint8_t> values) {
        w_.Call(Op::Pixels).U8(slot).U16(x).U16(y).U8(values.size());
        for (uint8_t v : values) w_.U8(v);
        return *this;
    }
    Sequence& DeviceBitmap(int slot, int32_t width, int32_t height, ULONG code) {
        w_.Call(Op::DeviceBitmap).U8(slot).Coord(width).Coord(height).U8(code);
        return *this;
    }
    Sequence& DeleteBitmap(int slot) {
        w_.Call(Op::DeleteBitmap).U8(slot);
        return *this;
    }
    Sequence& Solid(int slot, ULONG colour) {
        w_.Call(Op::SolidBrush).U8(slot).U32(colour);
        return *this;
    }
    // Refers to a bitmap and a translation by slot, so both have to be put in their slots earlier
    // in the sequence; noTranslation stands for none.
    Sequence& Pattern(int slot, int bitmapSlot, int translationSlot) {
        w_.Call(Op::PatternBrush).U8(slot).U8(bitmapSlot).U8(translationSlot);
        return *this;
    }
    // The three clip forms share one op. The byte after the slot tells them apart and decides what
    // follows: 0 nothing, 1 one rectangle, 2 a count and that many rectangles.
    Sequence& TrivialClip(int slot) {
        w_.Call(Op::Clip).U8(slot).U8(0);
        return *this;
    }
    Sequence& RectClip(int slot, Rc r) {
        w_.Call(Op::Clip).U8(slot).U8(1);
        Rect(r);
        return *this;
    }
    Sequence& ListClip(int slot, const std::vector<Rc>& rects) {
        // The count takes one byte, so a list can hold at most 255 rectangles; the longest one
        // below has 80.
        w_.Call(Op::Clip).U8(slot).U8(2).U8(rects.size());
        for (const Rc& r : rects) Rect(r);
        return *this;
    }
    // The four translation forms also share one op, told apart by the byte after the slot: 0
    // trivial, 1 a table, 2 to monochrome, 3 general. Each form has its own fields after that
    // byte.
    Sequence& TrivialTranslation(int slot) {
        w_.Call(Op::Translation).U8(slot).U8(0);
        return *this;
    }
    Sequence& Table(int slot, int count, uint32_t seed) {
        w_.Call(Op::Translation).U8(slot).U8(1).U16(count).U32(seed);
        return *this;
    }
    Sequence& ToMono(int slot, ULONG background) {
        w_.Call(Op::Translation).U8(slot).U8(2).U32(background);
        return *this;
    }
    // Types by their index: 0 indexed, 1 bit fields, 2 RGB, 3 BGR.
    Sequence& General(int slot, int sourceType, int destinationType, int sourceCount, int destinationCount,
                      uint32_t seed) {
        w_.Call(Op::Translation).U8(slot).U8(3).U8(sourceType).U8(destinationType).U16(sourceCount);
        w_.U16(destinationCount).U32(seed);
        return *this;
    }
    Sequence& Palette(int slot, int count, uint32_t seed) {
        w_.Call(Op::Palette).U8(slot).U16(count).U32(seed);
        return *this;
    }
    Sequence& BitBlt(uint8_t target, uint8_t source, uint8_t mask, int clip, int translation, Rc dest,
                     std::optional<Pt> sourcePoint, std::optional<Pt> maskPoint, std::optional<Pt> origin,
                     int brush, ROP4 rop4) {
        w_.Call(Op::BitBlt).U8(target).U8(source).U8(mask).U8(clip).U8(translation);
        Rect(dest);
        // This byte says which of the optional points follow: 1 source, 2 mask, 4 brush origin. An
        // absent point takes no bytes at all, so the bits and the writes below must agree and keep
        // this order, or every later field is read from the wrong place.
        w_.U8((sourcePoint ? 1 : 0) | (maskPoint ? 2 : 0) | (origin ? 4 : 0));
        if (sourcePoint) Point(*sourcePoint);
        if (maskPoint) Point(*maskPoint);
        if (origin) Point(*origin);
        w_.U8(brush).U16(rop4);
        return *this;
    }
    Sequence& AnyBlt(uint8_t target, uint8_t source, uint8_t mask, int clip, int translation, Rc dest, Rc from,
                     std::optional<Pt> maskPoint, std::optional<Pt> origin, int brush, ROP4 rop4, ULONG flags) {
        w_.Call(Op::AnyBlt).U8(target).U8(source).U8(mask).U8(clip).U8(translation);
        Rect(dest);
        Rect(from);
        // The bits keep their BitBlt meaning. Bit 1 is not used because the source area is a full
        // rectangle that is written in every case, even when there is no source surface.
        w_.U8((maskPoint ? 2 : 0) | (origin ? 4 : 0));
        if (maskPoint) Point(*maskPoint);
        if (origin) Point(*origin);
        w_.U8(brush).U16(rop4).U32(flags);
        return *this;
    }
    Sequence& TransparentBlt(uint8_t target, uint8_t source, int clip, int translation, Rc dest, Rc from,
                             ULONG colour) {
        w_.Call(Op::TransparentBlt).U8(target).U8(source).U8(clip).U8(translation);
        Rect(dest);
        Rect(from);
        w_.U32(colour);
        return *this;
    }
    Sequence& Paint(uint8_t target, int clip, int brush, std::optional<Pt> origin, MIX mix) {
        w_.Call(Op::Paint).U8(target).U8(clip).U8(brush).U8(origin ? 4 : 0);
        if (origin) Point(*origin);
        w_.U16(mix);
        return *this;
    }
    // A path holds at most 8 records of at most 64 points (call_format.h).
    Sequence& Stroke(uint8_t target, int clip, int brush, MIX mix, FLONG lineFlags, std::vector<uint8_t> style,
                     const std::vector<Record>& path) {
        // The zero after the brush is the byte that tells of optional points in the other calls; a
        // stroke passes no brush origin.
        w_.Call(Op::Stroke).U8(target).U8(clip).U8(brush).U8(0).U16(mix).U32(lineFlags).U8(style.size());
        for (uint8_t s : style) w_.U8(s);
        // A fixed zero field between the style and the path. It has to be written, since the
        // path's record count is expected after it.
        w_.U32(0);
        Path(path);
        return *this;
    }
    Sequence& Fill(uint8_t target, int clip, int brush, std::optional<Pt> origin, MIX mix, FLONG options,
                   const std::vector<Record>& path) {
        w_.Call(Op::Fill).U8(target).U8(clip).U8(brush).U8(origin ? 4 : 0);
        if (origin) Point(*origin);
        w_.U16(mix).U32(options);
        Path(path);
        return *this;
    }
    Sequence& PointerShape(uint8_t mask, Pt hot, Pt at) {
        w_.Call(Op::PointerShape).U8(mask);
        Point(hot);
        Point(at);
        return *this;
    }
    Sequence& MovePointer(Pt at) {
        w_.Call(Op::MovePointer);
        Point(at);
        return *this;
    }
    Sequence& SetPalette(int slot, ULONG first, ULONG count) {
        w_.Call(Op::SetPalette).U8(slot).U32(first).U32(count);
        return *this;
    }
    // choice: 0 query support (of `queried`), 1 and 2 the private codes.
    Sequence& Escape(uint8_t choice, ULONG queried, int inSize, bool input, int outSize, bool output) {
        w_.Call(Op::Escape).U8(choice);
        // The queried code is written for choice 0 and for choices above 2. For 1 and 2 the
        // argument is dropped, so Escape(1, 0, 4, ...) goes straight from the choice to the input
        // size.
        if (choice > 2) w_.U32(queried);
        if (choice == 0) w_.U32(queried);
        w_.U8(inSize).U8(input).U8(outSize).U8(output);
        return *this;
    }
    Sequence& Colour(bool unrealize, USHORT type, const std::vector<ULONG>& entries, ULONG value) {
        w_.Call(Op::Colour).U8(unrealize ? 1 : 0).U16(type).U8(entries.size());
        for (ULONG e : entries) w_.U32(e);
        w_.U32(value);
        return *this;
    }
    Sequence& Control(ULONG command, bool value, bool off) {
        w_.Call(Op::Control).U32(command).U8(value).U8(off);
        return *this;
    }
    Sequence& CopyBits(uint8_t target, uint8_t source, Rc dest) {
        w_.Call(Op::CopyBits).U8(target).U8(source);
        Rect(dest);
        return *this;
    }

    // The name becomes the file name under fuzz/corpus, so it must be unique among the seeds. The
    // prefix "example-" has a further effect: the replay test then demands more than 5 calls and
    // more than 1000 lit screen pixels.
    SeedInput Named(std::string name) const { return SeedInput{std::move(name), w_.Bytes()}; }

private:
    void Rect(Rc r) { w_.Rect(r.left, r.top, r.right, r.bottom); }
    void Point(Pt p) { w_.Coord(p.x).Coord(p.y); }
    void Path(const std::vector<Record>& path) {
        w_.U8(path.size());
        for (const Record& r : path) {
            w_.U8(r.flags).U8(r.points.size());
            // Path points go through Fix, not Coord, as they are in 28.4 already; other points are
            // in whole pixels.
            for (const Pt& p : r.points) w_.Fix(p.x).Fix(p.y);
        }
    }

    InputWriter w_;
};

// All three are the same "no slot" value. The separate names just show which argument is left out
// in the long calls below.
constexpr int noClip = noSlot;
constexpr int noBrush = noSlot;
constexpr int noTranslation = noSlot;
// A figure that begins and ends within one record, so each record stands alone and needs no
// follow-up. Fills use the closed form; strokes of single lines use the open one, which adds no
// line back to the start.
constexpr FLONG wholeFigure = PD_BEGINSUBPATH | PD_ENDSUBPATH | PD_CLOSEFIGURE;
constexpr FLONG openFigure = PD_BEGINSUBPATH | PD_ENDSUBPATH;
// A MIX holds the foreground mix in its low byte and the background mix in the next, so the same
// operation is given twice. The styled strokes below put another one in the high byte.
constexpr MIX copyPen = R2_COPYPEN | (R2_COPYPEN << 8);

// Turns whole pixels into 28.4 units: {60, 60} becomes {960, 960}. Points that need a fraction, or
// values near the 32-bit limits, are written out directly instead.
std::vector<Pt> Pixels(std::vector<Pt> points) {
    for (Pt& p : points) p = Pt{p.x * 16, p.y * 16};
    return points;
}

// examples/blits.kdx: fills through a list of columns, source operations,
// a pattern through a table, a mask, a 1-bpp source, a stretch, a mirror
// and colour keys; the screen copied into a bitmap.
SeedInput Blits() {
    Sequence s;
    // Paint takes no rectangle; the area comes from the clip, here the full 320 by 240 panel.
    s.Solid(0, 0x3186).RectClip(0, {0, 0, 320, 240}).Paint(screen, 0, 0, std::nullopt, copyPen);
    // Four columns, each 70 wide and 78 apart. The blits below span the whole width from 0 to 320,
    // so the clip list alone cuts them into cells. Rows are 58 apart and 40 high, half in each
    // brush.
    s.ListClip(1, {{8, 0, 78, 240}, {86, 0, 156, 240}, {164, 0, 234, 240}, {242, 0, 312, 240}});
    s.Solid(1, 0xFFFF).Solid(2, 0x221F);
    for (int y : {18, 76, 134, 192}) {
        s.BitBlt(screen, none, none, 1, noTranslation, {0, y, 320, y + 20}, {}, {}, {}, 1, 0xF0F0);
        s.BitBlt(screen, none, none, 1, noTranslation, {0, y + 20, 320, y + 40}, {}, {}, {}, 2, 0xF0F0);
    }
    s.Bitmap(0, BMF_16BPP, 70, 40, false, 0x1234567);
    // Both bytes of each code are equal, so no mask is needed, and none of these operations reads
    // the brush, which is why noBrush is allowed.
    const ROP4 sourceRops[] = {0xCCCC, 0x8888, 0xEEEE, 0x6666, 0x4444, 0x3333, 0xBBBB};
    int cell = 0;
    for (ROP4 rop : sourceRops) {
        // Cells run left to right in rows of four. Cell 6, the last one, lands at x = 8 + 2 * 78 =
        // 164 and y = 18 + 58 = 76, leaving the cell at 242, 76 for the inversion that follows.
        const int x = 8 + (cell % 4) * 78, y = 18 + (cell / 4) * 58;
        s.BitBlt(screen, Bmp(0), none, noClip, noTranslation, {x, y, x + 70, y + 40}, Pt{0, 0}, {}, {}, noBrush, rop);
        ++cell;
    }
    // 0x5555 inverts the destination and reads neither source nor brush, so both are left out.
    s.BitBlt(screen, none, none, noClip, noTranslation, {242, 76, 312, 116}, {}, {}, {}, noBrush, 0x5555);
    s.Bitmap(1, BMF_1BPP, 8, 8, false, 0xF0F00F0F).Table(0, 2, 0xFFE0).Pattern(3, 1, 0);
    // The brush origin equals the cell's corner, so the 8 by 8 pattern starts there instead of at
    // the surface's corner.
    s.BitBlt(screen, none, none, noClip, noTranslation, {8, 134, 78, 174}, {}, {}, Pt{8, 134}, 3, 0xF0F0);
    s.BitBlt(screen, none, none, noClip, noTranslation, {86, 134, 156, 174}, {}, {}, Pt{86, 134}, 3, 0x5A5A);
    // 0xB8B8 depends on brush, source and destination together, so all three have to be fetched
    // for each pixel.
    s.BitBlt(screen, Bmp(0), none, noClip, noTranslation, {164, 134, 234, 174}, Pt{0, 0}, {}, Pt{164, 134}, 3,
             0xB8B8);
    s.Bitmap(2, BMF_1BPP, 70, 40, false, 0x5EED);
    // The low byte applies where the mask is set and the high byte where it is clear: 0xCC copies
    // the source, 0xAA leaves the destination alone.
    s.BitBlt(screen, Bmp(0), Bmp(2), noClip, noTranslation, {242, 134, 312, 174}, Pt{0, 0}, Pt{0, 0}, {}, noBrush,
             0xAACC);
    s.Bitmap(3, BMF_1BPP, 70, 40, false, 0x00FF00FF).Table(1, 2, 0xF800);
    s.BitBlt(screen, Bmp(3), none, noClip, 1, {8, 192, 78, 232}, Pt{0, 0}, {}, {}, noBrush, 0xCCCC);
    // Stretches a 20 by 20 part to 70 by 40, thus by 3.5 across and 2 down, so the two axes step
    // differently.
    s.AnyBlt(screen, Bmp(0), none, noClip, noTranslation, {86, 192, 156, 232}, {25, 10, 45, 30}, {}, {}, noBrush,
             0xCCCC, 0);
    // Left is greater than right and top greater than bottom, which mirrors the picture on both
    // axes at its own size.
    s.AnyBlt(screen, Bmp(0), none, noClip, noTranslation, {234, 232, 164, 192}, {0, 0, 70, 40}, {}, {}, noBrush,
             0xCCCC, 0);
    s.Bitmap(4, BMF_16BPP, 20, 20, false, 0xC0FFEE);
    s.TransparentBlt(screen, Bmp(4), noClip, noTranslation, {246, 196, 266, 216}, {0, 0, 20, 20}, 0xF81F);
    s.TransparentBlt(screen, Bmp(4), noClip, noTranslation, {270, 194, 310, 230}, {0, 0, 20, 20}, 0xF81F);
    s.Bitmap(5, BMF_16BPP, 70, 40, false, 0);
    // Reads back the cell drawn with 0xB8B8 above, so it must come after that blit. The screen is
    // the source here and a bitmap the target.
    s.BitBlt(Bmp(5), screen, none, noClip, noTranslation, {0, 0, 70, 40}, Pt{164, 134}, {}, {}, noBrush, 0xCCCC);
    return s.Named("example-blits");
}

// examples/bitmaps.kdx: bitmaps of every format, top-down and bottom-up, at
// odd sizes, copied to the screen through translations.
SeedInput Bitmaps() {
    Sequence s;
    const ULONG codes[] = {BMF_1BPP, BMF_2BPP, BMF_4BPP, BMF_8BPP, BMF_16BPP, BMF_24BPP, BMF_32BPP};
    int slot = 0;
    s.General(0, 0, 1, 16, 3, 0xABCDEF).General(1, 2, 1, 0, 3, 0x1111).General(2, 3, 1, 0, 3, 0x2222);
    s.Table(3, 256, 0x3333);
    for (ULONG code : codes) {
        // Cells of 80 by 120. The plain copy is at most 43 by 41 and sits at the top; the 74 by 58
        // stretch starts 60 lines lower, so they do not overlap.
        const int x = (slot % 4) * 80, y = (slot / 4) * 120;
        s.Bitmap(slot % 8, code, 37 + slot, 29 + 2 * slot, slot % 2 == 1, 0x1000 + slot);
        // Indexed formats take the 256-entry table, which covers every value up to 8 bits.
        // BMF_2BPP is tested by name, so the choice does not depend on where its code sorts
        // against BMF_8BPP.
        const int translation = code <= BMF_8BPP || code == BMF_2BPP ? 3 : code == BMF_24BPP ? 1 : 2;
        s.BitBlt(screen, Bmp(slot % 8), none, noClip, translation, {x, y, x + 37 + slot, y + 29 + 2 * slot},
                 Pt{0, 0}, {}, {}, noBrush, 0xCCCC);
        s.AnyBlt(screen, Bmp(slot % 8), none, noClip, translation, {x, y + 60, x + 74, y + 118},
                 {0, 0, 37 + slot, 29 + 2 * slot}, {}, {}, noBrush, 0xCCCC, 0);
        ++slot;
    }
    s.DeviceBitmap(0, 64, 48, BMF_16BPP).DeviceBitmap(1, 33, 17, BMF_8BPP);
    s.BitBlt(Dev(0), screen, none, noClip, noTranslation, {0, 0, 64, 48}, Pt{10, 10}, {}, {}, noBrush, 0xCCCC);
    s.BitBlt(screen, Dev(0), none, noClip, noTranslation, {200, 150, 264, 198}, Pt{0, 0}, {}, {}, noBrush, 0x6666);
    s.DeleteBitmap(0);
    return s.Named("example-bitmaps");
}

// examples/paths.kdx: lines in every direction, clipped lines, styles, fills
// by the non-zero winding rule, a star, pattern fills, fills under a list.
SeedInput Paths() {
    Sequence s;
    s.Solid(0, 0x001F).Solid(1, 0xF800).Solid(2, 0x0000);
    std::vector<Record> burst;
    for (int i = 0; i < 8; ++i) {
        // Eight end points around 60, 60: dx is -37, -17, 3 or 23 and dy is -19 or 21. The uneven
        // offsets give both steep and flat slopes. Eight records are also the most a path holds.
        const int dx = (i % 4 - 2) * 20 + 3, dy = (i / 4 * 2 - 1) * 20 + 1;
        burst.push_back({openFigure, Pixels({{60, 60}, {60 + dx, 60 + dy}})});
    }
    s.Stroke(screen, noClip, 0, copyPen, 0, {}, burst);
    // The common start 60, 60 lies in neither box, so whatever shows of the second burst begins
    // partway along a line.
    s.ListClip(0, {{20, 20, 50, 50}, {70, 70, 100, 100}});
    s.Stroke(screen, 0, 1, copyPen, 0, {}, burst);
    s.Stroke(screen, noClip, 2, R2_COPYPEN | (R2_NOP << 8), LA_STYLED, {8, 4}, {{openFigure, Pixels({{130, 10}, {310, 10}})}});
    s.Stroke(screen, noClip, 2, R2_COPYPEN | (R2_NOP << 8), LA_ALTERNATE, {}, {{openFigure, Pixels({{130, 20}, {310, 20}})}});
    // LA_STARTGAP makes the first style entry a gap, so this line starts with 6 units left out;
    // the slope also takes the style off the horizontal.
    s.Stroke(screen, noClip, 2, R2_COPYPEN | (R2_NOP << 8), LA_STYLED | LA_STARTGAP, {6, 2, 2, 2},
             {{openFigure, Pixels({{130, 30}, {310, 60}})}});
    // The style entries add up to zero, so the pattern has no length by which to advance along the
    // line.
    s.Stroke(screen, noClip, 1, R2_COPYPEN | (R2_NOT << 8), LA_STYLED, {0, 0, 0}, {{openFigure, Pixels({{130, 70}, {310, 70}})}});
    std::vector<Pt> star;
    for (int i = 0; i < 5; ++i) {
        static const Pt points[5] = {{160, 100}, {190, 190}, {110, 135}, {210, 135}, {130, 190}};
        // Adds 5/16 and 11/16 of a pixel, so no vertex falls on a whole pixel: x = 160 becomes
        // 2565.
        star.push_back({points[(i * 2) % 5].x * 16 + 5, points[(i * 2) % 5].y * 16 + 11});
    }
    s.Solid(3, 0xFEA0).Fill(screen, noClip, 3, std::nullopt, copyPen, 1, {{wholeFigure, star}});
    s.Stroke(screen, noClip, 2, copyPen, 0, {}, {{wholeFigure, star}});
    s.Bitmap(0, BMF_8BPP, 8, 8, false, 0x8888).General(0, 0, 1, 256, 3, 0x4444).Pattern(1, 0, 0);
    s.Fill(screen, noClip, 1, Pt{3, 5}, copyPen, 0, {{wholeFigure, Pixels({{220, 100}, {310, 110}, {260, 200}})}});
    std::vector<Rc> bands;
    // Sixty strips, 3 wide with gaps of 2, whose tops step through 150, 155 and 160. One row of
    // the triangle is thereby split over many rectangles, and rows near the top meet just some of
    // them.
    for (int i = 0; i < 60; ++i) bands.push_back({i * 5, 150 + (i % 3) * 5, i * 5 + 3, 240});
    s.ListClip(1, bands);
    s.Fill(screen, 1, 0, std::nullopt, copyPen, 0, {{wholeFigure, Pixels({{10, 150}, {100, 195}, {10, 239}})}});
    return s.Named("example-paths");
}

// examples/controls.kdx: a pointer shown, drawn under, moved and hidden; the
// palette, escapes, colours, contrast and power entries.
SeedInput Controls() {
    Sequence s;
    // A monochrome pointer mask holds two masks, one above the other, so 64 rows describe a
    // pointer 32 high.
    s.Bitmap(0, BMF_1BPP, 32, 64, false, 0xA5A5F00F);
    s.PointerShape(Bmp(0), {0, 0}, {152, 100});
    // Covers most of the pointer placed at 152, 100, so the fill must not lose or smear what lies
    // beneath it.
    s.Solid(0, 0x07E0).BitBlt(screen, none, none, noClip, noTranslation, {140, 90, 180, 130}, {}, {}, {}, 0, 0xF0F0);
    s.MovePointer({60, 60}).MovePointer({310, 230});
    // Source and destination overlap by 10 by 10 pixels, so a copy in the wrong order would read
    // pixels it has already written. The destination also reaches under the pointer, now at 310,
    // 230.
    s.BitBlt(screen, screen, none, noClip, noTranslation, {300, 220, 320, 240}, Pt{290, 210}, {}, {}, noBrush,
             0xCCCC);
    // An x of -1 hides the pointer. It then returns with its hot spot at 4, 4 and its position at
    // 0, 20, so its left edge lies 4 pixels off the panel.
    s.MovePointer({-1, -1}).PointerShape(Bmp(0), {4, 4}, {0, 20}).MovePointer({5, 5});
    s.PointerShape(none, {0, 0}, {10, 10});
    // The ranges test the end of a 256-entry palette: 250 + 6 ends exactly there, while 250 + 7
    // and 0 + 257 go one entry beyond.
    s.Palette(0, 256, 0x77).SetPalette(0, 0, 256).SetPalette(0, 250, 6).SetPalette(0, 250, 7).SetPalette(0, 0, 257);
    s.Escape(0, 6202, 4, true, 0, false).Escape(0, 7, 4, true, 0, false).Escape(1, 0, 4, true, 0, false);
    s.Escape(2, 0, 0, false, 4, true).Escape(3, 12345, 0, false, 0, false);
    s.Colour(false, PAL_BITFIELDS, {0xF800, 0x07E0, 0x001F}, 0x00FFFFFF);
    s.Colour(true, PAL_BITFIELDS, {0xF800, 0x07E0, 0x001F}, 0xFFFF);
    s.Colour(false, PAL_INDEXED, {0, 0xFFFFFF, 0x808080}, 0x7F7F7F).Colour(true, PAL_INDEXED, {0, 0xFFFFFF}, 1);
    s.Control(0, true, false).Control(1, false, true);
    s.CopyBits(screen, screen, {0, 0, 10, 10});
    return s.Named("example-controls");
}

// One input per fault the search found and that was mended.
std::vector<SeedInput> Findings() {
    std::vector<SeedInput> out;
    {
        Sequence s;  // a mask stretched without a source read past the mask
        s.Bitmap(0, BMF_1BPP, 16, 16, false, 0xFFFF0000).Solid(0, 0xF800);
        // 0xAAF0 paints the brush where the mask is set and keeps the destination elsewhere. No
        // source is read, yet the 16 by 16 area still has to be scaled to 190 by 190 for the mask.
        s.AnyBlt(screen, none, Bmp(0), noClip, noTranslation, {10, 10, 200, 200}, {0, 0, 16, 16}, {}, {}, 0,
                 0xAAF0, 8);
        out.push_back(s.Named("finding-sourceless-mask-stretch"));
    }
    {
        Sequence s;  // a mirrored destination without a source, flags 0
        s.Solid(0, 0x07E0);
        s.AnyBlt(screen, none, none, noClip, noTranslation, {200, 150, 100, 50}, {0, 0, 1, 1}, {}, {}, 0, 0xF0F0, 0);
        out.push_back(s.Named("finding-mirrored-sourceless-blit"));
    }
    {
        Sequence s;  // an inverted DrvBitBlt rectangle with a source
        s.Bitmap(0, BMF_16BPP, 64, 64, false, 0x99);
        // Both extents are -50. Laid forward from the source point, 50 pixels would reach 100,
        // beyond the 64 by 64 bitmap.
        s.BitBlt(screen, Bmp(0), none, noClip, noTranslation, {60, 60, 10, 10}, Pt{50, 50}, {}, {}, noBrush, 0xCCCC);
        out.push_back(s.Named("finding-inverted-bitblt-rectangle"));
    }
    {
        Sequence s;  // an empty and an inverted stretch source
        s.Bitmap(0, BMF_16BPP, 32, 32, false, 0x42);
        // The source is 0 wide here and -28 by -28 in the next call, so a scale computed from it
        // would divide by zero or change sign.
        s.AnyBlt(screen, Bmp(0), none, noClip, noTranslation, {0, 0, 100, 100}, {5, 5, 5, 20}, {}, {}, noBrush,
                 0xCCCC, 0);
        s.AnyBlt(screen, Bmp(0), none, noClip, noTranslation, {0, 0, 100, 100}, {30, 30, 2, 2}, {}, {}, noBrush,
                 0xCCCC, 0);
        out.push_back(s.Named("finding-empty-stretch-source"));
    }
    {
        Sequence s;  // a brush realized for the 16-bit screen, then used at 8 and 32 bpp
        s.Bitmap(0, BMF_16BPP, 8, 8, false, 0x5151).Pattern(0, 0, noTranslation);
        s.Bitmap(1, BMF_8BPP, 40, 40, false, 0).Bitmap(2, BMF_32BPP, 40, 40, false, 0);
        // This blit must stay ahead of the next two: it has the brush realized for the screen's
        // depth, and the later targets then meet that same brush at 8 and 32 bpp.
        s.BitBlt(screen, none, none, noClip, noTranslation, {0, 0, 40, 40}, {}, {}, {}, 0, 0xF0F0);
        s.BitBlt(Bmp(1), none, none, noClip, noTranslation, {0, 0, 40, 40}, {}, {}, {}, 0, 0xF0F0);
        s.BitBlt(Bmp(2), none, none, noClip, noTranslation, {0, 0, 40, 40}, {}, {}, {}, 0, 0xF0F0);
        out.push_back(s.Named("finding-brush-realized-at-another-depth"));
    }
    {
        Sequence s;  // drawing far off the target surface
        s.Solid(0, 0xFFFF).TrivialClip(0);
        s.BitBlt(screen, none, none, 0, noTranslation, {-100000, -5, 2000000, 300}, {}, {}, {}, 0, 0xF0F0);
        // 2^30 + 10 still fits in 32 bits, but the same position in 28.4 would need 35, so such a
        // rectangle must be cut down before any scaling.
        s.BitBlt(screen, none, none, noClip, noTranslation, {1 << 30, 1 << 30, (1 << 30) + 10, (1 << 30) + 10}, {},
                 {}, {}, 0, 0xF0F0);
        out.push_back(s.Named("finding-far-off-rectangles"));
    }
    {
        Sequence s;  // coordinates at the 32-bit limits
        s.Solid(0, 0xF81F);
        // The x distance is 2^32 - 2, too large for a signed 32-bit difference. The points are raw
        // 28.4 values, so y runs from 6.25 to 100.
        s.Stroke(screen, noClip, 0, copyPen, 0, {}, {{openFigure, {{INT32_MIN + 1, 100}, {INT32_MAX, 1600}}}});
        s.Fill(screen, noClip, 0, std::nullopt, copyPen, 0,
               {{wholeFigure, {{INT32_MIN + 1, INT32_MIN + 1}, {INT32_MAX, 0}, {0, INT32_MAX}}}});
        s.PointerShape(none, {0, 0}, {0, 0});
        s.Bitmap(0, BMF_1BPP, 32, 64, false, 0x0F0F0F0F);
        // Position minus hot spot has the same trouble: INT32_MAX - (INT32_MIN + 1) does not fit
        // in 32 bits.
        s.PointerShape(Bmp(0), {INT32_MIN + 1, INT32_MIN + 1}, {INT32_MAX, INT32_MAX});
        out.push_back(s.Named("finding-coordinates-at-the-limits"));
    }
    {
        Sequence s;  // a fill reaching far outside many clip rectangles
        std::vector<Rc> rects;
        for (int i = 0; i < 80; ++i) rects.push_back({(i % 10) * 32, (i / 10) * 30, (i % 10) * 32 + 20, (i / 10) * 30 + 20});
        s.ListClip(0, rects).Solid(0, 0x1234);
        // 2^26 in 28.4 is 4,194,304 pixels, so nearly all of the triangle lies outside the 80
        // small clip rectangles, and work per row or per pixel of the whole shape would take far
        // too long.
        s.Fill(screen, 0, 0, std::nullopt, copyPen, 0,
               {{wholeFigure, {{-(1 << 26), -(1 << 26)}, {1 << 26, -(1 << 25)}, {5000, 1 << 26}}}});
        out.push_back(s.Named("finding-huge-fill-under-many-clips"));
    }
    {
        Sequence s;  // a fill with many edges (the edge table grows)
        std::vector<Record> records;
        // Eight records of 64 points are the largest path the format holds; closed, they give 512
        // edges. The multipliers scatter the points over the panel, with fractions from r and i: r
        // = 1, i = 2 gives x = 85 * 16 + 1 = 1361.
        for (int r = 0; r < 8; ++r) {
            Record record{wholeFigure, {}};
            for (int i = 0; i < 64; ++i)
                record.points.push_back({(i * 37 + r * 11) % 320 * 16 + r, (i * 53 + r * 7) % 240 * 16 + i % 16});
            records.push_back(record);
        }
        s.Solid(0, 0xABCD).Fill(screen, noClip, 0, std::nullopt, copyPen, 0, records);
        out.push_back(s.Named("finding-fill-with-many-edges"));
    }
    {
        Sequence s;  // a stretch whose destination is mostly cut off
        s.Bitmap(0, BMF_16BPP, 16, 16, false, 0x777).RectClip(0, {0, 0, 320, 240});
        // Each source pixel becomes 125,000 wide. The panel begins 1,000,000 into the destination,
        // so all of it falls inside source pixel 8, 8, and stepping there from the left edge would
        // be very slow.
        s.AnyBlt(screen, Bmp(0), none, 0, noTranslation, {-1000000, -1000000, 1000000, 1000000}, {0, 0, 16, 16}, {},
                 {}, noBrush, 0xCCCC, 0);
        out.push_back(s.Named("finding-stretch-mostly-cut-off"));
    }
    {
        Sequence s;  // colour tables: a short palette, 24 to 8 bpp, bit fields of 10 bits
        // The palette has 4 entries, while an 8-bit pixel can hold up to 255, so a lookup has to
        // cope with indexes beyond its end.
        s.Bitmap(0, BMF_8BPP, 16, 16, false, 0x31).General(0, 0, 1, 4, 3, 0x99);
        s.BitBlt(screen, Bmp(0), none, noClip, 0, {0, 0, 16, 16}, Pt{0, 0}, {}, {}, noBrush, 0xCCCC);
        s.Bitmap(1, BMF_24BPP, 16, 16, false, 0x32).Bitmap(2, BMF_8BPP, 16, 16, false, 0);
        s.General(1, 2, 0, 0, 256, 0x1234);
        s.BitBlt(Bmp(2), Bmp(1), none, noClip, 1, {0, 0, 16, 16}, Pt{0, 0}, {}, {}, noBrush, 0xCCCC);
        s.Bitmap(3, BMF_32BPP, 16, 16, false, 0x33).General(2, 1, 1, 3, 3, 0x3FF00000);
        s.BitBlt(screen, Bmp(3), none, noClip, 2, {20, 0, 36, 16}, Pt{0, 0}, {}, {}, noBrush, 0xCCCC);
        out.push_back(s.Named("finding-colour-tables"));
    }
    {
        Sequence s;  // antialiased glyphs (a 4-bpp coverage mask) at every depth
        s.Bitmap(0, BMF_4BPP, 24, 16, false, 0xF00FC33C).Solid(0, 0x00C08040);
        s.Bitmap(1, BMF_8BPP, 24, 16, false, 0x11).Bitmap(2, BMF_24BPP, 24, 16, false, 0x22);
        s.Bitmap(3, BMF_32BPP, 24, 16, true, 0x33);
        for (uint8_t target : {screen, Bmp(1), Bmp(2), Bmp(3)})
            s.BitBlt(target, none, Bmp(0), noClip, noTranslation, {0, 0, 24, 16}, {}, Pt{0, 0}, {}, 0, 0xAAF0);
        // Monochrome text: a 1-bpp mask with a solid colour.
        s.Bitmap(4, BMF_1BPP, 37, 13, false, 0x5A5AA5A5);
        // The destination matches the 37 by 13 mask. It fits on the screen but ends at x = 40,
        // beyond the 24-wide Bmp(1), so there the text is also clipped.
        for (uint8_t target : {screen, Bmp(1)})
            s.BitBlt(target, none, Bmp(4), noClip, noTranslation, {3, 2, 40, 15}, {}, Pt{0, 0}, {}, 0, 0xAAF0);
        out.push_back(s.Named("finding-antialiased-glyphs"));
    }
    return out;
}

}  // namespace

// The replay test compares each entry with the file of the same name and the number of entries
// with the number of files in fuzz/corpus. After any change here, kdx-fuzz-seeds has to write the
// corpus again, and the file of a removed or renamed seed must go.
std::vector<SeedInput> SeedInputs() {
    std::vector<SeedInput> seeds = {Blits(), Bitmaps(), Paths(), Controls()};
    // The loop keeps the returned vector alive until it ends, so its elements can be moved from
    // instead of copied.
    for (SeedInput& s : Findings()) seeds.push_back(std::move(s));
    return seeds;
}

}  // namespace kdxfuzz
