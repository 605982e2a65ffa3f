// Stands a graphics-subsystem surface record (SURFOBJ) in for an
// EngineSurface for the length of one call. Create it on the stack:
//
//     SurfaceWrapper dest(target, nullptr, nullptr);
//     SurfaceWrapper source(sourceRecord, target, &dest);  // may be the same record
//     if (dest.surface) ... dest.surface->bits ...
//
// `surface` is null for a null record, the driver's own surface for a record
// with a dhsurf (the screen or a device bitmap), otherwise the embedded
// surface wrapping the subsystem's bitmap memory. Two wrappers name the same
// pixels exactly when their `surface` pointers are equal. Destroying a
// wrapper never frees pixel memory.
#pragma once

#include "engine/engine_surface.h"
#include "platform.h"

class SurfaceWrapper {
public:
    // other and otherWrapper: a record the caller has already wrapped, and its
    // wrapper; when record is that same record both wrappers share one
    // surface. Either may be null.
    SurfaceWrapper(SURFOBJ* record, SURFOBJ* other, SurfaceWrapper* otherWrapper);

    SurfaceWrapper(const SurfaceWrapper&) = delete;
    SurfaceWrapper& operator=(const SurfaceWrapper&) = delete;

    EngineSurface* surface;

    // Wraps a subsystem bitmap; otherwise an empty wrapping surface (no bits,
    // ownsBits 0). A platform format code outside the table becomes
    // FormatNone.
    EngineSurface embedded;

private:
    // bitmap: the record whose memory the embedded surface wraps (an empty
    // record when there is none).
    SurfaceWrapper(SURFOBJ* record, SURFOBJ* other, SurfaceWrapper* otherWrapper, const SURFOBJ& bitmap);
};
