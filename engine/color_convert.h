// Conversion of single pixel values between RGB colours, BGR colours and
// bit-field pixels, and the table that picks the convert function for a pair
// of palette types.
//
// An RGB colour holds red in bits 0 to 7, green in 8 to 15 and blue in 16 to
// 23; BGR has red and blue exchanged. A bit-field channel is moved by
// shifting its mask's top bit to bit 31 and from there down to where it goes,
// so each channel keeps its most significant bits; nothing is rounded or
// replicated. A channel wider than 8 bits gives its top 8 bits to an RGB or
// BGR byte, and takes a byte into its top 8 bits with the bits below them 0,
// as a wider channel of another bit-field layout takes a narrower one: no
// channel reaches into a neighbour's bits. Every shift is a logical 32-bit
// shift that gives 0 at 32 or more.
#pragma once

#include <cstdint>

#include "engine/blt_params.h"
#include "engine/channel_layout.h"
#include "platform.h"

// The state of the bit-field convert functions.
struct BitfieldConverter {
    ChannelLayout source;
    ChannelLayout destination;
};

// The convert functions handed to a blit, all (state, value) -> value.
ULONG MatchBackground(void* state, ULONG value);       // state: ULONG background colour; 1 when equal, else 0
ULONG NearestIndex(void* state, ULONG value);          // state: NearestColourMap
ULONG BitfieldsToBitfields(void* state, ULONG value);  // state: BitfieldConverter
ULONG BitfieldsToRgb(void* state, ULONG value);        // state: BitfieldConverter (source side)
ULONG BitfieldsToBgr(void* state, ULONG value);        // state: BitfieldConverter (source side)
ULONG RgbToBitfields(void* state, ULONG value);        // state: BitfieldConverter (destination side)
ULONG BgrToBitfields(void* state, ULONG value);        // state: BitfieldConverter (destination side)
ULONG SwapRedBlue(void* state, ULONG value);           // state ignored

// The same conversions on one layout.
ULONG LayoutToRgb(const ChannelLayout& source, ULONG value);
ULONG LayoutToBgr(const ChannelLayout& source, ULONG value);
ULONG RgbToLayout(const ChannelLayout& destination, ULONG rgb);
ULONG BgrToLayout(const ChannelLayout& destination, ULONG bgr);
ULONG LayoutToLayout(const ChannelLayout& source, const ChannelLayout& destination, ULONG value);

// Bytes 0 and 2 exchanged, bytes 1 and 3 kept.
constexpr ULONG SwapRedAndBlue(ULONG value) {
    return (value & 0xFF00FF00u) | ((value & 0xFFu) << 16) | ((value >> 16) & 0xFFu);
}

// Sum of the squared differences of bytes 0, 1 and 2.
constexpr uint32_t ColourDistance(ULONG a, ULONG b) {
    uint32_t sum = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int32_t d = static_cast<int32_t>((a >> shift) & 0xFF) - static_cast<int32_t>((b >> shift) & 0xFF);
        sum += static_cast<uint32_t>(d * d);
    }
    return sum;
}

// True for the four palette types.
constexpr bool IsPaletteType(USHORT type) {
    return type == PAL_INDEXED || type == PAL_BITFIELDS || type == PAL_RGB || type == PAL_BGR;
}

// Slot of a palette type, indexed by type / 2: PAL_INDEXED 0, PAL_BITFIELDS 1,
// PAL_RGB 2, PAL_BGR 3. Index 3 (type 6) is not a palette type.
inline constexpr uint8_t paletteSlotByHalfType[5] = {0, 1, 2, 2, 3};

// Convert function for a non-indexed source, indexed by
// 4 x slot(source) + slot(destination) - 4. An indexed destination takes the
// nearest palette entry; equal RGB or BGR types need no conversion.
inline constexpr ConvertFunction converterByType[12] = {
    // source PAL_BITFIELDS
    NearestIndex, BitfieldsToBitfields, BitfieldsToRgb, BitfieldsToBgr,
    // source PAL_RGB
    NearestIndex, RgbToBitfields, nullptr, SwapRedBlue,
    // source PAL_BGR
    NearestIndex, BgrToBitfields, SwapRedBlue, nullptr,
};

// The entry of converterByType for a pair of types; null when the source is
// indexed or either type is not a palette type.
constexpr ConvertFunction ConverterForTypes(USHORT sourceType, USHORT destinationType) {
    if (!IsPaletteType(sourceType) || !IsPaletteType(destinationType) || sourceType == PAL_INDEXED) return nullptr;
    return converterByType[4 * paletteSlotByHalfType[sourceType / 2] + paletteSlotByHalfType[destinationType / 2] - 4];
}
