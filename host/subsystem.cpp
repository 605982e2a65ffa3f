/*
 * Keeps the surfaces and palettes created for the driver in two maps keyed by handle value, beside
 * one context record for the whole process. The functions in detail fill an object, give it a
 * handle from NewHandleValue and move it into its map. The Find functions look that handle up and
 * lend a pointer, which holds until the entry is deleted or ResetSubsystem empties both maps.
 */
#include "host/subsystem.h"

#include <map>
#include <memory>

#include "host/object_registry.h"
#include "host/unique_ids.h"

namespace kdxhost {

namespace {

// A device surface's record, registered like every surface record so the
// driver's pointers to it can be checked.
struct DeviceSurface {
    SURFOBJ surface{};
    DeviceSurface() { RegisterRecord(&surface, RecordKind::Surface, this); }
    ~DeviceSurface() { UnregisterRecord(&surface); }
    // The registry is given the address of surface, so the object must stay where it was built;
    // the map owns it through a unique_ptr and moves only that pointer.
    DeviceSurface(const DeviceSurface&) = delete;
    DeviceSurface& operator=(const DeviceSurface&) = delete;
};

struct SubsystemObjects {
    std::map<uintptr_t, std::unique_ptr<DeviceSurface>> surfaces;
    std::map<uintptr_t, std::unique_ptr<Palette>> palettes;
};

SubsystemObjects& Objects() {
    static SubsystemObjects objects;
    return objects;
}

}  // namespace

SubsystemContext& Subsystem() {
    static SubsystemContext context;
    return context;
}

SURFOBJ* FindDeviceSurface(HSURF handle) {
    auto found = Objects().surfaces.find(reinterpret_cast<uintptr_t>(handle));
    return found == Objects().surfaces.end() ? nullptr : &found->second->surface;
}

size_t LiveDeviceSurfaceCount() { return Objects().surfaces.size(); }

const Palette* FindCreatedPalette(HPALETTE handle) {
    auto found = Objects().palettes.find(reinterpret_cast<uintptr_t>(handle));
    return found == Objects().palettes.end() ? nullptr : found->second.get();
}

size_t CreatedPaletteCount() { return Objects().palettes.size(); }

void ResetSubsystem() {
    Objects().surfaces.clear();
    Objects().palettes.clear();
    Subsystem() = SubsystemContext{};
}

namespace detail {

HSURF CreateDeviceSurface(DHSURF dhsurf, SIZEL size, ULONG format, USHORT type) {
    auto created = std::make_unique<DeviceSurface>();
    const uintptr_t handle = NewHandleValue();
    SURFOBJ& s = created->surface;
    s.dhsurf = dhsurf;
    s.hsurf = reinterpret_cast<HSURF>(handle);
    // Read at creation: a later change of the context's device does not reach surfaces that exist
    // already.
    s.dhpdev = Subsystem().device;
    s.sizlBitmap = size;
    s.iUniq = NewUniq();
    s.iBitmapFormat = format;
    s.iType = type;
    Objects().surfaces.emplace(handle, std::move(created));
    return reinterpret_cast<HSURF>(handle);
}

bool DeleteDeviceSurface(HSURF handle) { return Objects().surfaces.erase(reinterpret_cast<uintptr_t>(handle)) != 0; }

HPALETTE CreatePalette(ULONG mode, ULONG count, const ULONG* colours, FLONG red, FLONG green, FLONG blue) {
    std::vector<ULONG> entries;
    if (colours) entries.assign(colours, colours + count);
    // The three masks replace whatever colours supplied, so a bitfields palette has exactly three
    // entries.
    if (mode == PAL_MODE_BITFIELDS) entries = {red, green, blue};
    const uintptr_t handle = NewHandleValue();
    Objects().palettes.emplace(handle, std::make_unique<Palette>(std::move(entries), mode, red, green, blue));
    return reinterpret_cast<HPALETTE>(handle);
}

}  // namespace detail
}  // namespace kdxhost
