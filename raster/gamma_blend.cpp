/*
 * Blends a text colour into pixels channel by channel, with table weights picked by a 4-bit
 * coverage and by whether the channel gets lighter or darker. The calls share gammaBlendState:
 * PrepareGammaState sets masks and shifts for a depth, SetGammaTarget scales the text colour with
 * them, then BlendPixelGamma blends whole pixels or BlendChannelGamma tabulates one channel. A
 * depth change does not recompute the targets, so SetGammaTarget has to follow it.
 */
#include "raster/gamma_blend.h"

#include "engine/bit_ops.h"
#include "raster/color_mask_provider.h"
#include "raster/glyph_tables.h"

GammaBlendState gammaBlendState = {};

namespace {

// The depth of the screen's pixels, which the colour-mask provider describes.
constexpr int32_t screenDepth = 16;

// Shifts that bring a channel of n significant bits (its highest set bit
// plus one) to 8 bits: right by n - 8 when n >= 8, else left by 8 - n.
void ScaleShifts(uint32_t mask, uint32_t& left, uint32_t& right) {
    // The length counts from bit 0 and so includes the channel's position: 0xF800 gives 16 and a
    // right shift of 8, 0x001F gives 5 and a left shift of 3. At most one of the two shifts is
    // nonzero.
    const uint32_t significant = BitLength(mask);
    left = significant >= 8 ? 0 : 8 - significant;
    right = significant >= 8 ? significant - 8 : 0;
}

uint32_t ChannelValue(uint32_t pixel, uint32_t mask, uint32_t left, uint32_t right) {
    return ShiftRight(ShiftLeft(pixel & mask, left), right);
}

uint32_t BlendChannel(uint32_t pixel, uint32_t coverage, uint32_t mask, uint32_t left, uint32_t right,
                      uint32_t target) {
    const uint32_t v = ChannelValue(pixel, mask, left, right);
    const int32_t d = static_cast<int32_t>(target) - static_cast<int32_t>(v);
    const uint32_t w = d >= 0 ? LighteningWeights[coverage & 15] : DarkeningWeights[coverage & 15];
    // w * d + v * 65536 in 32-bit arithmetic: the weight is below 1.0 and the
    // target is not negative, so a darkening step never takes the sum below 0.
    const uint32_t sum = w * static_cast<uint32_t>(d) + (v << 16);
    // A negative d wraps modulo 2^32 and the addition wraps back: v = 248, target 0 and weight
    // 0x8000 give 124, which a 0x001F field stores as 124 >> 3 = 15.
    const uint32_t n = sum >> 16;
    return ShiftRight(ShiftLeft(n, right), left) & mask;
}

}  // namespace

void InitGammaState(int32_t depth) {
    GammaBlendState& state = gammaBlendState;
    state.initialised = 1;
    state.depth = depth;
    // The provider tells the screen's masks; other depths have their own.
    const ColorMaskProvider provider = RegisteredColorMaskProvider();
    // The answer is kept in screenMasks, so returning to this depth later does not ask the
    // provider again.
    if (depth == screenDepth && !state.screenMasksRead && provider) {
        ULONG red = 0, green = 0, blue = 0;
        provider(&red, &green, &blue);
        state.screenMasks[0] = red;
        state.screenMasks[1] = green;
        state.screenMasks[2] = blue;
        state.screenMasksRead = 1;
    }
    if (depth == screenDepth && state.screenMasksRead) {
        state.redMask = state.screenMasks[0];
        state.greenMask = state.screenMasks[1];
        state.blueMask = state.screenMasks[2];
    } else if (depth == screenDepth) {
        // With no masks from a provider, the screen is taken as 5-6-5.
        state.redMask = 0xF800;
        state.greenMask = 0x07E0;
        state.blueMask = 0x001F;
    } else {
        state.redMask = 0xFF0000;
        state.greenMask = 0x00FF00;
        state.blueMask = 0x0000FF;
    }
    ScaleShifts(state.redMask, state.redLeftShift, state.redRightShift);
    ScaleShifts(state.greenMask, state.greenLeftShift, state.greenRightShift);
    ScaleShifts(state.blueMask, state.blueLeftShift, state.blueRightShift);
}

// While the depth stays the same nothing is redone, so a provider registered after a 16-bit setup
// is not asked here until the depth has changed and come back.
void PrepareGammaState(int32_t depth) {
    if (!gammaBlendState.initialised || gammaBlendState.depth != depth) InitGammaState(depth);
}

// textColor must be in the destination's pixel layout, as the same masks split it: 0xFFFF in 5-6-5
// gives targets 0xF8, 0xFC and 0xF8.
void SetGammaTarget(uint32_t textColor) {
    GammaBlendState& state = gammaBlendState;
    // ((T AND mask) >> right) << left: the same field scaled to 8 bits.
    state.redTarget = ShiftLeft(ShiftRight(textColor & state.redMask, state.redRightShift), state.redLeftShift);
    state.greenTarget =
        ShiftLeft(ShiftRight(textColor & state.greenMask, state.greenRightShift), state.greenLeftShift);
    state.blueTarget = ShiftLeft(ShiftRight(textColor & state.blueMask, state.blueRightShift), state.blueLeftShift);
}

// Entry f is the blended channel for field value f, already at its place in the pixel. Entries
// keep 16 bits, so the mask must lie within them; a channel outside 0 to 2 leaves results
// untouched.
void BlendChannelGamma(int channel, uint32_t coverage, uint32_t fieldShift, uint32_t count, uint16_t* results) {
    const GammaBlendState& state = gammaBlendState;
    const uint32_t masks[3] = {state.redMask, state.greenMask, state.blueMask};
    const uint32_t lefts[3] = {state.redLeftShift, state.greenLeftShift, state.blueLeftShift};
    const uint32_t rights[3] = {state.redRightShift, state.greenRightShift, state.blueRightShift};
    const uint32_t targets[3] = {state.redTarget, state.greenTarget, state.blueTarget};
    if (channel < 0 || channel > 2) return;
    const uint32_t mask = masks[channel], left = lefts[channel], right = rights[channel];
    const uint32_t target = targets[channel];
    for (uint32_t f = 0; f < count; ++f)
        results[f] = static_cast<uint16_t>(BlendChannel(ShiftLeft(f, fieldShift), coverage, mask, left, right, target));
}

// Bits outside the three masks come back as 0.
uint32_t BlendPixelGamma(uint32_t pixel, uint32_t coverage) {
    const GammaBlendState& state = gammaBlendState;
    return BlendChannel(pixel, coverage, state.redMask, state.redLeftShift, state.redRightShift, state.redTarget) |
           BlendChannel(pixel, coverage, state.greenMask, state.greenLeftShift, state.greenRightShift,
                        state.greenTarget) |
           BlendChannel(pixel, coverage, state.blueMask, state.blueLeftShift, state.blueRightShift,
                        state.blueTarget);
}
