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
#include <cstring>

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

// The content hash of blobs and of the screen. The bytes are taken as
// little-endian 64-bit words (the last, partial word completed with zero
// bytes); word i goes to lane i mod 4, and each lane is FNV-1a with 64 bits
// over its words (lane k starts from the basis xor k), so that the four
// multiplications of a step run side by side. The hash is FNV-1a over the
// four lanes and then the byte count.
constexpr uint64_t hashBasis = 14695981039346656037ull;
constexpr uint64_t hashPrime = 1099511628211ull;

class ContentHasher {
public:
    void Update(const uint8_t* data, size_t size) {
        total_ += size;
        while (carried_ && size) {
            carry_[carried_++] = *data++;
            --size;
            if (carried_ == 8) {
                Word(Load(carry_));
                carried_ = 0;
            }
        }
        for (; size >= 32; data += 32, size -= 32) {
            if (next_ == 0) {
                lane_[0] = (lane_[0] ^ Load(data)) * hashPrime;
                lane_[1] = (lane_[1] ^ Load(data + 8)) * hashPrime;
                lane_[2] = (lane_[2] ^ Load(data + 16)) * hashPrime;
                lane_[3] = (lane_[3] ^ Load(data + 24)) * hashPrime;
            } else {
                for (int i = 0; i < 4; ++i) Word(Load(data + 8 * i));
            }
        }
        for (; size >= 8; data += 8, size -= 8) Word(Load(data));
        while (size--) carry_[carried_++] = *data++;
    }
    uint64_t Finish() {
        if (carried_) {
            while (carried_ < 8) carry_[carried_++] = 0;
            Word(Load(carry_));
            carried_ = 0;
        }
        uint64_t hash = hashBasis;
        for (uint64_t lane : lane_) hash = (hash ^ lane) * hashPrime;
        return (hash ^ total_) * hashPrime;
    }

private:
    static uint64_t Load(const uint8_t* p) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
        uint64_t word;
        std::memcpy(&word, p, 8);
        return word;
#else
        uint64_t word = 0;
        for (int b = 7; b >= 0; --b) word = word << 8 | p[b];
        return word;
#endif
    }
    void Word(uint64_t word) {
        lane_[next_] = (lane_[next_] ^ word) * hashPrime;
        next_ = (next_ + 1) & 3;
    }

    uint64_t lane_[4] = {hashBasis, hashBasis ^ 1, hashBasis ^ 2, hashBasis ^ 3};
    unsigned next_ = 0;
    uint8_t carry_[8] = {};
    unsigned carried_ = 0;
    uint64_t total_ = 0;
};

inline uint64_t ContentHash(const uint8_t* data, size_t size) {
    ContentHasher hasher;
    hasher.Update(data, size);
    return hasher.Finish();
}

}  // namespace kdxtrace
