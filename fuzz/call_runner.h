// Runs one call sequence (see call_format.h) through the host against a
// freshly enabled device, then tears the device down and checks what must
// hold after any sequence:
//   - the guard bands and row padding of every host bitmap, and the guard
//     bands of every realized brush, are intact;
//   - the video memory past the panel is untouched;
//   - after the device is disabled, the driver's heap blocks and address
//     reservations are back to what they were before it was enabled, and
//     every surface it announced is deleted;
//   - no core service reported a misuse and no callback was given a record
//     the subsystem does not know.
// CheckCallSequence runs the sequence twice, the second time without any
// pointer call, and adds the pointer invariant: once the pointer is hidden
// at the end, the screen and every bitmap are identical in both runs.
//
// The decoder keeps what the graphics subsystem guarantees a driver: a
// target surface for every drawing call; drawing limited to the target
// surface by the clip region it passes (a single-rectangle clip of the
// surface when the operation's extent leaves it); source and mask areas
// that lie inside their surfaces (calls with other areas are refused, as
// the subsystem refuses them); a source and a mask where the raster
// operation reads them; colour tables, and indexed source palettes, only
// for sources of up to 8 bits per pixel; a palette record for palette
// calls; buffers of the sizes it announces.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/host.h"

namespace kdxfuzz {

struct RunOptions {
    bool pointerCalls = true;  // false: pointer calls are skipped
};

struct RunResult {
    std::vector<std::string> problems;
    int callsRun = 0;  // drawing and control calls made to the driver
    // After the last call, with the pointer hidden: the panel, and the
    // pixels of every host and device bitmap in slot order.
    std::vector<uint32_t> screen;
    std::vector<std::vector<uint32_t>> bitmaps;
};

// The display every run uses: the platform set up, the driver loaded and
// its entry points known, the device not enabled. Created on first use and
// kept, never destroyed, for the life of the process: unloading the driver
// between inputs would unmap code the coverage instrumentation still
// counts, and at exit the subsystem's own objects may already be gone.
kdxhost::Display& SharedDisplay();

// One run on the shared display.
RunResult RunCallSequence(const uint8_t* data, size_t size, const RunOptions& options);

// Both runs and every check; empty when all hold. Each problem is one line.
std::vector<std::string> CheckCallSequence(const uint8_t* data, size_t size);

}  // namespace kdxfuzz
