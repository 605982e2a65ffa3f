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

Brush::Brush(SURFOBJ* pattern, Translation* translation)
    : brush_{0xFFFFFFFFu, nullptr}, pattern_(pattern), translation_(translation) {
    RegisterRecord(&brush_, RecordKind::Brush, this);
}

Brush::~Brush() { UnregisterRecord(&brush_); }

bool Brush::RealizationGuardsIntact() const {
    if (!memory_) return true;
    for (size_t i = 0; i < guardBytes; ++i) {
        if (memory_[i] != GuardByte(i)) return false;
        const size_t j = guardBytes + size_ + i;
        if (memory_[j] != GuardByte(j)) return false;
    }
    return true;
}

void Brush::Unrealize() {
    memory_.reset();
    size_ = 0;
    brush_.pvRbrush = nullptr;
}

void* Brush::Allocate(ULONG bytes) {
    Unrealize();
    if (bytes > maxRealizationBytes) return nullptr;
    const size_t total = guardBytes * 2 + bytes;
    memory_.reset(new (std::nothrow) uint8_t[total]);
    if (!memory_) return nullptr;
    size_ = bytes;
    for (size_t i = 0; i < total; ++i) memory_[i] = GuardByte(i);
    std::memset(memory_.get() + guardBytes, 0xCD, bytes);
    return memory_.get() + guardBytes;
}

void* Brush::GetRealization() {
    if (brush_.pvRbrush) return brush_.pvRbrush;
    // A solid brush has no pattern to realize.
    if (!pattern_) return nullptr;
    const PFN_DrvRealizeBrush realize = Subsystem().realizeBrush;
    if (!realize) return nullptr;
    SURFOBJ* target = target_ ? target_ : Subsystem().defaultBrushTarget;
    ++realizeCalls_;
    const BOOL ok = realize(&brush_, target, pattern_, nullptr, translation_ ? translation_->Record() : nullptr, 0);
    if (!ok || !memory_) return nullptr;
    brush_.pvRbrush = Realization();
    return brush_.pvRbrush;
}

}  // namespace kdxhost
