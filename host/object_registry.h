// The registry of live host objects, keyed by the address of the platform
// record each one embeds. The engine callbacks receive bare record pointers
// from the driver; they map them back to their host object through this
// registry, so that a stale, foreign or mistyped pointer is detected instead
// of being dereferenced.
#pragma once

namespace kdxhost {

enum class RecordKind { Surface, Clip, Brush, Translation, Palette, Path };

// Registers `owner` as the host object of `record`. An object registers
// itself on construction and unregisters on destruction; host objects are
// neither copied nor moved, so their record addresses stay fixed.
void RegisterRecord(const void* record, RecordKind kind, void* owner);
void UnregisterRecord(const void* record);

// The owner of a live record of the given kind, or null.
void* FindRecordOwner(const void* record, RecordKind kind);

// The typed form: T is the host class registered for the kind.
template <typename T>
T* FindOwner(const void* record, RecordKind kind) {
    return static_cast<T*>(FindRecordOwner(record, kind));
}

}  // namespace kdxhost
