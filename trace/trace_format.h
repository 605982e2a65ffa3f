// The trace file's vocabulary, shared by the recording driver that writes it
// and the reader that replays it: the file header, the chunk tags, the kinds
// of recorded argument items, the content hash and the chunk check value.
// docs/trace-format.md describes the layout; this header holds its numbers.
//
// Everything is little-endian. A file is the 16-byte header followed by
// chunks; a chunk is tag (4 bytes), payload length (4), payload, and a check
// value (4): FNV-1a (32-bit) over the tag, length and payload bytes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kdxtrace {

constexpr char fileMagic[8] = {'K', 'D', 'X', 'T', 'R', 'A', 'C', 'E'};
constexpr uint32_t formatVersion = 1;
constexpr size_t headerSize = 16;      // magic, version, reserved (0)
constexpr size_t chunkOverhead = 12;   // tag, length, check value
// No chunk is larger; a reader refuses a length above it.
constexpr uint32_t maxChunkPayload = 256u * 1024 * 1024;

constexpr uint32_t Tag(char a, char b, char c, char d) {
    return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 | uint32_t(uint8_t(d)) << 24;
}
// The start-up values: the registry path given to DisplayInit and the
// registry values the display reads.
constexpr uint32_t tagSetup = Tag('S', 'E', 'T', 'U');
// Pixels of a subsystem bitmap: hash (8), size (4), bytes.
constexpr uint32_t tagBlob = Tag('B', 'L', 'O', 'B');
// A call: number (4), entry (4), depth (4), item count (4), items.
constexpr uint32_t tagCall = Tag('C', 'A', 'L', 'L');
// A call's result: number (4), value (4), item count (4), items.
constexpr uint32_t tagResult = Tag('R', 'S', 'L', 'T');
// A hash of the screen after a call: call number, width, height, bits per
// pixel (4 each), hash (8).
constexpr uint32_t tagScreenHash = Tag('S', 'C', 'R', 'N');
// The end of a complete trace: the number of calls (4).
constexpr uint32_t tagEnd = Tag('E', 'N', 'D', '.');

// Entries beyond the 28 slots of the entry-point table (0 to 27).
constexpr uint32_t entryDisplayInit = 100;
constexpr uint32_t entryDrvEnableDriver = 101;

// Argument items: a kind byte, then the kind's fields.
enum ItemKind : uint8_t {
    itemNull = 0,      // a null pointer argument
    itemU32 = 1,       // 4 bytes
    itemRect = 2,      // left, top, right, bottom (signed, 4 bytes each)
    itemPoint = 3,     // x, y (signed, 4 bytes each)
    itemSurface = 4,   // surface kind (1), then by kind (see below)
    itemClip = 5,      // iUniq, bounds (16), iDComplexity, iFComplexity, iMode, fjOptions (1 each),
                       // rectangle count, rectangles (16 each)
    itemPath = 6,      // fl, cCurves, record count, records: flags, point count, points (x, y)
    itemLine = 7,      // fl, iJoin, iEndCap, elWidth, eMiterLimit (bits), cstyle, style entries,
                       // elStyleState
    itemBrush = 8,     // iSolidColor, brush number (0 for a solid brush)
    itemXlate = 9,     // iUniq, flXlate, iSrcType (2), iDstType (2), table count, table,
                       // source palette count, entries, destination palette count, entries
    itemBytes = 10,    // byte count, bytes
    itemWords = 11,    // count, 32-bit words
    itemKindCount = 12,
};

// Surface kinds inside a surface item.
enum SurfaceKind : uint8_t {
    surfaceScreen = 0,        // the screen the driver announced
    surfaceDeviceBitmap = 1,  // device bitmap number (4)
    surfaceBitmap = 2,        // width, height, format, iType (2), fjBitmap (2), lDelta, iUniq, blob hash (8),
                              // blob size (4)
    surfaceUnknown = 3,       // a driver surface the recorder never saw announced
    surfaceKindCount = 4,
};

// The result value of DrvCreateDeviceBitmap: the new bitmap's number, or one
// of these.
constexpr uint32_t deviceBitmapNone = 0;
constexpr uint32_t deviceBitmapRefused = 0xFFFFFFFFu;

// FNV-1a, 32 bits: the chunk check value.
constexpr uint32_t checkBasis = 2166136261u;
inline uint32_t CheckUpdate(uint32_t check, const uint8_t* data, size_t size) {
    for (size_t i = 0; i < size; ++i) check = (check ^ data[i]) * 16777619u;
    return check;
}

// The content hash of blobs and of the screen: FNV-1a, 64 bits, over the
// data taken as little-endian 64-bit words (the last, partial word padded
// with zero bytes), then the byte count.
constexpr uint64_t hashBasis = 14695981039346656037ull;
constexpr uint64_t hashPrime = 1099511628211ull;
inline uint64_t HashUpdate(uint64_t hash, const uint8_t* data, size_t size) {
    size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        uint64_t word = 0;
        for (int b = 7; b >= 0; --b) word = word << 8 | data[i + b];
        hash = (hash ^ word) * hashPrime;
    }
    if (i < size) {
        uint64_t word = 0;
        for (size_t b = size; b > i; --b) word = word << 8 | data[b - 1];
        hash = (hash ^ word) * hashPrime;
    }
    return hash;
}
inline uint64_t HashFinish(uint64_t hash, uint64_t totalBytes) { return (hash ^ totalBytes) * hashPrime; }
inline uint64_t ContentHash(const uint8_t* data, size_t size) {
    return HashFinish(HashUpdate(hashBasis, data, size), size);
}

}  // namespace kdxtrace
