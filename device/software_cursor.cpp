// The panel's software cursor and the blit gates that keep it intact.
//
// The panel has no cursor hardware, so the cursor is drawn into the frame
// buffer: the screen bytes under it are kept in saveUnder, each of the first
// (up to three) bytes of a covered pixel is ANDed with the pixel's andMask
// byte and XORed with its xorMask byte, and the saved bytes go back when the
// cursor moves or must make way for a drawing operation. Only the pixels the
// image changes are saved, drawn and put back: a cell of AND 0xFF and XOR
// 0x00 leaves its pixel as it is (cursor_pass.cpp walks the frame buffer).
//
// States: disabled (no shape), hidden (shape set, not on the screen), shown
// (image in the frame buffer, saveUnder valid) and removed (taken off for one
// drawing operation; DrawCursor and EraseCursor do nothing until the gate
// that removed it puts it back).
#include <cstdint>
#include <cstring>
#include <new>

#include "ddi/normalised_rect.h"
#include "device/cursor_pass.h"
#include "device/kaveltadisp.h"
#include "engine/blt_params.h"
#include "raster/blit_selection.h"
#include "raster/generic_blit.h"

namespace {

// Cursor images larger than this many bytes in any buffer are refused: every
// byte must be addressable with a 32-bit offset, as on the device.
constexpr uint64_t maxCursorBufferBytes = INT32_MAX;

}  // namespace

bool KAVELTADISP::MeetsCursor(const RECTL& r) const {
    return cursorRect.top < r.bottom && r.top < cursorRect.bottom && cursorRect.left < r.right &&
           r.left < cursorRect.right;
}

CursorScreen KAVELTADISP::CursorScreenOf() const {
    return CursorScreen{primarySurface->Bits(), primarySurface->Stride(), screenWidth, screenHeight,
                        frameBitsPerPixel};
}

CursorBuffers KAVELTADISP::CursorBuffersOf() const {
    return CursorBuffers{andMask, xorMask, saveUnder, cursorWidth, cursorHeight};
}

bool KAVELTADISP::CanDrawCursor() const {
    return cursorRemoved == 0 && cursorDisabled == 0 && cursorShown == 0 && saveUnder && andMask && xorMask;
}

// The masks tell which saved pixels go back; the three buffers are allocated
// and released together, so a save-under never exists without them.
bool KAVELTADISP::CanEraseCursor() const {
    return cursorRemoved == 0 && cursorDisabled == 0 && cursorShown == 1 && saveUnder && andMask && xorMask;
}

void KAVELTADISP::DrawCursor() {
    if (!CanDrawCursor()) return;
    CursorPass(CursorScreenOf(), CursorBuffersOf(), nullptr, &cursorRect);
    cursorShown = 1;
}

void KAVELTADISP::EraseCursor() {
    if (!CanEraseCursor()) return;
    CursorPass(CursorScreenOf(), CursorBuffersOf(), &cursorRect, nullptr);
    cursorShown = 0;
}

void KAVELTADISP::ReleaseCursorBuffers() {
    delete[] saveUnder;
    delete[] xorMask;
    delete[] andMask;
    saveUnder = nullptr;
    xorMask = nullptr;
    andMask = nullptr;
}

HRESULT KAVELTADISP::SetCursorShape(EngineSurface* mask, EngineSurface* /*colour*/, int32_t hotX, int32_t hotY,
                                    int32_t width, int32_t height) {
    EraseCursor();
    ReleaseCursorBuffers();
    if (!mask) {
        cursorDisabled = 1;
        return S_OK;
    }

    // Sizes of the three buffers, refused when negative or too large to
    // address; any failure leaves the cursor disabled with no buffers, so
    // nothing can draw from a missing mask.
    const uint64_t bytesPerPixel = static_cast<uint64_t>(frameBitsPerPixel / 8);
    const uint64_t cells = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
    const bool representable = width >= 0 && height >= 0 && cells <= maxCursorBufferBytes &&
                               cells * bytesPerPixel <= maxCursorBufferBytes;
    if (representable) {
        saveUnder = new (std::nothrow) uint8_t[static_cast<size_t>(cells * bytesPerPixel)];
        xorMask = new (std::nothrow) uint8_t[static_cast<size_t>(cells)];
        andMask = new (std::nothrow) uint8_t[static_cast<size_t>(cells)];
    }
    if (!representable || !saveUnder || !xorMask || !andMask) {
        ReleaseCursorBuffers();
        cursorDisabled = 1;
        return E_OUTOFMEMORY;
    }
    cursorDisabled = 0;

    cursorWidth = width;
    cursorHeight = height;
    hotSpotX = hotX;
    hotSpotY = hotY;

    // Columns past the last whole mask byte of a row have no bits of their
    // own: they stay transparent (AND 0xFF, XOR 0x00).
    std::memset(andMask, 0xFF, static_cast<size_t>(cells));
    std::memset(xorMask, 0x00, static_cast<size_t>(cells));

    // The mask is one bit per pixel, the AND plane in rows 0 to height - 1
    // and the XOR plane below it; the first pixel of a row is the most
    // significant bit of its first byte.
    const uint8_t* const bits = mask->Bits();
    const intptr_t stride = mask->Stride();
    const int32_t wholeBytes = width / 8;
    for (int32_t i = 0; i < height; ++i) {
        const uint8_t* const andRow = bits + static_cast<intptr_t>(i) * stride;
        const uint8_t* const xorRow = bits + (static_cast<intptr_t>(i) + height) * stride;
        uint8_t* const andCells = andMask + static_cast<size_t>(i) * static_cast<size_t>(width);
        uint8_t* const xorCells = xorMask + static_cast<size_t>(i) * static_cast<size_t>(width);
        for (int32_t k = 0; k < wholeBytes; ++k) {
            const uint8_t p = andRow[k];
            const uint8_t q = xorRow[k];
            for (int32_t n = 0; n < 8; ++n) {
                const uint8_t bit = static_cast<uint8_t>(0x80 >> n);
                andCells[8 * k + n] = (p & bit) ? 0xFF : 0x00;
                xorCells[8 * k + n] = (q & bit) ? 0xFF : 0x00;
            }
        }
    }
    // Not drawn here: the next MoveCursor places and draws the new shape.
    return S_OK;
}

HRESULT KAVELTADISP::MoveCursor(int32_t x, int32_t y) {
    if (x == -1 && y == -1) {
        EraseCursor();
        return S_OK;
    }
    // The rectangle is kept in 32 bits as on the device; positions so far out
    // that it wraps give a rectangle with no pixels on the screen.
    const auto wrap = [](int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); };
    RECTL moved;
    moved.left = wrap(static_cast<int64_t>(x) - hotSpotX);
    moved.top = wrap(static_cast<int64_t>(y) - hotSpotY);
    moved.right = wrap(static_cast<int64_t>(moved.left) + cursorWidth);
    moved.bottom = wrap(static_cast<int64_t>(moved.top) + cursorHeight);

    // A shown cursor that can be drawn again moves in one pass: erasing it
    // and drawing it anew would write the pixels under both places twice.
    if (CanEraseCursor()) {
        const RECTL leaving = cursorRect;
        cursorRect = moved;
        CursorPass(CursorScreenOf(), CursorBuffersOf(), &leaving, &cursorRect);
        return S_OK;
    }
    EraseCursor();
    cursorRect = moved;
    DrawCursor();
    return S_OK;
}

// The screen area an operation's rectangle covers. A mirrored stretch gives
// an inverted rectangle; it covers the same pixels as its normalised form, and
// testing it as given would leave the cursor on the screen under a stretch
// that draws over it (its stale save-under would later be put back over the
// drawing). A missing rectangle stands for the cursor's own, so it always
// meets.
RECTL KAVELTADISP::OperationArea(const RECTL* rect) const {
    return rect ? Normalised(*rect) : cursorRect;
}

HRESULT KAVELTADISP::BeginBlit(BltParams* params) {
    params->blitFunction = DefaultBlit;
    // The whole operation's rectangles, before any clipping, decide: one
    // erase here and one redraw in EndBlit serve every clip rectangle. A
    // missing rectangle stands for the cursor's own, so it always meets.
    if (cursorShown == 1 && cursorDisabled == 0) {
        if (params->dest == primarySurface) {
            if (MeetsCursor(OperationArea(params->destRect))) {
                EraseCursor();
                cursorRemoved = 1;
            }
        }
        if (params->source == primarySurface) {
            if (MeetsCursor(OperationArea(params->sourceRect))) {
                EraseCursor();
                cursorRemoved = 1;
            }
        }
    }
    SelectBlit8(*params);
    SelectBlit16(*params);
    return S_OK;
}

HRESULT KAVELTADISP::EndBlit(BltParams* /*params*/) {
    if (cursorRemoved == 1) {
        cursorRemoved = 0;
        DrawCursor();
    }
    return S_OK;
}
