#include "raster/blit_selection.h"
#include "raster/generic_blit.h"

// Installs the generic blit, lets the selection steps replace it with a
// faster loop, and draws with whatever was chosen. The record's own function
// is put back unless it was this one: then the choice stays, so that an
// operation whose record is passed on uncopied selects only once.
HRESULT DefaultBlit(DisplayEngine* engine, BltParams* params) {
    const BlitFunction remembered = params->blitFunction;
    params->blitFunction = GenericBlit;

    SelectGlyphBlitByDepth(*params);
    if (params->blitFunction == GenericBlit) {
        SelectBlit8(*params);
        SelectBlit16(*params);
    }

    const HRESULT status = params->blitFunction(engine, params);

    if (remembered != DefaultBlit) params->blitFunction = remembered;
    return status;
}
