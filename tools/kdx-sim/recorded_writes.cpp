// Pixels a script writes straight into the screen or a device bitmap (pixel,
// pixels, pixel-rect, pixel-fill, fill=, load ... device) bypass the driver,
// which the real graphics subsystem never does. While recording, they are
// also sent through the driver, as a copy (ROP4 0xCCCC) from a subsystem
// bitmap holding the same pixels, so that the trace can draw them again. The
// copy writes the values already there, so the panel stays as it was.
#include "tools/kdx-sim/session.h"

namespace kdxsim {

Outcome Session::SendDirectWrite(const Command& command, const SurfaceView& view, const RECTL& rect) {
    SURFOBJ* target = view.ref.Record();
    if (options_.recordTrace.empty() || !display_ || !target || !target->dhsurf) return Ok();
    const int32_t width = rect.right - rect.left, height = rect.bottom - rect.top;
    if (width <= 0 || height <= 0) return Ok();
    kdxhost::Bitmap copy(width, height, view.formatCode);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) copy.Set(x, y, view.pixels.Get(rect.left + x, rect.top + y));
    RECTL destination = rect;
    POINTL origin{0, 0};
    const BOOL copied = display_->DrvBitBlt(view.ref, &copy, nullptr, nullptr, nullptr, &destination, &origin, nullptr,
                                            nullptr, nullptr, 0xCCCC);
    return CheckCall(command, kdxhost::Entry::DrvBitBlt, static_cast<uint32_t>(copied), copied != 0,
                     copied ? "1 (TRUE)" : "0 (FALSE)");
}

}  // namespace kdxsim
