// Reads a trace file (docs/trace-format.md) from a buffer of bytes into its
// calls, results, blobs, screen hashes and what the recorder lost. Any input
// is safe: a file that is cut short gives every whole call before the cut; a
// corrupted, foreign or future-version file is refused with a status and a
// message. Every count and size in a call is checked against what the file
// holds (a bitmap's pixels against its size, a style count against its
// entries, a buffer against its stated size), so what a reader hands on
// describes only memory the trace holds. The memory read grows with the
// items actually read, never with a count a record claims. Nothing here
// touches the host or the driver.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "trace/trace_format.h"

namespace kdxtrace {

// The reader's statuses; their numbers are part of the format's document.
enum class ReadStatus : int {
    Complete = 0,       // every chunk read, the end record present
    Truncated = 1,      // cut short: the calls are those before the cut
    Corrupt = 2,        // a check value or a record is wrong: refused
    FutureVersion = 3,  // written by a newer format version: refused
    NotATrace = 4,      // no trace header: refused
};
const char* StatusName(ReadStatus status);
// True when the calls read may be replayed (Complete or Truncated).
inline bool Usable(ReadStatus status) { return status == ReadStatus::Complete || status == ReadStatus::Truncated; }

struct RectArg {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

struct SurfaceArg {
    uint8_t kind = surfaceUnknown;
    uint32_t number = 0;  // device bitmaps
    int32_t width = 0, height = 0;
    uint32_t format = 0;
    uint16_t type = 0, flags = 0;
    int32_t delta = 0;
    uint32_t uniq = 0;
    uint64_t hash = 0;  // 0: the pixels were not kept
    uint32_t size = 0;
};

struct ClipArg {
    uint32_t uniq = 0;
    RectArg bounds;
    uint8_t complexity = 0, fComplexity = 0, mode = 0, options = 0;
    std::vector<RectArg> rects;
};

struct PathRecordArg {
    uint32_t flags = 0;
    std::vector<int32_t> points;  // x, y, x, y, ...
};

struct PathArg {
    uint32_t fl = 0, curves = 0;
    std::vector<PathRecordArg> records;
};

struct LineArg {
    uint32_t fl = 0, join = 0, endCap = 0;
    int32_t width = 0;
    uint32_t miterBits = 0;
    uint32_t cstyle = 0;
    std::vector<int32_t> style;
    int32_t styleState = 0;
};

struct BrushArg {
    uint32_t solidColor = 0;
    uint32_t number = 0;  // 0 for a solid brush
};

struct XlateArg {
    uint32_t uniq = 0, flags = 0;
    uint16_t sourceType = 0, destinationType = 0;
    uint32_t entries = 0;  // cEntries as the record said
    std::vector<uint32_t> table, sourcePalette, destinationPalette;
};

struct Item {
    uint8_t kind = itemNull;
    uint32_t value = 0;  // itemU32
    RectArg rect;        // itemRect
    int32_t x = 0, y = 0;  // itemPoint
    SurfaceArg surface;
    ClipArg clip;
    PathArg path;
    LineArg line;
    BrushArg brush;
    XlateArg xlate;
    std::vector<uint8_t> bytes;
    std::vector<uint32_t> words;
    uint64_t omittedBytes = 0;  // itemOmitted: the bytes the record needed (why: `value`)
};

struct Call {
    uint32_t number = 0, entry = 0, depth = 0;
    std::vector<Item> arguments;
    bool hasResult = false;
    uint32_t result = 0;
    std::vector<Item> outputs;
    // The recorder left the call's arguments out (a placeholder that keeps
    // the numbering whole; arguments[0] is the itemOmitted saying why), or
    // the items its result handed back (outputs[0] says why).
    bool argumentsOmitted = false;
    bool outputsOmitted = false;
};

// Something the recorder could not keep (tagLoss).
struct Loss {
    uint32_t call = 0;
    uint32_t kind = 0;  // a LossKind
    uint32_t detail = 0;
};

struct ScreenHash {
    uint32_t afterCall = 0;
    int32_t width = 0, height = 0;
    uint32_t bitsPerPixel = 0;
    uint64_t hash = 0;
};

struct RegistryValueArg {
    std::u16string key, name;
    uint32_t type = 0, value = 0;  // type setupValueUnread: could not be read; value is the error
};

struct Setup {
    bool present = false;
    bool hasPath = false;
    std::u16string path;  // the path given to DisplayInit
    std::vector<RegistryValueArg> values;
};

struct Trace {
    uint32_t version = 0;
    Setup setup;
    std::map<uint64_t, std::vector<uint8_t>> blobs;
    std::vector<Call> calls;  // in order; nested calls follow the call they ran in
    std::vector<ScreenHash> hashes;
    std::vector<Loss> losses;  // in the order written; only those of whole calls
};

struct ReadResult {
    ReadStatus status = ReadStatus::Complete;
    std::string message;  // what was wrong and where; empty when complete
    size_t offset = 0;    // where reading stopped
};

ReadResult ReadTrace(const uint8_t* data, size_t size, Trace& trace);

// The name of an entry of the trace ("DrvBitBlt", "DisplayInit").
std::string TraceEntryName(uint32_t entry);
// One line describing a call's arguments, for reports.
std::string DescribeCall(const Call& call);
// What a placeholder left out and why ("its record, 300 MiB, is larger than
// the 256 MiB a call's record may hold"), from its itemOmitted.
std::string DescribeOmission(const Item& omitted);
// What a loss record says was lost ("the palette of a translation's
// source").
std::string DescribeLoss(const Loss& loss);
// The trace's view of the registry value `name` of its set-up record: null
// when the recording did not list it (it did not exist).
const RegistryValueArg* SetupValue(const Setup& setup, const std::u16string& name);

}  // namespace kdxtrace
