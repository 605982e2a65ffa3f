// Selection steps that replace a record's blit function by a specialised loop
// when one fits. Each returns 0; when nothing fits the record is unchanged.
#pragma once

#include "engine/blt_params.h"

int32_t SelectBlit8(BltParams& params);
int32_t SelectBlit16(BltParams& params);
int32_t SelectGlyphBlitByDepth(BltParams& params);
