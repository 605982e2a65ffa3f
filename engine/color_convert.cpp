#include "engine/color_convert.h"

#include "engine/bit_ops.h"

// Channel i of a bit-field value, moved so that its top bit is bit 31.
static inline uint32_t ChannelAtTop(const ChannelLayout& layout, int i, ULONG value) {
    return ShiftLeft(value & layout.masks[i], layout.shifts[i]);
}

// A channel whose top bit is bit 31, moved into channel i of a layout.
static inline uint32_t ChannelFromTop(const ChannelLayout& layout, int i, uint32_t top) {
    return layout.masks[i] & ShiftRight(top, layout.shifts[i]);
}

// The top 8 bits of channel i, as the top byte of the word. A channel wider
// than 8 bits loses its low bits here instead of spilling into the byte of
// the next channel.
static inline uint32_t ChannelTopByte(const ChannelLayout& layout, int i, ULONG value) {
    return ChannelAtTop(layout, i, value) & 0xFF000000u;
}

ULONG LayoutToRgb(const ChannelLayout& s, ULONG v) {
    return (ChannelTopByte(s, 0, v) >> 24) | (ChannelTopByte(s, 1, v) >> 16) | (ChannelTopByte(s, 2, v) >> 8);
}

ULONG LayoutToBgr(const ChannelLayout& s, ULONG v) {
    return (ChannelTopByte(s, 0, v) >> 8) | (ChannelTopByte(s, 1, v) >> 16) | (ChannelTopByte(s, 2, v) >> 24);
}

// Byte k of a colour as the top byte of the word, the bits below it clear:
// a channel wider than 8 bits gets zeros in its low bits, as a narrower
// channel's conversion to 8 bits does, instead of the next byte's bits.
static inline uint32_t ByteAtTop(ULONG v, int k) { return (v << (24 - 8 * k)) & 0xFF000000u; }

ULONG RgbToLayout(const ChannelLayout& d, ULONG v) {
    return ChannelFromTop(d, 0, ByteAtTop(v, 0)) | ChannelFromTop(d, 1, ByteAtTop(v, 1)) |
           ChannelFromTop(d, 2, ByteAtTop(v, 2));
}

ULONG BgrToLayout(const ChannelLayout& d, ULONG v) {
    return ChannelFromTop(d, 2, ByteAtTop(v, 0)) | ChannelFromTop(d, 1, ByteAtTop(v, 1)) |
           ChannelFromTop(d, 0, ByteAtTop(v, 2));
}

ULONG LayoutToLayout(const ChannelLayout& s, const ChannelLayout& d, ULONG v) {
    ULONG result = 0;
    for (int i = 0; i < 3; ++i) result |= ChannelFromTop(d, i, ChannelAtTop(s, i, v));
    return result;
}

ULONG MatchBackground(void* state, ULONG value) { return value == *static_cast<const ULONG*>(state) ? 1 : 0; }

ULONG BitfieldsToBitfields(void* state, ULONG value) {
    const BitfieldConverter* c = static_cast<const BitfieldConverter*>(state);
    return LayoutToLayout(c->source, c->destination, value);
}

ULONG BitfieldsToRgb(void* state, ULONG value) {
    return LayoutToRgb(static_cast<const BitfieldConverter*>(state)->source, value);
}

ULONG BitfieldsToBgr(void* state, ULONG value) {
    return LayoutToBgr(static_cast<const BitfieldConverter*>(state)->source, value);
}

ULONG RgbToBitfields(void* state, ULONG value) {
    return RgbToLayout(static_cast<const BitfieldConverter*>(state)->destination, value);
}

ULONG BgrToBitfields(void* state, ULONG value) {
    return BgrToLayout(static_cast<const BitfieldConverter*>(state)->destination, value);
}

ULONG SwapRedBlue(void*, ULONG value) { return SwapRedAndBlue(value); }
