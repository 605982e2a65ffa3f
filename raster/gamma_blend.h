// The per-channel blend of antialiased glyphs: each colour channel of a
// pixel is moved towards the text colour's channel by a weight that depends
// on the coverage and on whether the channel gets lighter or darker.
#pragma once

#include <cstdint>

// One record for the whole process. Masks and shifts follow the depth of the
// destination: they are set by the first per-channel glyph blit and set again
// only when a blit of another depth comes; the targets are rewritten at the
// start of every per-channel glyph blit.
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
    // The destination depth the masks and shifts are for.
    int32_t depth;
    // The screen's masks as the registered provider gave them, asked once.
    uint32_t screenMasks[3];
    uint8_t screenMasksRead;
};

extern GammaBlendState gammaBlendState;

// Takes the masks by the destination's depth and derives the shifts: for the
// screen's depth (16) the registered colour-mask provider's, or 5-6-5 when
// there is none; 8-8-8 for 24 and 32. The provider describes the screen and
// is asked once, at the first 16-bit blend.
void InitGammaState(int32_t depth);

// Runs InitGammaState unless the masks are already those of `depth`.
void PrepareGammaState(int32_t depth);

// Splits the text colour into the three targets.
void SetGammaTarget(uint32_t textColor);

// The pixel blended towards the targets at coverage 1 to 14; bits outside the
// three masks come out 0.
uint32_t BlendPixelGamma(uint32_t pixel, uint32_t coverage);

// One channel of that blend (0 red, 1 green, 2 blue) for many pixels at once:
// results[f] = the channel's bits of BlendPixelGamma(f << fieldShift,
// coverage) for f from 0 to count - 1. (BlendPixelGamma is the OR of its
// three channels, and a channel's bits depend only on the pixel's bits under
// that channel's mask.)
void BlendChannelGamma(int channel, uint32_t coverage, uint32_t fieldShift, uint32_t count, uint16_t* results);
