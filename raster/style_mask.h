// The 32-pixel style pattern of a stroke, built from the line attributes.
#pragma once

#include <cstdint>

#include "platform.h"

// Bit k set: pixel k of the pattern uses the background raster operation
// (high byte of the mix), clear: the foreground one. The pattern is 0 (solid)
// unless attributes are given and the two bytes of the mix differ.
uint32_t BuildStyleMask(const LINEATTRS* attributes, MIX mix);
