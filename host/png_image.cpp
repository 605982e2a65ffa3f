// PNG encoding with stored deflate blocks, and decoding of the same.
//
// A PNG file is an 8-byte signature and a sequence of chunks (length, type,
// data, CRC-32 of type and data): IHDR (size and pixel format), IDAT (the
// zlib stream of the filtered rows) and IEND. The zlib stream is a 2-byte
// header, deflate blocks and the Adler-32 of the uncompressed data. A stored
// deflate block is a 3-bit header (final flag, type 0) padded to a byte,
// LEN and its one's complement NLEN (16-bit little-endian) and LEN bytes.
#include "host/png_image.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdio>
#include <limits>

namespace kdxhost {
namespace {

constexpr uint8_t pngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr size_t maxStoredBlock = 65535;
// Sizes are kept well inside a chunk's 31-bit length.
constexpr uint64_t maxDataBytes = uint64_t{1} << 30;

// CRC-32 (polynomial 0xEDB88320, reflected), as PNG chunks use it.
constexpr std::array<uint32_t, 256> MakeCrcTable() {
    std::array<uint32_t, 256> table{};
    for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}
constexpr std::array<uint32_t, 256> crcTable = MakeCrcTable();

uint32_t Crc32(const uint8_t* data, size_t size, uint32_t crc = 0) {
    crc = ~crc;
    for (size_t i = 0; i < size; ++i) crc = crcTable[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

// Adler-32: two sums modulo 65521; 5552 bytes is the longest run whose sums
// cannot overflow 32 bits before the reduction.
uint32_t Adler32(const uint8_t* data, size_t size) {
    constexpr uint32_t modulus = 65521;
    uint32_t a = 1;
    uint32_t b = 0;
    while (size > 0) {
        size_t run = size < 5552 ? size : 5552;
        size -= run;
        while (run-- > 0) {
            a += *data++;
            b += a;
        }
        a %= modulus;
        b %= modulus;
    }
    return (b << 16) | a;
}

void PutBigEndian32(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

uint32_t GetBigEndian32(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

void PutChunk(std::vector<uint8_t>& out, const char type[4], const std::vector<uint8_t>& data) {
    PutBigEndian32(out, static_cast<uint32_t>(data.size()));
    const size_t typeAt = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    PutBigEndian32(out, Crc32(out.data() + typeAt, 4 + data.size()));
}

// The Paeth predictor of the PNG filters: whichever of left, up and up-left
// is closest to left + up - upLeft.
uint8_t Paeth(int left, int up, int upLeft) {
    const int estimate = left + up - upLeft;
    const int dLeft = estimate > left ? estimate - left : left - estimate;
    const int dUp = estimate > up ? estimate - up : up - estimate;
    const int dUpLeft = estimate > upLeft ? estimate - upLeft : upLeft - estimate;
    if (dLeft <= dUp && dLeft <= dUpLeft) return static_cast<uint8_t>(left);
    return static_cast<uint8_t>(dUp <= dUpLeft ? up : upLeft);
}

// Undoes the filter of one row in place; prior is the previous unfiltered
// row (zeros above the first), bpp the bytes per pixel.
bool Unfilter(uint8_t filter, uint8_t* row, const uint8_t* prior, size_t length, size_t bpp) {
    for (size_t i = 0; i < length; ++i) {
        const int left = i >= bpp ? row[i - bpp] : 0;
        const int up = prior[i];
        const int upLeft = i >= bpp ? prior[i - bpp] : 0;
        int predictor = 0;
        switch (filter) {
            case 0: predictor = 0; break;
            case 1: predictor = left; break;
            case 2: predictor = up; break;
            case 3: predictor = (left + up) / 2; break;
            case 4: predictor = Paeth(left, up, upLeft); break;
            default: return false;
        }
        row[i] = static_cast<uint8_t>(row[i] + predictor);
    }
    return true;
}

// The data of a zlib stream made only of stored blocks; false for anything
// else (compressed blocks, a preset dictionary, a bad checksum).
bool UnwrapStoredZlib(const std::vector<uint8_t>& stream, std::vector<uint8_t>& data) {
    if (stream.size() < 6) return false;
    const uint8_t cmf = stream[0];
    const uint8_t flg = stream[1];
    if ((cmf & 0x0F) != 8 || (cmf >> 4) > 7 || ((cmf << 8) | flg) % 31 != 0 || (flg & 0x20)) return false;
    size_t at = 2;
    for (bool final = false; !final;) {
        // Every block starts on a byte boundary: the stream starts on one and
        // a stored block ends on one.
        if (at + 5 > stream.size()) return false;
        const uint8_t header = stream[at];
        final = (header & 1) != 0;
        if (((header >> 1) & 3) != 0) return false;  // compressed: not read here
        const size_t length = stream[at + 1] | (size_t{stream[at + 2]} << 8);
        const size_t complement = stream[at + 3] | (size_t{stream[at + 4]} << 8);
        if ((length ^ complement) != 0xFFFF) return false;
        at += 5;
        if (at + length > stream.size()) return false;
        data.insert(data.end(), stream.begin() + static_cast<ptrdiff_t>(at),
                    stream.begin() + static_cast<ptrdiff_t>(at + length));
        at += length;
    }
    if (at + 4 > stream.size()) return false;
    return GetBigEndian32(stream.data() + at) == Adler32(data.data(), data.size());
}

}  // namespace

std::vector<uint8_t> EncodePng(const RgbImage& image) {
    if (image.width <= 0 || image.height <= 0) return {};
    const uint64_t rowBytes = 1 + 3 * uint64_t(image.width);
    const uint64_t pixelCount = uint64_t(image.width) * uint64_t(image.height);
    if (image.pixels.size() != pixelCount || rowBytes * uint64_t(image.height) > maxDataBytes) return {};

    // The filtered rows: filter type 0 (none), then red, green, blue.
    std::vector<uint8_t> raw;
    raw.reserve(static_cast<size_t>(rowBytes * uint64_t(image.height)));
    for (int y = 0; y < image.height; ++y) {
        raw.push_back(0);
        for (int x = 0; x < image.width; ++x) {
            const uint32_t pixel = image.At(x, y);
            raw.push_back(static_cast<uint8_t>(pixel >> 16));
            raw.push_back(static_cast<uint8_t>(pixel >> 8));
            raw.push_back(static_cast<uint8_t>(pixel));
        }
    }

    // zlib header: deflate with a 32 KiB window, no dictionary, check bits
    // making 0x7801 a multiple of 31.
    std::vector<uint8_t> stream = {0x78, 0x01};
    size_t at = 0;
    do {
        const size_t length = raw.size() - at < maxStoredBlock ? raw.size() - at : maxStoredBlock;
        const bool final = at + length == raw.size();
        stream.push_back(final ? 1 : 0);
        stream.push_back(static_cast<uint8_t>(length));
        stream.push_back(static_cast<uint8_t>(length >> 8));
        stream.push_back(static_cast<uint8_t>(~length));
        stream.push_back(static_cast<uint8_t>(~length >> 8));
        stream.insert(stream.end(), raw.begin() + static_cast<ptrdiff_t>(at),
                      raw.begin() + static_cast<ptrdiff_t>(at + length));
        at += length;
    } while (at < raw.size());
    PutBigEndian32(stream, Adler32(raw.data(), raw.size()));

    std::vector<uint8_t> header;
    PutBigEndian32(header, static_cast<uint32_t>(image.width));
    PutBigEndian32(header, static_cast<uint32_t>(image.height));
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, filters, no interlace

    std::vector<uint8_t> file(pngSignature, pngSignature + sizeof pngSignature);
    PutChunk(file, "IHDR", header);
    PutChunk(file, "IDAT", stream);
    PutChunk(file, "IEND", {});
    return file;
}

bool DecodePng(const std::vector<uint8_t>& file, RgbImage& image) {
    if (file.size() < sizeof pngSignature || !std::equal(pngSignature, pngSignature + 8, file.begin())) return false;
    uint32_t width = 0;
    uint32_t height = 0;
    size_t channels = 0;
    std::vector<uint8_t> stream;
    bool ended = false;
    for (size_t at = sizeof pngSignature; !ended;) {
        if (file.size() - at < 12) return false;
        const uint32_t length = GetBigEndian32(file.data() + at);
        if (length > file.size() - at - 12) return false;
        const uint8_t* type = file.data() + at + 4;
        const uint8_t* data = type + 4;
        if (GetBigEndian32(data + length) != Crc32(type, 4 + size_t{length})) return false;
        const std::string name(reinterpret_cast<const char*>(type), 4);
        if (name == "IHDR") {
            if (length != 13) return false;
            width = GetBigEndian32(data);
            height = GetBigEndian32(data + 4);
            const uint8_t depth = data[8], colour = data[9];
            if (depth != 8 || (colour != 2 && colour != 6) || data[10] != 0 || data[11] != 0 || data[12] != 0)
                return false;
            channels = colour == 2 ? 3 : 4;
        } else if (name == "IDAT") {
            stream.insert(stream.end(), data, data + length);
        } else if (name == "IEND") {
            ended = true;
        } else if (!(type[0] & 0x20)) {
            return false;  // a critical chunk this reader does not know
        }
        at += 12 + size_t{length};
    }
    if (channels == 0 || width == 0 || height == 0 || width > uint32_t(std::numeric_limits<int>::max()) ||
        height > uint32_t(std::numeric_limits<int>::max()))
        return false;
    const uint64_t rowBytes = uint64_t{width} * channels;
    if ((rowBytes + 1) * height > maxDataBytes) return false;

    std::vector<uint8_t> raw;
    if (!UnwrapStoredZlib(stream, raw) || raw.size() != (rowBytes + 1) * height) return false;

    RgbImage decoded;
    decoded.width = static_cast<int>(width);
    decoded.height = static_cast<int>(height);
    decoded.pixels.resize(size_t{width} * height);
    std::vector<uint8_t> zeros(static_cast<size_t>(rowBytes), 0);
    const uint8_t* prior = zeros.data();
    for (uint32_t y = 0; y < height; ++y) {
        uint8_t* row = raw.data() + y * (rowBytes + 1);
        if (!Unfilter(row[0], row + 1, prior, static_cast<size_t>(rowBytes), channels)) return false;
        for (uint32_t x = 0; x < width; ++x) {
            const uint8_t* p = row + 1 + x * channels;
            decoded.pixels[size_t{y} * width + x] = (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
        }
        prior = row + 1;
    }
    image = std::move(decoded);
    return true;
}

bool WritePng(const std::string& path, const RgbImage& image) {
    const std::vector<uint8_t> file = EncodePng(image);
    if (file.empty()) return false;
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return false;
    const bool written = std::fwrite(file.data(), 1, file.size(), out) == file.size();
    return std::fclose(out) == 0 && written;
}

bool ReadPng(const std::string& path, RgbImage& image) {
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (!in) return false;
    std::vector<uint8_t> file;
    uint8_t buffer[65536];
    size_t count = 0;
    while ((count = std::fread(buffer, 1, sizeof buffer, in)) > 0) file.insert(file.end(), buffer, buffer + count);
    const bool failed = std::ferror(in) != 0;
    std::fclose(in);
    return !failed && DecodePng(file, image);
}

}  // namespace kdxhost
