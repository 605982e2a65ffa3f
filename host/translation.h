// A colour translation: the XLATEOBJ the driver receives with a blit or a
// brush, and the source and destination palettes it reads through
// XLATEOBJ_cGetPalette (which 1 = source, 2 = destination).
//
//   Translation::Trivial()              XO_TRIVIAL
//   Translation::Table(values)          XO_TABLE, pulXlate = values
//   Translation::ToMono(background)     XO_TO_MONO, pulXlate[0] = background
//   Translation(srcType, src, dstType, dst)
//                                       a general translation between two
//                                       palette types: PAL_INDEXED with its
//                                       entries, PAL_BITFIELDS with its three
//                                       masks (red, green, blue) as entries,
//                                       PAL_RGB or PAL_BGR without entries
//
// Every translation gets a fresh non-zero iUniq; SetUniq replaces it (the
// driver caches its work by iUniq).
#pragma once

#include <vector>

#include "platform.h"

namespace kdxhost {

class Translation {
public:
    Translation(USHORT sourceType, std::vector<ULONG> sourceEntries, USHORT destinationType,
                std::vector<ULONG> destinationEntries);
    static Translation Trivial();
    static Translation Table(std::vector<ULONG> values);
    static Translation ToMono(ULONG background);
    ~Translation();
    Translation(const Translation&) = delete;
    Translation& operator=(const Translation&) = delete;

    XLATEOBJ* Record() { return &xlate_; }

    void SetUniq(ULONG uniq) { xlate_.iUniq = uniq; }
    // Replaces flXlate (e.g. XO_TABLE on a general translation).
    void SetFlags(FLONG flags) { xlate_.flXlate = flags; }

    const std::vector<ULONG>& SourceEntries() const { return source_; }
    const std::vector<ULONG>& DestinationEntries() const { return destination_; }

    // What XLATEOBJ_cGetPalette does: with count 0 and a null buffer the
    // number of entries of the palette; otherwise copies min(count, entries)
    // and returns the number copied. 0 for an unknown `which`.
    ULONG CopyPalette(ULONG which, ULONG count, ULONG* buffer) const;

private:
    Translation(FLONG flags, std::vector<ULONG> table);

    XLATEOBJ xlate_;
    std::vector<ULONG> source_;
    std::vector<ULONG> destination_;
    std::vector<ULONG> table_;  // pulXlate
};

}  // namespace kdxhost
