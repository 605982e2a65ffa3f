// The per-channel blend of antialiased glyphs: each colour channel of a
// pixel is moved towards the text colour's channel by a weight that depends
// on the coverage and on whether the channel gets lighter or darker.
#pragma once

#include <cstdint>

// One record for the whole process. Masks and shifts are set by the first
// per-channel glyph blit and never recomputed; the targets are rewritten at
// the start of every per-channel glyph blit.
struct GammaBlendState {
    uint32_t redMask;
    uint32_t greenMask;
    uint32_t blueMask;
    // A channel on the 8-bit scale is ((pixel AND mask) << left) >> right;
    // one of the two shifts is always 0.
    uint32_t redLeftShift;
    uint32_t redRightShift;
    uint32_t greenLeftShift;
    uint32_t greenRightShift;
    uint32_t blueLeftShift;
    uint32_t blueRightShift;
    // The text colour's channels on the 8-bit scale.
    uint32_t redTarget;
    uint32_t greenTarget;
    uint32_t blueTarget;
    uint8_t initialised;  // 0 until InitGammaState has run; never cleared
};

extern GammaBlendState gammaBlendState;

// Takes the masks from the registered colour-mask provider, or, when there is
// none, from the depth (16: 5-6-5; 24 and 32: 8-8-8), and derives the shifts.
void InitGammaState(int32_t depth);

// Splits the text colour into the three targets.
void SetGammaTarget(uint32_t textColor);

// The pixel blended towards the targets at coverage 1 to 14; bits outside the
// three masks come out 0.
uint32_t BlendPixelGamma(uint32_t pixel, uint32_t coverage);
