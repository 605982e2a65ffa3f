// The recording driver's output: a trace file written as a stream of chunks
// through the platform's file services. Memory stays bounded: an output
// buffer, the payload of the chunk being built (one call's arguments) and the
// set of blob hashes already written.
//
// A write that fails stops the writer for good: it reports once on the debug
// output, closes the file and drops everything after. Recording must never
// disturb the display, so nothing here fails a caller.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform.h"
#include "platform_library.h"

namespace kdxtrace {

class TraceWriter {
public:
    TraceWriter() = default;
    ~TraceWriter();
    TraceWriter(const TraceWriter&) = delete;
    TraceWriter& operator=(const TraceWriter&) = delete;

    // Creates the file and writes the header; false (with a debug message)
    // when it cannot.
    bool Open(LPCWSTR path);
    bool IsWriting() const { return file_ != nullptr; }
    // Writes what is buffered, forces it to storage and closes the file.
    void Close();

    // The chunk being built: payload fields appended, then EndChunk writes
    // it whole. Nothing is kept when the writer has stopped.
    void BeginChunk(uint32_t tag);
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

    // Hands buffered chunks to the file system (after every whole call).
    void Flush();

private:
    void Stop(const char16_t* what);
    bool Reserve(size_t extra);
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
    uint64_t* blobs_ = nullptr;  // open addressing; 0 marks a free slot
    size_t blobCapacity_ = 0;
    size_t blobCount_ = 0;
    WCHAR path_[260] = {};
};

}  // namespace kdxtrace
