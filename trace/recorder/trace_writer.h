// The recording driver's output: a trace file written as a stream of chunks
// through the platform's file services. Memory stays bounded: an output
// buffer, the payload of the chunk being built (one call's arguments) and the
// set of blob hashes already written.
//
// A write that fails stops the writer for good: it reports once on the debug
// output, closes the file and drops everything after. Recording must never
// disturb the display, so nothing here fails a caller.
//
// A record that cannot be built whole (larger than a record may be, or no
// memory to grow its buffer) is not dropped: the writer keeps its fixed
// fields (a call's number, entry and depth; a result's number and value)
// and writes one itemOmitted in place of its items, so that the numbering
// of the calls stays whole. The buffer's first 4 KiB are allocated when the
// file is opened, so the fixed fields never need memory of their own.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform.h"
#include "platform_library.h"
#include "trace/trace_format.h"

namespace kdxtrace {

class TraceWriter {
public:
    TraceWriter() = default;
    ~TraceWriter();  // abandons a file still open
    TraceWriter(const TraceWriter&) = delete;
    TraceWriter& operator=(const TraceWriter&) = delete;

    // Creates the file and writes the header; false (with a debug message)
    // when it cannot.
    bool Open(LPCWSTR path);
    // Lowers the largest record (chunk payload: a call's record, a bitmap's
    // pixels) the writer builds, from maxCallRecord; for tests. Never below
    // minRecordLimit, which any record's fixed fields and a placeholder fit.
    static constexpr uint32_t minRecordLimit = 256;
    void SetRecordLimit(uint32_t bytes) {
        limit_ = bytes < minRecordLimit ? minRecordLimit : bytes < maxCallRecord ? bytes : maxCallRecord;
    }
    uint32_t RecordLimit() const { return limit_; }
    bool IsWriting() const { return file_ != nullptr; }
    // Writes what is buffered, forces it to storage and closes the file.
    void Close();
    // Closes the file as it stands, writing nothing more: for a library
    // being unloaded, which may not write files (what was not flushed is
    // lost; the file reads up to its last whole flushed call).
    void Abandon();

    // The chunk being built: payload fields appended, then EndChunk writes
    // it whole. Nothing is kept when the writer has stopped.
    void BeginChunk(uint32_t tag);
    // The chunk's items start here (after its fixed fields): a record that
    // cannot be built whole becomes a placeholder from this point.
    void MarkItems() { itemsAt_ = payloadSize_; }
    void U8(uint8_t value);
    void U16(uint16_t value);
    void U32(uint32_t value);
    void I32(int32_t value) { U32(static_cast<uint32_t>(value)); }
    void U64(uint64_t value);
    void Bytes(const void* data, size_t size);
    // Patches a 32-bit field written earlier at payload offset `at`.
    void PatchU32(size_t at, uint32_t value);
    size_t PayloadSize() const { return payloadSize_; }
    void EndChunk();

    // A blob chunk of `size` bytes gathered from `rows` rows of `rowBytes`
    // bytes each, `stride` bytes apart from `first` (stride may be negative),
    // written unless a blob of that hash was written before. The hash is
    // returned either way (0 and nothing written when the bytes cannot be
    // kept).
    uint64_t Blob(const uint8_t* first, ptrdiff_t stride, size_t rowBytes, size_t rows);

    // A loss record (tagLoss) for `call`, written at once.
    void Loss(uint32_t call, uint32_t kind, uint32_t detail);

    // Hands buffered chunks to the file system (after every whole call).
    void Flush();

private:
    void Stop(const char16_t* what);
    bool Reserve(size_t extra);
    void LeaveOut(uint32_t reason, uint64_t needed);
    void Out(const void* data, size_t size);
    bool SeenBlob(uint64_t hash);

    HANDLE file_ = nullptr;
    uint8_t* out_ = nullptr;  // output buffer
    size_t outSize_ = 0;
    uint8_t* payload_ = nullptr;
    size_t payloadSize_ = 0;
    size_t payloadCapacity_ = 0;
    uint32_t chunkTag_ = 0;
    bool building_ = false;
    size_t itemsAt_ = 0;       // 0: the chunk has no items (it cannot become a placeholder)
    uint32_t leftOut_ = 0;     // an OmitReason once the chunk could not be built whole
    uint64_t wanted_ = 0;      // the bytes the chunk's payload needed
    uint32_t limit_ = maxCallRecord;
    uint64_t* blobs_ = nullptr;  // open addressing; 0 marks a free slot
    size_t blobCapacity_ = 0;
    size_t blobCount_ = 0;
    WCHAR path_[260] = {};
};

}  // namespace kdxtrace
