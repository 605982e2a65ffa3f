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

// The record found last, and its entry: a drawing asks for the same few
// records again and again (a path for every record of points it reads), and
// the map's lookup hashes and divides each time. Entries of an unordered map
// stay where they are as others come and go; registering or unregistering
// any record forgets the one kept.
const void* lastRecord = nullptr;
const Entry* lastEntry = nullptr;

}  // namespace

void RegisterRecord(const void* record, RecordKind kind, void* owner) {
    lastRecord = nullptr;
    Records()[record] = Entry{kind, owner};
}

void UnregisterRecord(const void* record) {
    lastRecord = nullptr;
    Records().erase(record);
}

void* FindRecordOwner(const void* record, RecordKind kind) {
    if (!record) return nullptr;
    if (record != lastRecord) {
        auto found = Records().find(record);
        if (found == Records().end()) return nullptr;
        lastRecord = record;
        lastEntry = &found->second;
    }
    return lastEntry->kind == kind ? lastEntry->owner : nullptr;
}

}  // namespace kdxhost
