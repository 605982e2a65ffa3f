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
// Version 2 added placeholders, loss records and unread set-up values; a
// version 1 trace holds none of them and reads the same.
constexpr uint32_t formatVersion = 2;
constexpr size_t headerSize = 16;      // magic, version, reserved (0)
constexpr size_t chunkOverhead = 12;   // tag, length, check value
// No chunk is larger; a reader refuses a length above it.
constexpr uint32_t maxChunkPayload = 256u * 1024 * 1024;

// Entries beyond the 28 slots of the entry-point table (0 to 27).
constexpr uint32_t entryDisplayInit = 100;
constexpr uint32_t entryDrvEnableDriver = 101;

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
// Something the recorder could not keep: the call it belongs to (4), what
// was lost (4, a LossKind), a detail (4). It may come before the call's
// own chunk (the loss happened while the arguments were being recorded).
constexpr uint32_t tagLoss = Tag('L', 'O', 'S', 'T');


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
    itemOmitted = 12,  // why (4, an OmitReason), the bytes the record needed (8): the only item of a
                       // call whose arguments, or a result whose items, the recorder left out
    itemKindCount = 13,
};

// Why a record was left out (itemOmitted).
enum OmitReason : uint32_t {
    omitTooLarge = 1,  // more than a call's record may hold
    omitNoMemory = 2,  // no memory to build it
};

// What a loss record (tagLoss) says was lost; the detail is given with
// each.
enum LossKind : uint32_t {
    lossDeviceBitmap = 1,    // a device bitmap's creation could not be tracked (detail: its number); later
                             // calls name it as a surface never announced
    lossPatternBrush = 2,    // a pattern brush could not be tracked (detail: its number); later calls
                             // name it by new numbers without its pattern
    lossXlatePalette = 3,    // a palette of a translation was not kept (detail: 1 source, 2 destination)
    lossPaletteEntries = 4,  // DrvSetPalette's entries were not kept
    lossScreenHashes = 5,    // the frame buffer could not be mapped: no screen hashes from here on
    lossClipRects = 6,       // a clip region's rectangles were kept only up to the detail
    lossPathRecords = 7,     // a path's records were kept only up to the detail
    lossKindCount = 8,
};

// A registry value of the set-up record: REG_DWORD with its value, or
// this type when the recorder could not read it (the value is then the
// registry's error code). A value that does not exist is left out.
constexpr uint32_t setupValueUnread = 0;

// The largest record of one call, in bytes; a call whose record would need
// more is written as a placeholder. A recording may lower it (for tests:
// the "TraceRecordLimit" registry value).
constexpr uint32_t maxCallRecord = maxChunkPayload;
// Lists longer than these are not followed further by the recorder (a loss
// record says so for clip regions and paths); a reader refuses a longer
// palette or translation table.
constexpr uint32_t maxPaletteEntries = 1u << 16;
constexpr uint32_t maxClipRects = 1u << 20;
constexpr uint32_t maxPathRecords = 1u << 20;

// The items of each entry's call and result, one letter per item:
//   u a 32-bit value, and by what the item may also be null: s surface,
//   c clip, p path, l line attributes, b brush, x translation, r rectangle,
//   t point, y bytes, w words.
// A result holds at most the items its letters give, in that order (fewer
// when the call handed back nothing there).
struct EntryLayout {
    uint32_t entry;
    const char* arguments;
    const char* outputs;
};
constexpr EntryLayout entryLayouts[] = {
    {0, "yuuu", "yy"},        {1, "", ""},
    {2, "", ""},              {3, "", ""},
    {4, "uuu", ""},           {5, "u", ""},
    {6, "bsssxu", ""},        {7, "spcubtlu", ""},
    {8, "spcbtuu", ""},       {9, "scbtu", ""},
    {10, "ssscxrttbtu", ""},  {11, "sscxrt", ""},
    {12, "ssscxtrrtbtuuu", ""}, {13, "sscxrru", ""},
    {14, "wuuu", ""},         {15, "sssxuuuuru", ""},
    {16, "suur", ""},         {17, "uu", "y"},
    {18, "uuwu", ""},         {19, "", "w"},
    {20, "uuwu", ""},         {21, "uw", "w"},
    {22, "u", ""},            {23, "su", ""},
    {24, "syu", ""},          {25, "s", ""},
    {26, "suuyuy", "y"},      {entryDisplayInit, "y", ""},
    {entryDrvEnableDriver, "uu", ""},
};
// The layout of an entry; null for an entry the format does not know.
inline const EntryLayout* LayoutOf(uint32_t entry) {
    for (const EntryLayout& layout : entryLayouts)
        if (layout.entry == entry) return &layout;
    return nullptr;
}

// Bits per pixel of a platform bitmap format code (BMF_1BPP 1 to BMF_2BPP
// 9; the run-length formats by their depth); 0 for a code outside them.
constexpr uint32_t BitsOfFormat(uint32_t format) {
    constexpr uint8_t bits[10] = {0, 1, 4, 8, 16, 24, 32, 4, 8, 2};
    return format < 10 ? bits[format] : 0;
}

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
