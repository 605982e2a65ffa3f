#include "raster/blit_selection.h"

// No specialised loops yet: every record is drawn by the generic blit.
int32_t SelectBlit8(BltParams&) { return 0; }
int32_t SelectBlit16(BltParams&) { return 0; }
int32_t SelectGlyphBlitByDepth(BltParams&) { return 0; }
