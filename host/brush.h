// A brush as the graphics subsystem hands it to the driver: a BRUSHOBJ with
// a solid colour, or a pattern (a surface, with an optional translation of
// its colours) that is realized lazily. The realization is the driver's
// business: when it asks for it (BRUSHOBJ_pvGetRbrush) the brush calls the
// driver's DrvRealizeBrush(brush, target, pattern, null, translation, 0),
// which obtains memory from the brush (BRUSHOBJ_pvAllocRbrush) and fills it;
// on success that memory becomes pvRbrush.
//
// The realization memory belongs to the brush: it is freed when the brush is
// destroyed, unrealized or realized again. It carries guard bands like a
// Bitmap's, and starts filled with 0xCD so that reliance on cleared memory
// shows.
//
// The target is the surface the brush is realized for; the Display sets it
// to the destination of each drawing call it makes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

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

    void SetTarget(SURFOBJ* target) { target_ = target; }
    SURFOBJ* Target() const { return target_; }
    SURFOBJ* Pattern() const { return pattern_; }

    bool IsRealized() const { return brush_.pvRbrush != nullptr; }
    // The memory last handed to the driver, and its size (0 if none).
    void* Realization() const { return memory_ ? memory_.get() + guardBytes : nullptr; }
    size_t RealizationSize() const { return size_; }
    bool RealizationGuardsIntact() const;
    // Calls of DrvRealizeBrush made for this brush.
    int RealizeCalls() const { return realizeCalls_; }
    // Frees the realization; the next request realizes the brush again.
    void Unrealize();

    // What the two brush callbacks do.
    void* Allocate(ULONG bytes);
    void* GetRealization();

private:
    static constexpr size_t guardBytes = 64;

    BRUSHOBJ brush_;
    SURFOBJ* pattern_ = nullptr;
    Translation* translation_ = nullptr;
    SURFOBJ* target_ = nullptr;
    std::unique_ptr<uint8_t[]> memory_;  // guard band, size_ bytes, guard band
    size_t size_ = 0;
    int realizeCalls_ = 0;
};

}  // namespace kdxhost
