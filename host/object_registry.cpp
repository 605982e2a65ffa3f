/*
 * Keeps one process-wide map from record address to kind and owner; a lookup compares addresses
 * and kinds and never reads the record itself.
 */
#include "host/object_registry.h"

#include <unordered_map>

namespace kdxhost {
namespace {

struct Entry {
    RecordKind kind;
    void* owner;
};

std::unordered_map<const void*, Entry>& Records() {
    static std::unordered_map<const void*, Entry> records;
    return records;
}

}  // namespace

// Registering an address again replaces its entry, so the latest owner wins.
void RegisterRecord(const void* record, RecordKind kind, void* owner) { Records()[record] = Entry{kind, owner}; }

void UnregisterRecord(const void* record) { Records().erase(record); }

void* FindRecordOwner(const void* record, RecordKind kind) {
    if (!record) return nullptr;
    auto found = Records().find(record);
    if (found == Records().end() || found->second.kind != kind) return nullptr;
    return found->second.owner;
}

}  // namespace kdxhost
