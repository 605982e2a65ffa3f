/*
 * Fills an XLATEOBJ and registers it for as long as the Translation lives. The public constructor
 * stores two palettes, which are read through CopyPalette; the private one, behind Trivial, Table
 * and ToMono, stores a table that pulXlate points at directly.
 */
#include "host/translation.h"

#include <algorithm>

#include "host/object_registry.h"
#include "host/unique_ids.h"

namespace kdxhost {

Translation::Translation(USHORT sourceType, std::vector<ULONG> sourceEntries, USHORT destinationType,
                         std::vector<ULONG> destinationEntries)
    : xlate_{}, source_(std::move(sourceEntries)), destination_(std::move(destinationEntries)) {
    xlate_.iUniq = NewUniq();
    xlate_.flXlate = 0;
    xlate_.iSrcType = sourceType;
    xlate_.iDstType = destinationType;
    // Counts the source entries only; pulXlate stays null here, since this form has no table.
    xlate_.cEntries = static_cast<ULONG>(source_.size());
    RegisterRecord(&xlate_, RecordKind::Translation, this);
}

Translation::Translation(FLONG flags, std::vector<ULONG> table) : xlate_{}, table_(std::move(table)) {
    xlate_.iUniq = NewUniq();
    xlate_.flXlate = flags;
    xlate_.cEntries = static_cast<ULONG>(table_.size());
    // Points into table_, which therefore must not be resized while the record is in use.
    xlate_.pulXlate = table_.empty() ? nullptr : table_.data();
    RegisterRecord(&xlate_, RecordKind::Translation, this);
}

Translation Translation::Trivial() { return Translation(XO_TRIVIAL, {}); }

Translation Translation::Table(std::vector<ULONG> values) { return Translation(XO_TABLE, std::move(values)); }

Translation Translation::ToMono(ULONG background) { return Translation(XO_TO_MONO, {background}); }

Translation::~Translation() { UnregisterRecord(&xlate_); }

ULONG Translation::CopyPalette(ULONG which, ULONG count, ULONG* buffer) const {
    const std::vector<ULONG>* entries = which == XO_SRCPALETTE    ? &source_
                                        : which == XO_DESTPALETTE ? &destination_
                                                                  : nullptr;
    if (!entries) return 0;
    if (count == 0 && !buffer) return static_cast<ULONG>(entries->size());
    if (!buffer) return 0;
    // Count 16 of a 256-entry palette copies the first 16, and count 256 of a 16-entry palette
    // also copies 16.
    const size_t n = std::min<size_t>(count, entries->size());
    std::copy_n(entries->begin(), n, buffer);
    return static_cast<ULONG>(n);
}

}  // namespace kdxhost
