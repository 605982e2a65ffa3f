/*
 * Keeps the memory a driver fills for a pattern brush, one block per target format, and asks the
 * driver for it when it is missing. GetRealization calls the driver's realize function, which
 * comes back into Allocate for memory; the finished block is then looked up and published in
 * pvRbrush. SetTarget, Unrealize and FreeForTargetFormat keep that pointer in step with the list
 * of blocks. Which block is current depends on the target's format, or on the subsystem's default
 * target when none is set.
 */
#include "host/brush.h"

#include <cstring>
#include <new>

#include "host/bitmap.h"
#include "host/object_registry.h"
#include "host/subsystem.h"
#include "host/translation.h"

namespace kdxhost {

namespace {
// Requests above this are refused as the subsystem's allocator would refuse
// them; no brush comes near it.
constexpr ULONG maxRealizationBytes = 64u << 20;
}  // namespace

Brush::Brush(ULONG solidColor) : brush_{solidColor, nullptr} {
    RegisterRecord(&brush_, RecordKind::Brush, this);
}

Brush::Brush(Bitmap& pattern, Translation* translation) : Brush(pattern.Surface(), translation) {}

// In a BRUSHOBJ the colour 0xFFFFFFFF says that the brush is not solid. The pattern and the
// translation are borrowed, so both must outlive the brush.
Brush::Brush(SURFOBJ* pattern, Translation* translation)
    : brush_{0xFFFFFFFFu, nullptr}, pattern_(pattern), translation_(translation) {
    RegisterRecord(&brush_, RecordKind::Brush, this);
}

Brush::~Brush() { UnregisterRecord(&brush_); }

SURFOBJ* Brush::RealizationTarget() const { return target_ ? target_ : Subsystem().defaultBrushTarget; }

ULONG Brush::TargetFormat() const {
    const SURFOBJ* target = RealizationTarget();
    return target ? target->iBitmapFormat : 0;
}

// The result points into the vector, so use it before a block is added or erased; the pixel memory
// itself is a separate allocation and does not move.
Brush::Realized* Brush::ForTargetFormat() {
    const ULONG format = TargetFormat();
    for (Realized& r : realizations_)
        if (r.format == format) return &r;
    return nullptr;
}

const Brush::Realized* Brush::ForTargetFormat() const { return const_cast<Brush*>(this)->ForTargetFormat(); }

void Brush::SetTarget(SURFOBJ* target) {
    target_ = target;
    // A solid brush has nothing realized; its pvRbrush stays as it is.
    if (!pattern_) return;
    const Realized* realized = ForTargetFormat();
    brush_.pvRbrush = realized ? realized->Pixels() : nullptr;
}

void* Brush::Realization() const {
    const Realized* realized = ForTargetFormat();
    return realized ? realized->Pixels() : nullptr;
}

size_t Brush::RealizationSize() const {
    const Realized* realized = ForTargetFormat();
    return realized ? realized->size : 0;
}

bool Brush::RealizationGuardsIntact() const {
    for (const Realized& r : realizations_) {
        for (size_t i = 0; i < guardBytes; ++i) {
            if (r.memory[i] != GuardByte(i)) return false;
            // The pattern runs on from the start of the block: with size 100 the rear band is
            // bytes 164 to 227.
            const size_t j = guardBytes + r.size + i;
            if (r.memory[j] != GuardByte(j)) return false;
        }
    }
    return true;
}

void Brush::Unrealize() {
    realizations_.clear();
    brush_.pvRbrush = nullptr;
}

void Brush::FreeForTargetFormat() {
    const ULONG format = TargetFormat();
    for (size_t i = 0; i < realizations_.size(); ++i) {
        if (realizations_[i].format == format) {
            realizations_.erase(realizations_.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    }
    brush_.pvRbrush = nullptr;
}

void* Brush::Allocate(ULONG bytes) {
    // A new realization for the target's format replaces the one it had.
    FreeForTargetFormat();
    const ULONG format = TargetFormat();
    // Checked after the old block is freed, so a refused request still leaves this format without
    // a realization.
    if (bytes > maxRealizationBytes) return nullptr;
    const size_t total = guardBytes * 2 + bytes;
    std::unique_ptr<uint8_t[]> memory(new (std::nothrow) uint8_t[total]);
    if (!memory) return nullptr;
    for (size_t i = 0; i < total; ++i) memory[i] = GuardByte(i);
    std::memset(memory.get() + guardBytes, 0xCD, bytes);
    realizations_.push_back(Realized{format, std::move(memory), bytes});
    return realizations_.back().Pixels();
}

void Brush::DropFailedRealization() { FreeForTargetFormat(); }

void* Brush::GetRealization() {
    if (brush_.pvRbrush) return brush_.pvRbrush;
    // A solid brush has no pattern to realize.
    if (!pattern_) return nullptr;
    const PFN_DrvRealizeBrush realize = Subsystem().realizeBrush;
    if (!realize) return nullptr;
    SURFOBJ* target = RealizationTarget();
    ++realizeCalls_;
    const BOOL ok = realize(&brush_, target, pattern_, nullptr, translation_ ? translation_->Record() : nullptr, 0);
    if (!ok) {
        DropFailedRealization();
        return nullptr;
    }
    // Looked up afresh because the driver may allocate more than once, each block replacing the
    // last; null if it reports success without allocating.
    brush_.pvRbrush = Realization();
    return brush_.pvRbrush;
}

}  // namespace kdxhost
