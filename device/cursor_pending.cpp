// TEMPORARY: stand-ins for the software cursor's operations so that the
// engine links before the cursor code joins it. Delete this file when
// software_cursor.cpp and cursor_aware_line.cpp are present.
#include "device/kaveltadisp.h"
#include "raster/draw_line.h"

HRESULT KAVELTADISP::BeginBlit(BltParams*) { return E_NOTIMPL; }
HRESULT KAVELTADISP::EndBlit(BltParams*) { return E_NOTIMPL; }
HRESULT KAVELTADISP::SetCursorShape(EngineSurface*, EngineSurface*, int32_t, int32_t, int32_t, int32_t) {
    return E_NOTIMPL;
}
HRESULT KAVELTADISP::MoveCursor(int32_t, int32_t) { return E_NOTIMPL; }

void KAVELTADISP::ReleaseCursorBuffers() {
    delete[] saveUnder;
    delete[] xorMask;
    delete[] andMask;
    saveUnder = nullptr;
    xorMask = nullptr;
    andMask = nullptr;
}

HRESULT CursorAwareLine(DisplayEngine*, const LineParams*) { return E_NOTIMPL; }
