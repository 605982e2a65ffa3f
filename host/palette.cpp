/*
 * Keeps the embedded PALOBJ registered for the palette's lifetime and copies out clamped ranges of
 * its entries.
 */
#include "host/palette.h"

#include <algorithm>

#include "host/object_registry.h"

namespace kdxhost {

Palette::Palette(std::vector<ULONG> entries, ULONG mode, FLONG red, FLONG green, FLONG blue)
    : palette_{}, entries_(std::move(entries)), mode_(mode), red_(red), green_(green), blue_(blue) {
    RegisterRecord(&palette_, RecordKind::Palette, this);
}

Palette::~Palette() { UnregisterRecord(&palette_); }

ULONG Palette::CopyEntries(ULONG start, ULONG count, ULONG* buffer) const {
    if (!buffer || start >= entries_.size()) return 0;
    // The check above keeps this subtraction from wrapping; with 5 entries, start 3 and count 10
    // copy 2.
    const size_t n = std::min<size_t>(count, entries_.size() - start);
    std::copy_n(entries_.begin() + start, n, buffer);
    return static_cast<ULONG>(n);
}

}  // namespace kdxhost
