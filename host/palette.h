// A palette: the PALOBJ the driver reads with PALOBJ_cGetColors (entries of
// 4 bytes, PALETTEENTRY order red, green, blue, flags in one 32-bit word),
// and the palettes the driver creates with EngCreatePalette, which record
// their mode and, for bit-field palettes, the three masks.
#pragma once

#include <cstdint>
#include <vector>

#include "platform.h"

namespace kdxhost {

class Palette {
public:
    explicit Palette(std::vector<ULONG> entries, ULONG mode = PAL_MODE_INDEXED, FLONG red = 0, FLONG green = 0,
                     FLONG blue = 0);
    ~Palette();
    Palette(const Palette&) = delete;
    Palette& operator=(const Palette&) = delete;

    PALOBJ* Record() { return &palette_; }

    ULONG Mode() const { return mode_; }
    const std::vector<ULONG>& Entries() const { return entries_; }
    FLONG RedMask() const { return red_; }
    FLONG GreenMask() const { return green_; }
    FLONG BlueMask() const { return blue_; }

    // What PALOBJ_cGetColors does: copies the entries from `start` on, at
    // most `count`, and returns how many it copied (0 when start is past the
    // end or the buffer is null).
    ULONG CopyEntries(ULONG start, ULONG count, ULONG* buffer) const;

private:
    PALOBJ palette_;
    std::vector<ULONG> entries_;
    ULONG mode_;
    FLONG red_, green_, blue_;
};

// Packs a PALETTEENTRY (red, green, blue, flags) into its 32-bit word.
constexpr ULONG PaletteEntry(BYTE red, BYTE green, BYTE blue, BYTE flags = 0) {
    return ULONG{red} | (ULONG{green} << 8) | (ULONG{blue} << 16) | (ULONG{flags} << 24);
}

}  // namespace kdxhost
