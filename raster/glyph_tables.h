// Constant tables of the antialiased glyph blits. Coverage k runs from 0 (not
// covered) to 15 (fully covered).
#pragma once

#include <array>
#include <cstdint>

namespace glyph_tables_detail {

// Natural logarithm for x > 0: x = m * 2^e with m in [1, 2), and
// ln(m) = 2 * atanh((m - 1) / (m + 1)), whose series converges fast for
// (m - 1) / (m + 1) <= 1/3.
constexpr double Atanh2(double z) {
    double sum = 0, term = z;
    for (int k = 0; k < 60; ++k, term *= z * z) sum += term / (2 * k + 1);
    return 2 * sum;
}

constexpr double Ln(double x) {
    int exponent = 0;
    while (x >= 2) x /= 2, ++exponent;
    while (x < 1) x *= 2, --exponent;
    return exponent * Atanh2(1.0 / 3.0) + Atanh2((x - 1) / (x + 1));
}

// e^y: the Taylor series of e^(y / 16), squared four times.
constexpr double Exp(double y) {
    const double z = y / 16;
    double sum = 1, term = 1;
    for (int k = 1; k < 30; ++k) term *= z / k, sum += term;
    for (int i = 0; i < 4; ++i) sum *= sum;
    return sum;
}

// Entry i is the integer nearest to 255 * (i / 255)^(1 / 1.4).
constexpr std::array<uint8_t, 256> MakeCoverageGammaTable() {
    std::array<uint8_t, 256> table{};
    for (int i = 1; i < 256; ++i) {
        const double value = 255 * Exp(Ln(i / 255.0) / 1.4);
        table[i] = static_cast<uint8_t>(static_cast<int>(value + 0.5));
    }
    return table;
}

}  // namespace glyph_tables_detail

// The blend weight of a coverage, through a gamma curve of 1.4. The table
// blend reads entry 17k for coverage k.
inline constexpr std::array<uint8_t, 256> CoverageGammaTable = glyph_tables_detail::MakeCoverageGammaTable();

static_assert(CoverageGammaTable[0] == 0 && CoverageGammaTable[17] == 37 && CoverageGammaTable[34] == 60 &&
                  CoverageGammaTable[51] == 81 && CoverageGammaTable[68] == 99 && CoverageGammaTable[85] == 116 &&
                  CoverageGammaTable[102] == 133 && CoverageGammaTable[119] == 148 &&
                  CoverageGammaTable[136] == 163 && CoverageGammaTable[153] == 177 &&
                  CoverageGammaTable[170] == 191 && CoverageGammaTable[187] == 204 &&
                  CoverageGammaTable[204] == 217 && CoverageGammaTable[221] == 230 &&
                  CoverageGammaTable[238] == 243 && CoverageGammaTable[255] == 255,
              "the weights the table blend reads");

// Palette indices of the default palette (0 black, 7 light grey, 248 grey,
// 255 white) that stand for black and for white text over the opposite
// background at each coverage; entry 0 is never read.
inline constexpr uint8_t BlackTextRamp[16] = {255, 255, 255, 255, 7, 7, 7, 7, 7, 248, 248, 248, 248, 248, 0, 0};
inline constexpr uint8_t WhiteTextRamp[16] = {0, 0, 248, 248, 248, 7, 7, 7, 7, 7, 7, 255, 255, 255, 255, 255};

// Per-channel blend weights in 16.16 fixed point (0x10000 = 1.0): towards a
// lighter text channel, and towards a darker one. Entries 0 and 15 are never
// read (uncovered and fully covered pixels are handled before the blend).
inline constexpr uint32_t LighteningWeights[16] = {
    0x00000, 0x068DE, 0x07CCD, 0x08D34, 0x09B65, 0x0A80B, 0x0B389, 0x0BE20,
    0x0C7FC, 0x0D13C, 0x0D9F8, 0x0E243, 0x0EA2C, 0x0F1BD, 0x0F901, 0x10000,
};
inline constexpr uint32_t DarkeningWeights[16] = {
    0x00000, 0x00E42, 0x015D3, 0x01DBC, 0x02607, 0x02EC3, 0x03803, 0x041DF,
    0x04C76, 0x057F4, 0x0649A, 0x072CB, 0x08332, 0x09721, 0x0B21D, 0x10000,
};
