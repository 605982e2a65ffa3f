// The byte layout of a call sequence: what the fuzz target decodes and what
// the seed writer encodes. An input is a list of calls; each call is one
// opcode byte (taken modulo the number of opcodes) followed by its fields.
// Fields are little-endian; reading past the end of the input gives zeros,
// so every byte string is a valid sequence.
//
// Field kinds:
//   U8, U16, U32     unsigned integers
//   Coord            a signed 16-bit integer; the value -32768 escapes to a
//                    full signed 32-bit integer that follows
//   Fix              a 28.4 coordinate with the same escape
//   Surface          one byte: 0 the screen, 1-8 host bitmap slots 0-7,
//                    9-12 device bitmap slots 0-3, anything else none
//   Slot             one byte, taken modulo the number of slots of its kind;
//                    255 means none
//
// The calls (fields in order):
//   Bitmap           slot, format U8 (taken modulo 10), width U16, height
//                    U16 (both taken modulo 513), bottom-up U8 (bit 0),
//                    fill seed U32
//   Pixels           bitmap slot, x U16, y U16, count U8, count bytes stored
//                    from pixel (x, y) on, one pixel value per byte
//   DeviceBitmap     slot, width Coord, height Coord, format U8
//   DeleteBitmap     device bitmap slot
//   SolidBrush       slot, colour U32
//   PatternBrush     slot, bitmap slot, translation slot
//   Clip             slot, kind U8 (0 trivial, 1 one rectangle, 2 a list),
//                    for a list a count U8 (taken modulo 81), then the
//                    rectangles (4 Coord each: left, top, right, bottom)
//   Translation      slot, kind U8 (0 trivial, 1 table, 2 to mono, 3 general);
//                    table: count U16 (modulo 257), seed U32; to mono: U32;
//                    general: source type U8, destination type U8, source
//                    count U16, destination count U16 (both modulo 257),
//                    seed U32 (the palette types are 1, 2, 4 and 8; the
//                    bytes are indices into that list, 4 and above meaning
//                    the byte itself as a type)
//   Palette          slot, count U16 (modulo 300), seed U32
//   BitBlt           target, source, mask Surface; clip, translation Slot;
//                    destination rectangle (4 Coord); options U8 (bit 0 a
//                    source point, bit 1 a mask point, bit 2 a brush origin),
//                    the points present (2 Coord each, in that order), brush
//                    Slot, rop4 U16
//   AnyBlt           target, source, mask Surface; clip, translation Slot;
//                    destination and source rectangles; options U8 as
//                    BitBlt without bit 0; mask point, brush origin; brush
//                    Slot, rop4 U16, flags U32
//   TransparentBlt   target, source Surface; clip, translation Slot;
//                    destination and source rectangles; colour U32
//   Paint            target Surface; clip, brush Slot; options U8 (bit 2 a
//                    brush origin); origin; mix U16
//   Stroke           target Surface; clip, brush Slot; options U8; origin;
//                    mix U16; line flags U32; style count U8 (modulo 17),
//                    style entries (U8 each); style state U32; path
//   Fill             target Surface; clip, brush Slot; options U8; origin;
//                    mix U16; fill options U32; path
//   PointerShape     mask Surface; hot-spot x, y Coord; x, y Coord
//   MovePointer      x, y Coord
//   SetPalette       palette Slot; first U32; count U32
//   Escape           code U8 (0 query support, 1 and 2 the two private
//                    codes, otherwise a U32 code follows); for query support
//                    the queried code U32; input size U8, input present U8
//                    (bit 0), output size U8, output present U8 (bit 0)
//   Colour           realize U8 (bit 0: unrealize instead), palette type U16,
//                    entry count U8 (modulo 9), entries (U32 each), value U32
//   Control          contrast command U32, value present U8, power off U8
//   CopyBits         target, source Surface; destination rectangle
//
// A path: record count U8 (modulo 9); each record: flags U8, point count U8
// (modulo 65), then the points (2 Fix each).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kdxfuzz {

enum class Op : uint8_t {
    Bitmap,
    Pixels,
    DeviceBitmap,
    DeleteBitmap,
    SolidBrush,
    PatternBrush,
    Clip,
    Translation,
    Palette,
    BitBlt,
    AnyBlt,
    TransparentBlt,
    Paint,
    Stroke,
    Fill,
    PointerShape,
    MovePointer,
    SetPalette,
    Escape,
    Colour,
    Control,
    CopyBits,
};
constexpr int opCount = 22;

constexpr int bitmapSlots = 8;
constexpr int deviceBitmapSlots = 4;
constexpr int brushSlots = 4;
constexpr int clipSlots = 4;
constexpr int translationSlots = 4;
constexpr int paletteSlots = 2;
constexpr uint8_t noSlot = 255;

// Surface selector values.
constexpr uint8_t screenSurface = 0;
constexpr uint8_t firstBitmapSurface = 1;
constexpr uint8_t firstDeviceBitmapSurface = firstBitmapSurface + bitmapSlots;
constexpr uint8_t noSurface = 255;

constexpr int16_t coordEscape = INT16_MIN;
constexpr int maxCalls = 64;

// Reads the fields of a call sequence; past the end every field is 0.
class InputReader {
public:
    InputReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool AtEnd() const { return at_ >= size_; }

    uint8_t U8() { return at_ < size_ ? data_[at_++] : 0; }
    uint16_t U16() { return static_cast<uint16_t>(U8() | (U8() << 8)); }
    uint32_t U32() { return uint32_t{U16()} | (uint32_t{U16()} << 16); }
    int32_t Coord() {
        const int16_t value = static_cast<int16_t>(U16());
        return value == coordEscape ? static_cast<int32_t>(U32()) : value;
    }
    int32_t Fix() { return Coord(); }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

// Writes the fields of a call sequence (the seed corpus and regression
// inputs are made with it).
class InputWriter {
public:
    InputWriter& Call(Op op) { return U8(static_cast<uint8_t>(op)); }
    InputWriter& U8(uint32_t value) {
        bytes_.push_back(static_cast<uint8_t>(value));
        return *this;
    }
    InputWriter& U16(uint32_t value) { return U8(value).U8(value >> 8); }
    InputWriter& U32(uint32_t value) { return U16(value).U16(value >> 16); }
    InputWriter& Coord(int32_t value) {
        if (value > INT16_MIN && value <= INT16_MAX) return U16(static_cast<uint16_t>(value));
        return U16(static_cast<uint16_t>(coordEscape)).U32(static_cast<uint32_t>(value));
    }
    InputWriter& Fix(int32_t value) { return Coord(value); }
    InputWriter& Rect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
        return Coord(left).Coord(top).Coord(right).Coord(bottom);
    }
    const std::vector<uint8_t>& Bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

}  // namespace kdxfuzz
