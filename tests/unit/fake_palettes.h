// A stand-in for the graphics subsystem's XLATEOBJ_cGetPalette: translations
// that carry their own source and destination palettes, installed into the
// saved engine callbacks.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "ddi/module_state.h"
#include "platform.h"

struct FakeTranslation {
    XLATEOBJ xlate{};
    std::vector<ULONG> source;       // colours, or the three masks of a bit-field palette
    std::vector<ULONG> destination;
    // When set, the length the callback reports for a count of 0.
    ULONG reportedLength = 0;
    // When set, what the callback returns for a read (it still writes only what was asked).
    ULONG readResult = 0;
    int calls = 0;  // calls of the callback for this translation

    FakeTranslation(ULONG uniq, USHORT sourceType, USHORT destinationType, std::vector<ULONG> sourcePalette = {},
                    std::vector<ULONG> destinationPalette = {})
        : source(std::move(sourcePalette)), destination(std::move(destinationPalette)) {
        xlate.iUniq = uniq;
        xlate.flXlate = 0;
        xlate.iSrcType = sourceType;
        xlate.iDstType = destinationType;
        Register(this);
    }
    ~FakeTranslation() { Unregister(this); }
    FakeTranslation(const FakeTranslation&) = delete;
    FakeTranslation& operator=(const FakeTranslation&) = delete;

    XLATEOBJ* get() { return &xlate; }

    static std::vector<FakeTranslation*>& All() {
        static std::vector<FakeTranslation*> all;
        return all;
    }
    static void Register(FakeTranslation* t) { All().push_back(t); }
    static void Unregister(FakeTranslation* t) { All().erase(std::find(All().begin(), All().end(), t)); }

    static ULONG GetPalette(XLATEOBJ* xlate, ULONG which, ULONG count, ULONG* entries) {
        for (FakeTranslation* t : All()) {
            if (&t->xlate != xlate) continue;
            ++t->calls;
            const std::vector<ULONG>& palette = which == XO_SRCPALETTE ? t->source : t->destination;
            if (count == 0) return t->reportedLength ? t->reportedLength : static_cast<ULONG>(palette.size());
            const ULONG n = std::min<ULONG>(count, static_cast<ULONG>(palette.size()));
            std::copy(palette.begin(), palette.begin() + n, entries);
            return t->readResult ? t->readResult : n;
        }
        ADD_FAILURE() << "palette asked of an unknown translation";
        return 0;
    }

    static void Install() { engineCallbacks.XLATEOBJ_cGetPalette = GetPalette; }
};

// Total calls of the callback over every live translation.
inline int PaletteCalls() {
    int calls = 0;
    for (FakeTranslation* t : FakeTranslation::All()) calls += t->calls;
    return calls;
}

// RGB colours: red in byte 0, green in byte 1, blue in byte 2.
constexpr ULONG RgbColour(uint32_t red, uint32_t green, uint32_t blue) { return red | (green << 8) | (blue << 16); }

inline const std::vector<ULONG> screenMasks = {0xF800, 0x07E0, 0x001F};
