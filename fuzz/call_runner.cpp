/*
 * Turns a byte string into a sequence of display driver calls and reports broken rules as text.
 * CheckCallSequence runs the same bytes twice, once with the default options and once with pointer
 * calls off, and compares the pixels left behind. Each run resets the subsystem and video memory
 * around one shared display, enables the device and lets a Decoder read opcodes. The Decoder keeps
 * the objects it builds in numbered slots, which later drawing calls pick from. The order matters:
 * run, snapshot, guard check, release, then disabling the surface and the device, and after that
 * the leak counts.
 */
#include "fuzz/call_runner.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>

#include "fuzz/call_format.h"
#include "platform_control.h"

namespace kdxfuzz {

namespace {

using namespace kdxhost;

// The panel's rows come first in video memory. The bytes from this offset up to videoBytes hold a
// guard pattern that is compared after each run.
constexpr size_t panelBytes = size_t{panelStride} * panelHeight;
constexpr size_t videoBytes = 0x40000;
// Limits width times height of a host bitmap. A request for 512 by 512 would be 262144 pixels, so
// its height is cut to 65536 / 512 = 128.
constexpr int64_t maxBitmapPixels = 65536;
constexpr int32_t maxDeviceBitmapSide = 640;

// KDX_FUZZ_TRACE=1 writes every call the decoder makes to stderr, to read a
// finding.
bool Tracing() {
    // The environment is read once, at the first call; a later change of the variable has no
    // effect in this process.
    static const bool on = [] {
        const char* value = std::getenv("KDX_FUZZ_TRACE");
        return value && std::strcmp(value, "1") == 0;
    }();
    return on;
}

template <typename... Parts>
void Trace(const Parts&... parts) {
    // Returns before any formatting is done, but the arguments were already evaluated by the
    // caller. They must therefore have no side effects that a run without tracing should lack,
    // such as reading a field.
    if (!Tracing()) return;
    std::ostringstream out;
    (out << ... << parts);
    std::fprintf(stderr, "kdx fuzz call: %s\n", out.str().c_str());
}

std::string Text(const RECTL& r) {
    std::ostringstream out;
    out << "{" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << "}";
    return out.str();
}

std::string Hex(uint32_t value) {
    std::ostringstream out;
    out << "0x" << std::hex << value;
    return out.str();
}

// Works on a copy, so a mirrored rectangle keeps its edge order in the caller and still reaches
// the driver mirrored.
RECTL Normalised(RECTL r) {
    if (r.right < r.left) std::swap(r.left, r.right);
    if (r.bottom < r.top) std::swap(r.top, r.bottom);
    return r;
}

// Accepts mirrored and empty rectangles. The right and bottom edges are exclusive, so they may
// equal the width and height.
bool Inside(const RECTL& r, int32_t width, int32_t height) {
    const RECTL n = Normalised(r);
    return n.left >= 0 && n.top >= 0 && n.right <= width && n.bottom <= height;
}

RECTL Intersection(const RECTL& a, const RECTL& b) {
    RECTL r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
    // Rectangles that do not meet give an empty result, not a negative one: 0 to 10 against 20 to
    // 30 gives left 20 and right 10, and right is then raised to 20.
    if (r.right < r.left) r.right = r.left;
    if (r.bottom < r.top) r.bottom = r.top;
    return r;
}

// Differences computed in 64 bits: rectangles may span the whole 32-bit range.
int64_t Width(const RECTL& r) { return int64_t{r.right} - r.left; }
int64_t Height(const RECTL& r) { return int64_t{r.bottom} - r.top; }

// The area of `size`'s extent (its edges in order) whose top-left corner is
// `corner` lies inside a surface of width by height: how the subsystem
// checks a source or mask area given by a point.
bool InsideAt(const POINTL& corner, const RECTL& size, int32_t width, int32_t height) {
    // The extents are 64-bit, so the sums below cannot overflow even for edges at both ends of the
    // 32-bit range. A mirrored width counts by its size: edges 30 and 10 with a corner at 5 need a
    // surface at least 25 wide.
    const int64_t w = std::abs(Width(size)), h = std::abs(Height(size));
    return corner.x >= 0 && corner.y >= 0 && corner.x + w <= width && corner.y + h <= height;
}

// Each byte of rop4 is a truth table in which the source selects between bit pairs two apart; if
// the pairs are equal the source has no influence. For 0xCCCC the test gives 0x3333, so the source
// is read. For 0xF0F0 it gives 0, so it is not.
bool UsesSource(uint32_t rop4) { return (((rop4 >> 2) ^ rop4) & 0x3333) != 0; }
// The low and high bytes are the operations for the two values of a mask bit. When they are equal,
// as in 0xCCCC, the mask cannot matter; 0xAACC differs by 0x66 and needs one.
bool UsesMask(uint32_t rop4) { return (((rop4 >> 8) ^ rop4) & 0xFF) != 0; }

// One xorshift step. The same seed gives the same values in both runs, which their comparison
// relies on. A state of 0 would stay 0 for good, so callers either set bit 0 of the seed or skip
// the filling for a seed of 0.
uint32_t NextRandom(uint32_t& state) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

// A surface argument with what the decoder needs to know of it.
struct Picked {
    // Made from a raw pointer to the screen or to a slot's object. A Picked is therefore used
    // within the call that read it, before another call can replace the slot.
    SurfaceRef ref = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    ULONG format = 0;
    bool present = false;
};

std::string Text(const Picked& p) {
    if (!p.present) return "none";
    std::ostringstream out;
    out << p.width << "x" << p.height << " code " << p.format;
    return out.str();
}

// What painting, stroking and filling read first, in this order: the target,
// the clip and brush slots, an optional brush origin and the mix.
struct BrushedCall {
    Picked target;
    int clipSlot = 0;
    int brushSlot = 0;
    bool hasOrigin = false;
    POINTL origin{};
    MIX mix = 0;
    // Points into this object, so the BrushedCall has to stay alive until the driver call returns.
    // Null tells the driver that no origin was given.
    POINTL* Origin() { return hasOrigin ? &origin : nullptr; }
};

// Rectangles are kept as they were read, with ordered edges but not cut to a surface, because the
// target is known only when a drawing call uses the slot. A slot that was never set is of kind 0.
struct ClipShape {
    int kind = 0;  // 0 trivial, 1 one rectangle, 2 a list
    std::vector<RECTL> rects;
};

// Remembers which slots the brush was made from, so that DropBrushesUsing can find it when one of
// them is about to be replaced.
struct BrushSlot {
    std::unique_ptr<Brush> brush;
    int bitmapSlot = -1;       // the pattern's slot, -1 for a solid brush
    int translationSlot = -1;  // the pattern's translation, -1 for none
};

// Holds the slots and decodes one input. Each call reads all its fields before it decides to skip
// itself, so a skipped call uses up the same bytes as one that is made and the next opcode is
// found at the same place. A new early return must keep to this, or the two runs of
// CheckCallSequence would decode different calls.
class Decoder {
public:
    Decoder(Display& display, InputReader& in, const RunOptions& options)
        : display_(display), in_(in), options_(options) {}

    void Run(RunResult& result);
    void Snapshot(RunResult& result) const;
    void CheckGuards(std::vector<std::string>& problems) const;
    void Release();

private:
    // Field readers -------------------------------------------------------
    int32_t Coord() { return in_.Coord(); }
    // One statement per edge fixes the order in which the bytes are read. As arguments of a
    // function call the four reads could happen in any order.
    RECTL Rect() {
        RECTL r;
        r.left = Coord();
        r.top = Coord();
        r.right = Coord();
        r.bottom = Coord();
        return r;
    }
    POINTL Point() {
        POINTL p;
        p.x = Coord();
        p.y = Coord();
        return p;
    }
    // Gives -1 for none, which the lookups test before they index. Other bytes wrap: 254 with 4
    // slots is slot 2.
    int Slot(int count) {
        const uint8_t v = in_.U8();
        return v == noSlot ? -1 : v % count;
    }
    Picked PickSurface(uint8_t selector);
    // A call aimed at an empty slot draws to the screen instead of being dropped.
    Picked Target() {
        Picked p = PickSurface(in_.U8());
        return p.present ? p : PickSurface(screenSurface);
    }
    Translation* TranslationFor(int slot, const Picked& source);
    Brush* BrushFor(int slot);
    std::unique_ptr<ClipRegion> ClipFor(int slot, const Picked& target, const RECTL& extent, bool paint);
    std::unique_ptr<Path> ReadPath(RECTL& extent);

    // Calls ----------------------------------------------------------------
    void MakeBitmap();
    void SetPixels();
    void MakeDeviceBitmap();
    void MakeSolidBrush();
    void MakePatternBrush();
    void MakeClip();
    void MakeTranslation();
    void MakePalette();
    void BitBlt();
    void AnyBlt();
    void TransparentBlt();
    BrushedCall ReadBrushedCall();
    void Paint();
    void Stroke();
    void Fill();
    void PointerShape();
    void MovePointer();
    void SetPalette();
    void Escape();
    void Colour();
    void Control();
    void CopyBits();

    void DropBrushesUsing(int bitmapSlot, int translationSlot);

    // References, not copies: the display, the reader and the options must outlive the decoder.
    Display& display_;
    InputReader& in_;
    const RunOptions& options_;
    // Counts the opcodes that reached the display. Skipped calls and the building of host objects
    // add nothing, and Control adds one for its two driver calls.
    int callsRun_ = 0;

    std::unique_ptr<Bitmap> bitmaps_[bitmapSlots];
    std::unique_ptr<DeviceBitmap> deviceBitmaps_[deviceBitmapSlots];
    BrushSlot brushes_[brushSlots];
    ClipShape clips_[clipSlots];
    std::unique_ptr<Translation> translations_[translationSlots];
    std::unique_ptr<Palette> palettes_[paletteSlots];
};

// Leaves present false for an empty slot and for a selector beyond the ranges, and the caller
// decides what that means. Selector 10 is device bitmap slot 10 - 9 = 1.
Picked Decoder::PickSurface(uint8_t selector) {
    Picked p;
    if (selector == screenSurface) {
        if (SURFOBJ* screen = display_.Screen()) {
            p.ref = screen;
            p.width = panelWidth;
            p.height = panelHeight;
            p.format = screen->iBitmapFormat;
            p.present = true;
        }
    } else if (selector >= firstBitmapSurface && selector < firstBitmapSurface + bitmapSlots) {
        if (Bitmap* b = bitmaps_[selector - firstBitmapSurface].get()) {
            p.ref = b;
            p.width = b->Width();
            p.height = b->Height();
            p.format = b->Format();
            p.present = true;
        }
    } else if (selector >= firstDeviceBitmapSurface && selector < firstDeviceBitmapSurface + deviceBitmapSlots) {
        if (DeviceBitmap* b = deviceBitmaps_[selector - firstDeviceBitmapSurface].get()) {
            p.ref = b;
            // The bounds checks use the size in the surface record, not the one the input asked
            // for.
            p.width = b->Surface()->sizlBitmap.cx;
            p.height = b->Surface()->sizlBitmap.cy;
            p.format = b->Surface()->iBitmapFormat;
            p.present = true;
        }
    }
    return p;
}

// A colour table, and an indexed source palette, are indexed by source
// pixels: the subsystem gives them only for sources of at most 8 bits per
// pixel (with an entry for every index).
Translation* Decoder::TranslationFor(int slot, const Picked& source) {
    if (slot < 0 || !translations_[slot]) return nullptr;
    Translation* t = translations_[slot].get();
    const XLATEOBJ& x = *t->Record();
    // The general kind is found by elimination: any flXlate that is none of the three special
    // values.
    const bool general = x.flXlate != XO_TRIVIAL && x.flXlate != XO_TABLE && x.flXlate != XO_TO_MONO;
    if (x.flXlate == XO_TABLE || (general && x.iSrcType == PAL_INDEXED)) {
        const int32_t bpp = BitsPerPixelOfFormat(source.format);
        // Only the translation is withheld here; the call itself still goes ahead with a null one.
        if (!source.present || bpp <= 0 || bpp > 8) return nullptr;
    }
    return t;
}

Brush* Decoder::BrushFor(int slot) {
    return slot >= 0 && brushes_[slot].brush ? brushes_[slot].brush.get() : nullptr;
}

// Builds the clip for a single call from the slot's shape and the target's size. The caller owns
// the result and must keep it until the driver returns. The extent is the area the call may touch,
// and it matters only when the slot is empty or trivial and the call is not a paint.
std::unique_ptr<ClipRegion> Decoder::ClipFor(int slot, const Picked& target, const RECTL& extent, bool paint) {
    const RECTL surface{0, 0, target.width, target.height};
    const ClipShape* shape = slot >= 0 ? &clips_[slot] : nullptr;
    if (!shape || shape->kind == 0) {
        // Drawing that stays on the surface may go unclipped; a paint takes
        // its area from the clip's bounds, which then cover the surface.
        if (paint) return std::unique_ptr<ClipRegion>(new ClipRegion(ClipRegion::Trivial(surface)));
        // Inside also accepts swapped edges, so their order is tested separately.
        if (Inside(extent, target.width, target.height) && extent.left <= extent.right &&
            extent.top <= extent.bottom)
            return shape ? std::make_unique<ClipRegion>() : nullptr;
        // The drawing would leave the surface, so even a trivial shape becomes a rectangle
        // covering it. A target 100 wide with an extent ending at 120 comes here.
        return std::make_unique<ClipRegion>(surface);
    }
    // MakeClip stores exactly one rectangle for kind 1, so front() is valid. The intersection may
    // be empty and is passed on as it is.
    if (shape->kind == 1) return std::make_unique<ClipRegion>(Intersection(shape->rects.front(), surface));
    std::vector<RECTL> rects;
    for (const RECTL& r : shape->rects) {
        const RECTL c = Intersection(r, surface);
        // Pieces without area are left out, so a list whose rectangles all miss the target ends up
        // with none.
        if (c.right > c.left && c.bottom > c.top) rects.push_back(c);
    }
    return std::make_unique<ClipRegion>(std::move(rects));
}

// Reads up to 8 records of up to 64 points each and sets extent to the pixel bounds of all of
// them. Stroke and Fill need that extent for ClipFor, so the path has to be read before the clip
// is made.
std::unique_ptr<Path> Decoder::ReadPath(RECTL& extent) {
    auto path = std::make_unique<Path>();
    const int records = in_.U8() % 9;
    int64_t minX = 0, minY = 0, maxX = 0, maxY = 0;
    bool any = false;
    for (int r = 0; r < records; ++r) {
        const FLONG flags = in_.U8();
        const int count = in_.U8() % 65;
        std::vector<POINTFIX> points(static_cast<size_t>(count));
        for (POINTFIX& p : points) {
            p.x = in_.Fix();
            p.y = in_.Fix();
            // The first point sets all four bounds. Starting from the zeros above would pull the
            // point (0, 0) into every extent.
            if (!any) {
                minX = maxX = p.x;
                minY = maxY = p.y;
                any = true;
            }
            minX = std::min<int64_t>(minX, p.x);
            maxX = std::max<int64_t>(maxX, p.x);
            minY = std::min<int64_t>(minY, p.y);
            maxY = std::max<int64_t>(maxY, p.y);
        }
        path->AddRecord(flags, std::move(points));
    }
    // The pixels the path may light, with a pixel to spare on each side.
    auto pixel = [](int64_t fix, int64_t bias) {
        // The shift turns a 28.4 value into a whole pixel, rounding down. With minimum and maximum
        // both 40, which is 2.5 pixels, the extent runs from 2 - 2 = 0 to 2 + 3 = 5, and the right
        // edge is exclusive.
        return static_cast<int32_t>(std::clamp<int64_t>((fix >> 4) + bias, INT32_MIN, INT32_MAX));
    };
    extent = any ? RECTL{pixel(minX, -2), pixel(minY, -2), pixel(maxX, 3), pixel(maxY, 3)} : RECTL{0, 0, 0, 0};
    return path;
}

// Removes every brush made from the given bitmap or translation slot; -1 leaves that criterion
// out. It has to run before the slot's object is replaced, so that no brush is left referring to
// one that is gone.
void Decoder::DropBrushesUsing(int bitmapSlot, int translationSlot) {
    for (BrushSlot& b : brushes_) {
        if (!b.brush) continue;
        // The tests for 0 or more are needed because brushes store -1 for a part they lack.
        // Without them a search with translation -1 would also drop each brush that has no
        // translation.
        if ((bitmapSlot >= 0 && b.bitmapSlot == bitmapSlot) ||
            (translationSlot >= 0 && b.translationSlot == translationSlot))
            b = BrushSlot{};
    }
}

void Decoder::MakeBitmap() {
    const int slot = in_.U8() % bitmapSlots;
    const ULONG code = in_.U8() % 10;
    int32_t width = in_.U16() % 513;
    int32_t height = in_.U16() % 513;
    const bool bottomUp = in_.U8() & 1;
    uint32_t seed = in_.U32();
    // The product can exceed the limit only with a width above 0, so the division is defined. A
    // size of 300 by 300 becomes 300 by 218.
    if (int64_t{width} * height > maxBitmapPixels) height = static_cast<int32_t>(maxBitmapPixels / width);
    DropBrushesUsing(slot, -1);
    Trace("bitmap slot ", slot, ": ", width, "x", height, " code ", code, bottomUp ? " bottom-up" : "", " seed ",
          Hex(seed));
    bitmaps_[slot] = std::make_unique<Bitmap>(width, height, code, bottomUp);
    Bitmap& b = *bitmaps_[slot];
    // A seed of 0 leaves the pixels as the constructor made them.
    if (seed == 0 || b.ByteCount() == 0) return;
    // Run-length data has no fixed position for a pixel, so the whole buffer is filled as plain
    // bytes.
    if (IsRunLengthFormat(code)) {
        for (size_t i = 0; i < b.ByteCount(); ++i) b.Bytes()[i] = static_cast<uint8_t>(NextRandom(seed));
        return;
    }
    // Whole bytes of each row at once; the pixels of a last, partly used
    // byte one by one, so the row padding keeps its guard pattern.
    const int64_t bits = int64_t{width} * b.BitsPerPixel();
    const size_t wholeBytes = static_cast<size_t>(bits / 8);
    // The first pixel that does not lie in a whole byte. At 1 bpp and width 13 there is 1 whole
    // byte, so pixels 8 to 12 are set singly. At 24 bpp this equals the width and the loop over x
    // does nothing.
    const int32_t firstPartial = static_cast<int32_t>(wholeBytes * 8 / b.BitsPerPixel());
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* row = b.Row(y);
        for (size_t i = 0; i < wholeBytes; ++i) row[i] = static_cast<uint8_t>(NextRandom(seed));
        for (int32_t x = firstPartial; x < width; ++x) b.Set(x, y, NextRandom(seed));
    }
}

void Decoder::SetPixels() {
    const int slot = in_.U8() % bitmapSlots;
    const int32_t x = in_.U16();
    const int32_t y = in_.U16();
    const int count = in_.U8();
    Bitmap* b = bitmaps_[slot].get();
    for (int i = 0; i < count; ++i) {
        // The value is read even when the slot is empty, since the next call starts after these
        // bytes.
        const uint8_t value = in_.U8();
        if (b) b->Set(x + i, y, value);
    }
}

void Decoder::MakeDeviceBitmap() {
    const int slot = in_.U8() % deviceBitmapSlots;
    int32_t width = in_.Coord();
    int32_t height = in_.Coord();
    const ULONG format = in_.U8();
    // Sizes stay small enough to run fast; odd, empty and negative ones stay.
    if (width > maxDeviceBitmapSide || width < -8) width %= maxDeviceBitmapSide + 1;
    if (height > maxDeviceBitmapSide || height < -8) height %= maxDeviceBitmapSide + 1;
    // The old bitmap is destroyed before the new one is requested; a plain assignment would keep
    // both alive during the creation.
    deviceBitmaps_[slot].reset();
    Trace("device bitmap slot ", slot, ": ", width, "x", height, " code ", format);
    deviceBitmaps_[slot] = display_.CreateDeviceBitmap(width, height, format);
    ++callsRun_;
}

void Decoder::MakeSolidBrush() {
    const int slot = in_.U8() % brushSlots;
    const ULONG colour = in_.U32();
    brushes_[slot] = BrushSlot{std::make_unique<Brush>(colour), -1, -1};
}

void Decoder::MakePatternBrush() {
    const int slot = in_.U8() % brushSlots;
    const int bitmapSlot = in_.U8() % bitmapSlots;
    const int translationSlot = Slot(translationSlots);
    // The old brush goes even when the bitmap slot turns out to be empty, and the brush slot then
    // stays empty.
    brushes_[slot] = BrushSlot{};
    Bitmap* pattern = bitmaps_[bitmapSlot].get();
    if (!pattern) return;
    // The pattern plays the part of the source here. TranslationFor looks only at present and
    // format, so the size is left at 0.
    Picked picked;
    picked.present = true;
    picked.format = pattern->Format();
    Translation* t = TranslationFor(translationSlot, picked);
    // The translation slot is recorded only if the translation was accepted. A brush made without
    // it need not be dropped when that slot changes.
    brushes_[slot] = BrushSlot{std::make_unique<Brush>(*pattern, t), bitmapSlot, t ? translationSlot : -1};
}

void Decoder::MakeClip() {
    const int slot = in_.U8() % clipSlots;
    ClipShape shape;
    shape.kind = in_.U8() % 3;
    // A list may have from 0 to 80 rectangles, and a list of none is a valid shape.
    const int count = shape.kind == 1 ? 1 : shape.kind == 2 ? in_.U8() % 81 : 0;
    for (int i = 0; i < count; ++i) shape.rects.push_back(Normalised(Rect()));
    clips_[slot] = std::move(shape);
}

void Decoder::MakeTranslation() {
    static constexpr USHORT types[4] = {PAL_INDEXED, PAL_BITFIELDS, PAL_RGB, PAL_BGR};
    const int slot = in_.U8() % translationSlots;
    const int kind = in_.U8() % 4;
    Trace("translation slot ", slot, ": kind ", kind);
    DropBrushesUsing(-1, slot);
    translations_[slot].reset();
    if (kind == 0) {
        translations_[slot] = std::unique_ptr<Translation>(new Translation(Translation::Trivial()));
    } else if (kind == 1) {
        const int count = in_.U16() % 257;
        uint32_t seed = in_.U32() | 1;
        // The table has 256 entries whatever the count, because a source pixel of 8 bits can index
        // up to 255. Entries from count on are 0.
        std::vector<ULONG> values(256, 0);
        for (int i = 0; i < count; ++i) values[static_cast<size_t>(i)] = NextRandom(seed);
        translations_[slot] = std::unique_ptr<Translation>(new Translation(Translation::Table(values)));
    } else if (kind == 2) {
        translations_[slot] = std::unique_ptr<Translation>(new Translation(Translation::ToMono(in_.U32())));
    } else {
        const uint8_t s = in_.U8(), d = in_.U8();
        // Bytes 0 to 3 choose from the table above and others are used as the type itself: 2 gives
        // PAL_RGB, while 7 gives type 7, so the driver also meets types outside the list.
        const USHORT sourceType = s < 4 ? types[s] : s;
        const USHORT destinationType = d < 4 ? types[d] : d;
        size_t sourceCount = in_.U16() % 257;
        size_t destinationCount = in_.U16() % 257;
        uint32_t seed = in_.U32() | 1;
        // A bit-field palette always carries its three masks.
        if (sourceType == PAL_BITFIELDS) sourceCount = std::max<size_t>(sourceCount, 3);
        if (destinationType == PAL_BITFIELDS) destinationCount = std::max<size_t>(destinationCount, 3);
        std::vector<ULONG> source(sourceCount), destination(destinationCount);
        for (ULONG& v : source) v = NextRandom(seed);
        for (ULONG& v : destination) v = NextRandom(seed);
        Trace("translation slot ", slot, ": types ", sourceType, " to ", destinationType, ", ", sourceCount, " and ",
              destinationCount, " entries");
        translations_[slot] = std::make_unique<Translation>(sourceType, std::move(source), destinationType,
                                                            std::move(destination));
    }
}

void Decoder::MakePalette() {
    const int slot = in_.U8() % paletteSlots;
    const int count = in_.U16() % 300;
    uint32_t seed = in_.U32() | 1;
    std::vector<ULONG> entries(static_cast<size_t>(count));
    // Clears the top byte, leaving three colour bytes per entry. The count goes up to 299, so
    // palettes longer than 256 entries occur too.
    for (ULONG& v : entries) v = NextRandom(seed) & 0x00FFFFFF;
    palettes_[slot] = std::make_unique<Palette>(std::move(entries));
}

void Decoder::BitBlt() {
    const Picked target = Target();
    Picked source = PickSurface(in_.U8());
    Picked mask = PickSurface(in_.U8());
    const int clipSlot = Slot(clipSlots);
    const int translationSlot = Slot(translationSlots);
    RECTL dest = Rect();
    const uint8_t options = in_.U8();
    // A point that is not in the input stays (0, 0), and the bounds checks below use that value
    // although the driver receives a null pointer.
    POINTL sourcePoint{}, maskPoint{}, origin{};
    if (options & 1) sourcePoint = Point();
    if (options & 2) maskPoint = Point();
    if (options & 4) origin = Point();
    const int brushSlot = Slot(brushSlots);
    const ROP4 rop4 = in_.U16();

    if (UsesSource(rop4)) {
        // An operation that reads a source must have one, so the screen stands in for an empty
        // slot. A missing mask has no such substitute and ends the call.
        if (!source.present) source = PickSurface(screenSurface);
        if (!InsideAt(sourcePoint, dest, source.width, source.height)) return;
    }
    if (UsesMask(rop4)) {
        if (!mask.present) return;
        // Without a point of its own the mask is read from the source point, so that is the corner
        // to check.
        if (!InsideAt((options & 2) ? maskPoint : sourcePoint, dest, mask.width, mask.height)) return;
    }
    // The clip needs ordered edges, but the driver is given dest as it was read. A destination
    // beyond the target is allowed and is dealt with by the clip, unlike source and mask areas,
    // which must fit.
    auto clip = ClipFor(clipSlot, target, Normalised(dest), false);
    Brush* brush = BrushFor(brushSlot);
    Trace("DrvBitBlt target ", Text(target), " source ", Text(source), " mask ", Text(mask), " clip ", clipSlot,
          " translation ", translationSlot, " dest ", Text(dest), " source point ", sourcePoint.x, ",", sourcePoint.y,
          " mask point ", maskPoint.x, ",", maskPoint.y, " brush ", brushSlot, " rop4 ", Hex(rop4));
    // A surface that rop4 does not read goes as null, even if the input named one. The translation
    // is still matched against the picked source.
    display_.DrvBitBlt(target.ref, UsesSource(rop4) ? source.ref : SurfaceRef(nullptr),
                       UsesMask(rop4) ? mask.ref : SurfaceRef(nullptr), clip.get(),
                       TranslationFor(translationSlot, source), &dest, (options & 1) ? &sourcePoint : nullptr,
                       (options & 2) ? &maskPoint : nullptr, brush, (options & 4) ? &origin : nullptr, rop4);
    ++callsRun_;
}

void Decoder::AnyBlt() {
    const Picked target = Target();
    Picked source = PickSurface(in_.U8());
    Picked mask = PickSurface(in_.U8());
    const int clipSlot = Slot(clipSlots);
    const int translationSlot = Slot(translationSlots);
    RECTL dest = Rect();
    RECTL sourceRect = Rect();
    const uint8_t options = in_.U8();
    POINTL maskPoint{}, origin{};
    if (options & 2) maskPoint = Point();
    if (options & 4) origin = Point();
    const int brushSlot = Slot(brushSlots);
    const ROP4 rop4 = in_.U16();
    const ULONG flags = in_.U32();

    if (UsesSource(rop4)) {
        if (!source.present) source = PickSurface(screenSurface);
        // The source area is a rectangle of its own here and may differ in size from the
        // destination, so it is checked directly and not through InsideAt.
        if (!Inside(sourceRect, source.width, source.height)) return;
    }
    if (UsesMask(rop4)) {
        if (!mask.present) return;
        // With a mask point the mask covers an area of the destination's size from that point;
        // without one it is read at the source rectangle.
        if ((options & 2) ? !InsideAt(maskPoint, dest, mask.width, mask.height)
                          : !Inside(sourceRect, mask.width, mask.height))
            return;
    }
    auto clip = ClipFor(clipSlot, target, Normalised(dest), false);
    Brush* brush = BrushFor(brushSlot);
    Trace("DrvAnyBlt target ", Text(target), " source ", Text(source), " mask ", Text(mask), " clip ", clipSlot,
          " translation ", translationSlot, " dest ", Text(dest), " source ", Text(sourceRect), " brush ", brushSlot,
          " rop4 ", Hex(rop4), " flags ", Hex(flags));
    display_.DrvAnyBlt(target.ref, UsesSource(rop4) ? source.ref : SurfaceRef(nullptr),
                       UsesMask(rop4) ? mask.ref : SurfaceRef(nullptr), clip.get(),
                       TranslationFor(translationSlot, source), nullptr, &dest, &sourceRect,
                       (options & 2) ? &maskPoint : nullptr, brush, (options & 4) ? &origin : nullptr, rop4, 0,
                       flags);
    ++callsRun_;
}

void Decoder::TransparentBlt() {
    const Picked target = Target();
    Picked source = PickSurface(in_.U8());
    const int clipSlot = Slot(clipSlots);
    const int translationSlot = Slot(translationSlots);
    RECTL dest = Rect();
    RECTL sourceRect = Rect();
    const ULONG colour = in_.U32();
    // No raster operation is involved, so the source is needed in every case and an empty slot
    // falls back to the screen.
    if (!source.present) source = PickSurface(screenSurface);
    if (!Inside(sourceRect, source.width, source.height)) return;
    auto clip = ClipFor(clipSlot, target, Normalised(dest), false);
    Trace("DrvTransparentBlt target ", Text(target), " source ", Text(source), " dest ", Text(dest), " source ",
          Text(sourceRect), " colour ", Hex(colour));
    display_.DrvTransparentBlt(target.ref, source.ref, clip.get(), TranslationFor(translationSlot, source), &dest,
                               &sourceRect, colour);
    ++callsRun_;
}

// Reads the fields that Paint, Stroke and Fill share. Of the options only bit 2 is used, and the
// origin follows in the input only when it is set.
BrushedCall Decoder::ReadBrushedCall() {
    BrushedCall call;
    call.target = Target();
    call.clipSlot = Slot(clipSlots);
    call.brushSlot = Slot(brushSlots);
    call.hasOrigin = (in_.U8() & 4) != 0;
    if (call.hasOrigin) call.origin = Point();
    call.mix = in_.U16();
    return call;
}

void Decoder::Paint() {
    BrushedCall call = ReadBrushedCall();
    // The empty extent is ignored: with paint set, a trivial clip takes the surface's bounds
    // before the extent is looked at.
    auto clip = ClipFor(call.clipSlot, call.target, RECTL{}, true);
    Trace("DrvPaint target ", Text(call.target), " clip ", call.clipSlot, " brush ", call.brushSlot, " mix ",
          Hex(call.mix));
    display_.DrvPaint(call.target.ref, clip.get(), BrushFor(call.brushSlot), call.Origin(), call.mix);
    ++callsRun_;
}

void Decoder::Stroke() {
    BrushedCall call = ReadBrushedCall();
    const FLONG lineFlags = in_.U32();
    const int styleCount = in_.U8() % 17;
    std::vector<LONG> style(static_cast<size_t>(styleCount));
    for (LONG& s : style) s = in_.U8();
    const LONG styleState = static_cast<LONG>(in_.U32());
    // Left unset because ReadPath assigns it on every path, also when there are no points.
    RECTL extent;
    auto path = ReadPath(extent);
    LineAttributes attributes(lineFlags, style);
    // Set on the record directly, since the constructor takes only the flags and the style
    // entries. All 32 bits of the input are kept.
    attributes.Record()->elStyleState.l = styleState;
    auto clip = ClipFor(call.clipSlot, call.target, extent, false);
    Trace("DrvStrokePath target ", Text(call.target), " clip ", call.clipSlot, " extent ", Text(extent),
          " flags ", Hex(lineFlags), " styles ", styleCount, " mix ", Hex(call.mix));
    display_.DrvStrokePath(call.target.ref, path.get(), clip.get(), nullptr, BrushFor(call.brushSlot),
                           call.Origin(), &attributes, call.mix);
    ++callsRun_;
}

void Decoder::Fill() {
    BrushedCall call = ReadBrushedCall();
    const FLONG fillOptions = in_.U32();
    RECTL extent;
    auto path = ReadPath(extent);
    // Uses the extent that ReadPath has just filled in, so these two steps cannot change places.
    auto clip = ClipFor(call.clipSlot, call.target, extent, false);
    Trace("DrvFillPath target ", Text(call.target), " clip ", call.clipSlot, " extent ", Text(extent), " mix ",
          Hex(call.mix));
    display_.DrvFillPath(call.target.ref, path.get(), clip.get(), BrushFor(call.brushSlot),
                         call.Origin(), call.mix, fillOptions);
    ++callsRun_;
}

void Decoder::PointerShape() {
    const Picked mask = PickSurface(in_.U8());
    const LONG hotX = Coord(), hotY = Coord();
    const LONG x = Coord(), y = Coord();
    // Tested after the fields are read, so a run without pointer calls continues at the same byte.
    if (!options_.pointerCalls) return;
    Trace("DrvSetPointerShape mask ", Text(mask), " hot ", hotX, ",", hotY, " at ", x, ",", y);
    display_.DrvSetPointerShape(display_.Screen(), mask.ref, nullptr, nullptr, hotX, hotY, x, y, nullptr, 0);
    ++callsRun_;
}

void Decoder::MovePointer() {
    const LONG x = Coord(), y = Coord();
    if (!options_.pointerCalls) return;
    Trace("DrvMovePointer ", x, ",", y);
    display_.DrvMovePointer(display_.Screen(), x, y, nullptr);
    ++callsRun_;
}

void Decoder::SetPalette() {
    const int slot = in_.U8() % paletteSlots;
    // Both values go to the driver without being reduced, so a range may reach beyond the
    // palette's entries.
    const ULONG first = in_.U32();
    const ULONG count = in_.U32();
    if (!palettes_[slot]) return;
    display_.DrvSetPalette(palettes_[slot].get(), 0, first, count);
    ++callsRun_;
}

void Decoder::Escape() {
    const uint8_t choice = in_.U8();
    // The U32 code is read only when the first byte is above 2; for 1 and 2 no further bytes
    // belong to the code.
    ULONG code = choice == 0 ? QUERYESCSUPPORT : choice == 1 ? 6201 : choice == 2 ? 6202 : in_.U32();
    const ULONG queried = choice == 0 ? in_.U32() : 0;
    const ULONG inSize = in_.U8();
    const bool withInput = in_.U8() & 1;
    const ULONG outSize = in_.U8();
    const bool withOutput = in_.U8() & 1;
    // Buffers of exactly the announced sizes, so a read or write past them
    // is caught.
    std::unique_ptr<uint8_t[]> input(withInput ? new uint8_t[inSize] : nullptr);
    // A size of 0 with the present bit set gives a non-null pointer to an empty buffer, which
    // differs from the null pointer of a clear bit.
    std::unique_ptr<uint8_t[]> output(withOutput ? new uint8_t[outSize] : nullptr);
    if (input) {
        // Repeats the queried code in little-endian order: 6201 is 0x1839, so the bytes are 39 18
        // 00 00 and then 39 again. For other choices queried is 0 and the buffer is all zeros.
        for (ULONG i = 0; i < inSize; ++i) input[i] = static_cast<uint8_t>(queried >> (8 * (i % 4)));
    }
    display_.DrvEscape(display_.Screen(), code, inSize, input.get(), outSize, output.get());
    ++callsRun_;
}

void Decoder::Colour() {
    const uint8_t which = in_.U8();
    const USHORT type = in_.U16();
    const ULONG count = in_.U8() % 9;
    // The entries are read into a vector first so that the value after them is decoded the same
    // way whether or not the driver gets an array.
    std::vector<ULONG> values(count);
    for (ULONG& v : values) v = in_.U32();
    const ULONG value = in_.U32();
    // Entries of exactly the announced count (none at all for 0 when bit 1
    // asks for it).
    std::unique_ptr<ULONG[]> entries((count == 0 && (which & 2)) ? nullptr : new ULONG[count]);
    if (entries) std::copy(values.begin(), values.end(), entries.get());
    if (which & 1)
        display_.DrvUnrealizeColor(type, count, entries.get(), value);
    else
        display_.DrvRealizeColor(type, count, entries.get(), value);
    ++callsRun_;
}

void Decoder::Control() {
    const ULONG command = in_.U32();
    const bool withValue = in_.U8() & 1;
    const BOOL off = in_.U8() & 1;
    ULONG value = 0;
    // The command is passed as read. The value is a local that starts at 0, and whatever the
    // driver writes there is discarded.
    display_.DrvContrastControl(command, withValue ? &value : nullptr);
    display_.DrvPowerHandler(off);
    ++callsRun_;
}

void Decoder::CopyBits() {
    const Picked target = Target();
    const Picked source = PickSurface(in_.U8());
    RECTL dest = Rect();
    POINTL point{0, 0};
    // Goes without clip and translation and starts at source point (0, 0). An empty source slot is
    // passed on as an empty reference, with no fallback to the screen.
    display_.DrvCopyBits(target.ref, source.ref, nullptr, nullptr, &dest, &point);
    ++callsRun_;
}

void Decoder::Run(RunResult& result) {
    // Stops after maxCalls calls or when the input is used up, whichever comes first. An input
    // that ends inside a call still completes that call with zeros.
    for (int call = 0; call < maxCalls && !in_.AtEnd(); ++call) {
        // Any byte is a valid opcode: 23 gives 23 % 22 = 1, which is Op::Pixels.
        switch (static_cast<Op>(in_.U8() % opCount)) {
            case Op::Bitmap: MakeBitmap(); break;
            case Op::Pixels: SetPixels(); break;
            case Op::DeviceBitmap: MakeDeviceBitmap(); break;
            case Op::DeleteBitmap: deviceBitmaps_[in_.U8() % deviceBitmapSlots].reset(); break;
            case Op::SolidBrush: MakeSolidBrush(); break;
            case Op::PatternBrush: MakePatternBrush(); break;
            case Op::Clip: MakeClip(); break;
            case Op::Translation: MakeTranslation(); break;
            case Op::Palette: MakePalette(); break;
            case Op::BitBlt: BitBlt(); break;
            case Op::AnyBlt: AnyBlt(); break;
            case Op::TransparentBlt: TransparentBlt(); break;
            case Op::Paint: Paint(); break;
            case Op::Stroke: Stroke(); break;
            case Op::Fill: Fill(); break;
            case Op::PointerShape: PointerShape(); break;
            case Op::MovePointer: MovePointer(); break;
            case Op::SetPalette: SetPalette(); break;
            case Op::Escape: Escape(); break;
            case Op::Colour: Colour(); break;
            case Op::Control: Control(); break;
            case Op::CopyBits: CopyBits(); break;
        }
    }
    // An x of -1 asks the driver to remove the pointer. Without this step its image could still be
    // in video memory when Snapshot copies the screen, and the comparison with the other run would
    // report it.
    if (options_.pointerCalls) display_.DrvMovePointer(display_.Screen(), -1, -1, nullptr);
    result.callsRun = callsRun_;
}

void Decoder::Snapshot(RunResult& result) const {
    // The panel's 16-bit pixels straight from the video memory, and the
    // host bitmaps' pixel memory a byte per value (compared, not shown).
    const uint8_t* video = display_.FrameBuffer();
    result.screen.resize(size_t{panelWidth} * panelHeight);
    // Joins two bytes into one pixel, low byte first: 0x34 followed by 0x12 is 0x1234.
    for (size_t i = 0; i < result.screen.size(); ++i) result.screen[i] = video[2 * i] | (video[2 * i + 1] << 8);
    // An empty slot still adds an empty vector, so an index means the same slot in both runs: 0 to
    // 7 are host bitmaps and 8 to 11 device bitmaps.
    for (const auto& b : bitmaps_)
        result.bitmaps.push_back(b ? std::vector<uint32_t>(b->Bytes(), b->Bytes() + b->ByteCount())
                                   : std::vector<uint32_t>{});
    for (const auto& b : deviceBitmaps_)
        result.bitmaps.push_back(b ? ValuesOf(b->Pixels()) : std::vector<uint32_t>{});
}

// Looks at the objects still in their slots, so it has to run before Release empties the brushes.
void Decoder::CheckGuards(std::vector<std::string>& problems) const {
    for (int i = 0; i < bitmapSlots; ++i) {
        if (!bitmaps_[i]) continue;
        if (!bitmaps_[i]->GuardsIntact())
            problems.push_back("bitmap slot " + std::to_string(i) + ": a guard band changed");
        if (!bitmaps_[i]->PaddingIntact())
            problems.push_back("bitmap slot " + std::to_string(i) + ": row padding changed");
    }
    for (int i = 0; i < brushSlots; ++i) {
        if (brushes_[i].brush && !brushes_[i].brush->RealizationGuardsIntact())
            problems.push_back("brush slot " + std::to_string(i) + ": a guard band of the realization changed");
    }
}

// Frees what may hold driver resources while the device is still enabled. The brushes must go
// here, because the members would otherwise be destroyed in reverse order and translations_ would
// go before the brushes made from them.
void Decoder::Release() {
    for (auto& b : deviceBitmaps_) b.reset();
    for (auto& b : brushes_) b = BrushSlot{};
}

}  // namespace

// Starts the driver once, at first use, and shares it between all runs. The object is not deleted,
// so no shutdown happens at process exit.
Display& SharedDisplay() {
    static Display* display = [] {
        auto* d = new Display();
        // The steps run in this order and stop at the first that fails. No input could be run
        // after that, so the process ends.
        if (!d->SetUpPlatform() || !d->Load() || !d->DisplayInit(d->Options().registryKey.c_str()) ||
            !d->EnableDriver()) {
            std::fprintf(stderr, "kdx fuzz: cannot start the driver: %s\n", d->Error().c_str());
            std::abort();
        }
        return d;
    }();
    return *display;
}

// Runs one input on a newly enabled device and collects the problems found. Counters are noted
// before enabling and compared after disabling, so anything that the device or the decoder leaves
// behind shows up as a difference.
RunResult RunCallSequence(const uint8_t* data, size_t size, const RunOptions& options) {
    Display& display = SharedDisplay();
    RunResult result;

    // A fresh subsystem for the device (the driver's table stays known).
    const PFN_DrvRealizeBrush realize = Subsystem().realizeBrush;
    ResetSubsystem();
    // The driver is enabled only once, in SharedDisplay, so this entry is carried over the reset
    // by hand.
    Subsystem().realizeBrush = realize;
    ResetCallLog();
    kdxplatform::ClearFailures();
    const size_t misuses = kdxplatform::MisuseCount();

    // Built once: zeros for the panel and guard bytes after it, at the same offsets that the check
    // below compares.
    static const std::vector<uint8_t> videoPattern = [] {
        std::vector<uint8_t> bytes(videoBytes, 0);
        for (size_t i = panelBytes; i < videoBytes; ++i) bytes[i] = GuardByte(i);
        return bytes;
    }();
    uint8_t* video = display.FrameBuffer();
    // Gives every run the same starting picture; otherwise pixels of the previous run would appear
    // in the comparison.
    std::memcpy(video, videoPattern.data(), videoBytes);
    const size_t liveBefore = kdxplatform::LiveAllocations();
    const size_t reservationsBefore = kdxplatform::ReservationCount();

    // The steps depend on each other and stop at the first failure. The function then goes on to
    // the disabling and the checks, so a device that was only partly enabled is also taken down.
    if (!display.QueryModes() || !display.EnablePDEV() || !display.EnableSurface()) {
        result.problems.push_back("enabling the device failed: " + display.Error());
    } else {
        InputReader in(data, size);
        // The block ends the decoder's life, and with it the remaining host objects, before the
        // surface is disabled and the counts are taken.
        Decoder decoder(display, in, options);
        decoder.Run(result);
        decoder.Snapshot(result);
        decoder.CheckGuards(result.problems);
        decoder.Release();
    }
    // The surface goes before the device it belongs to. Each is tested by itself because enabling
    // may have stopped between the two.
    if (display.ScreenHandle()) display.DisableSurface();
    if (display.Device()) display.DisablePDEV();

    if (std::memcmp(video + panelBytes, videoPattern.data() + panelBytes, videoBytes - panelBytes) != 0) {
        // The search needs no bound, since memcmp has just shown that a byte from here on differs.
        size_t i = panelBytes;
        while (video[i] == videoPattern[i]) ++i;
        result.problems.push_back("video memory past the panel changed at offset " + std::to_string(i));
    }
    if (kdxplatform::LiveAllocations() != liveBefore)
        result.problems.push_back("live allocations after disabling: " +
                                  std::to_string(kdxplatform::LiveAllocations()) + ", before enabling: " +
                                  std::to_string(liveBefore));
    if (kdxplatform::ReservationCount() != reservationsBefore)
        result.problems.push_back("address reservations after disabling: " +
                                  std::to_string(kdxplatform::ReservationCount()) + ", before enabling: " +
                                  std::to_string(reservationsBefore));
    // Compared with 0 and not with an earlier count, because the subsystem was reset at the start
    // of this run.
    if (LiveDeviceSurfaceCount() != 0)
        result.problems.push_back(std::to_string(LiveDeviceSurfaceCount()) +
                                  " announced surfaces were not deleted after disabling");
    if (kdxplatform::MisuseCount() != misuses)
        result.problems.push_back("platform misuse: " + kdxplatform::MisuseLog());
    if (UnknownRecordCount() != 0)
        result.problems.push_back(std::to_string(UnknownRecordCount()) +
                                  " callback calls with records the subsystem does not know");
    return result;
}

namespace {

// The first difference of two pixel grids, or empty when equal.
std::string FirstDifference(const std::vector<uint32_t>& with, const std::vector<uint32_t>& without, int32_t width,
                            const std::string& what) {
    if (with.size() != without.size()) return what + ": sizes differ";
    size_t count = 0, first = 0;
    for (size_t i = 0; i < with.size(); ++i) {
        // The count rises only for differing values, and the test against its old value keeps the
        // index of the first one.
        if (with[i] != without[i] && count++ == 0) first = i;
    }
    if (count == 0) return {};
    std::ostringstream out;
    out << "pointer invariant: " << what << " differs in " << count << " values, first ";
    // A width turns the index into a position: with width 100, index 250 is (50, 2). A width of 0
    // means the grid's shape is not known, so the plain index is given.
    if (width > 0)
        out << "at (" << first % static_cast<size_t>(width) << ", " << first / static_cast<size_t>(width) << ")";
    else
        out << "at byte " << first;
    out << ": " << Hex(with[first]) << " with pointer calls, " << Hex(without[first]) << " without";
    return out.str();
}

}  // namespace

// Pointer calls must leave no trace in the screen or the bitmaps, so the two runs have to end with
// equal pixels. The result holds the problems of both runs and each difference between them, and
// is empty when all rules held.
std::vector<std::string> CheckCallSequence(const uint8_t* data, size_t size) {
    RunOptions options;
    const RunResult with = RunCallSequence(data, size, options);
    options.pointerCalls = false;
    const RunResult without = RunCallSequence(data, size, options);

    std::vector<std::string> problems = with.problems;
    for (const std::string& p : without.problems) problems.push_back("without pointer calls: " + p);
    std::string d = FirstDifference(with.screen, without.screen, panelWidth, "the screen");
    if (!d.empty()) problems.push_back(d);
    // Both lists have 12 entries when the device was enabled. A run that failed there has none,
    // and the loop then compares nothing; the failure itself is already among the problems.
    for (size_t i = 0; i < with.bitmaps.size() && i < without.bitmaps.size(); ++i) {
        d = FirstDifference(with.bitmaps[i], without.bitmaps[i], 0, "bitmap " + std::to_string(i));
        if (!d.empty()) problems.push_back(d);
    }
    return problems;
}

}  // namespace kdxfuzz
