// A brush as the graphics subsystem hands it to the driver: a BRUSHOBJ with
// a solid colour, or a pattern (a surface, with an optional translation of
// its colours) that is realized lazily. The realization is the driver's
// business: when it asks for it (BRUSHOBJ_pvGetRbrush) the brush calls the
// driver's DrvRealizeBrush(brush, target, pattern, null, translation, 0),
// which obtains memory from the brush (BRUSHOBJ_pvAllocRbrush) and fills it;
// on success that memory becomes pvRbrush, on failure it is freed.
//
// The realization memory belongs to the brush: it is freed when the brush is
// destroyed, unrealized or realized again. It carries guard bands like a
// Bitmap's, and starts filled with 0xCD so that reliance on cleared memory
// shows.
//
// The target is the surface the brush is realized for; the Display sets it
// to the destination of each drawing call it makes. As in the graphics
// subsystem, a brush is realized once per target format: each format keeps
// its own realization, and setting a target makes pvRbrush the realization
// for that target's format (null until the driver has made one), so a brush
// realized for one depth is never handed to a drawing call at another.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform.h"

namespace kdxhost {

class Bitmap;
class Translation;

class Brush {
public:
    explicit Brush(ULONG solidColor);
    explicit Brush(Bitmap& pattern, Translation* translation = nullptr);
    Brush(SURFOBJ* pattern, Translation* translation);
    ~Brush();
    Brush(const Brush&) = delete;
    Brush& operator=(const Brush&) = delete;

    BRUSHOBJ* Record() { return &brush_; }

    void SetTarget(SURFOBJ* target);
    SURFOBJ* Target() const { return target_; }
    SURFOBJ* Pattern() const { return pattern_; }

    // For the current target's format.
    bool IsRealized() const { return brush_.pvRbrush != nullptr; }
    // The memory last handed to the driver for the current target's format,
    // and its size (0 if none).
    void* Realization() const;
    size_t RealizationSize() const;
    // The guard bands of every realization are intact.
    bool RealizationGuardsIntact() const;
    // Formats the brush holds a realization for.
    size_t RealizationCount() const { return realizations_.size(); }
    // Calls of DrvRealizeBrush made for this brush.
    int RealizeCalls() const { return realizeCalls_; }
    // Frees every realization; the next request realizes the brush again.
    void Unrealize();

    // What the two brush callbacks do.
    void* Allocate(ULONG bytes);
    void* GetRealization();
    // What the subsystem does when DrvRealizeBrush fails: the memory it
    // handed out for the current target's format is freed, so no later call
    // is given a realization that was never finished.
    void DropFailedRealization();

private:
    static constexpr size_t guardBytes = 64;

    // The memory realized for one target format.
    struct Realized {
        ULONG format;                       // the target's iBitmapFormat (0 without a target)
        std::unique_ptr<uint8_t[]> memory;  // guard band, size bytes, guard band
        size_t size;
        void* Pixels() const { return memory.get() + guardBytes; }
    };

    // The surface realizations are made for: the target, or the subsystem's
    // default one.
    SURFOBJ* RealizationTarget() const;
    ULONG TargetFormat() const;
    Realized* ForTargetFormat();
    const Realized* ForTargetFormat() const;
    // Frees the realization for the target's format; pvRbrush becomes null.
    void FreeForTargetFormat();

    BRUSHOBJ brush_;
    SURFOBJ* pattern_ = nullptr;
    Translation* translation_ = nullptr;
    SURFOBJ* target_ = nullptr;
    std::vector<Realized> realizations_;  // at most one per format
    int realizeCalls_ = 0;
};

}  // namespace kdxhost
