/*
 * Frames records as chunks and streams them to the trace file. Field calls append to payload_
 * between BeginChunk and EndChunk; EndChunk adds tag, length and check value and hands the result
 * to Out, which gathers bytes in out_ until Flush writes them. Blob and Loss go straight to Out
 * without touching payload_, so they may be called while a chunk is being built and land before it
 * in the file. A null file_ is the stopped state that the output methods test, which is how one
 * failed write silences all later calls.
 */
#include "trace/recorder/trace_writer.h"

#include <cstring>
#include <new>

#include "trace/trace_format.h"

namespace kdxtrace {

namespace {

constexpr size_t outCapacity = 64 * 1024;
// The record buffer allocated with the file: room for any record's fixed
// fields and a placeholder item, and for most records whole.
constexpr size_t firstPayloadCapacity = 4096;

// Stores byte by byte, so the result is little-endian on any host and `at` needs no alignment; the
// placeholder writes at offsets 5, 9 and 13.
void Put32(uint8_t* at, uint32_t value) {
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
    at[2] = static_cast<uint8_t>(value >> 16);
    at[3] = static_cast<uint8_t>(value >> 24);
}

}  // namespace

TraceWriter::~TraceWriter() {
    Abandon();
    delete[] out_;
    delete[] payload_;
    delete[] blobs_;
}

bool TraceWriter::Open(LPCWSTR path) {
    size_t n = 0;
    // Keeps at most 259 characters plus the terminator; a null path becomes an empty string. The
    // copy stays in path_ because Stop names the file in its message.
    for (; path && path[n] && n + 1 < sizeof(path_) / sizeof(path_[0]); ++n) path_[n] = path[n];
    path_[n] = 0;
    out_ = new (std::nothrow) uint8_t[outCapacity];
    payload_ = out_ ? new (std::nothrow) uint8_t[firstPayloadCapacity] : nullptr;
    payloadCapacity_ = payload_ ? firstPayloadCapacity : 0;
    if (!out_ || !payload_) {
        NKDbgPrintfW(u"kdxtrace: no memory for the trace buffer; drawing goes on without a trace\r\n");
        return false;
    }
    file_ = CreateFileW(path_, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file_ == INVALID_HANDLE_VALUE) {
        // The other methods test file_ against null, so the failure value must not stay in it.
        file_ = nullptr;
        NKDbgPrintfW(u"kdxtrace: cannot create the trace file %s (error %u); drawing goes on without a trace\r\n",
                     path_, GetLastError());
        return false;
    }
    uint8_t header[headerSize] = {};
    std::memcpy(header, fileMagic, sizeof(fileMagic));
    Put32(header + 8, formatVersion);
    Out(header, sizeof(header));
    // Flushing now makes a failed header write visible here: Stop clears file_ and IsWriting
    // returns false.
    Flush();
    return IsWriting();
}

void TraceWriter::Close() {
    if (!file_) return;
    Flush();
    // Flush may already have stopped the writer, hence the new test. Stop also closes the handle,
    // and the test after this one prevents a second close.
    if (file_ && !FlushFileBuffers(file_)) Stop(u"flush");
    if (file_) {
        CloseHandle(file_);
        file_ = nullptr;
    }
}

void TraceWriter::Abandon() {
    if (!file_) return;
    CloseHandle(file_);
    file_ = nullptr;
    outSize_ = 0;
}

void TraceWriter::Stop(const char16_t* what) {
    if (!file_) return;
    // Reported before CloseHandle, which could replace the error code that GetLastError reads.
    NKDbgPrintfW(u"kdxtrace: cannot %s the trace file %s (error %u); the trace ends here, drawing goes on\r\n", what,
                 path_, GetLastError());
    CloseHandle(file_);
    file_ = nullptr;
    outSize_ = 0;
}

void TraceWriter::Flush() {
    if (!file_ || outSize_ == 0) return;
    DWORD written = 0;
    const BOOL ok = WriteFile(file_, out_, static_cast<DWORD>(outSize_), &written, nullptr);
    outSize_ = 0;
    if (!ok) Stop(u"write");
}

void TraceWriter::Out(const void* data, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    while (file_ && size > 0) {
        // A full buffer is flushed only when more bytes arrive. With 65,530 bytes buffered and 20
        // to add, 6 are copied, the buffer is flushed and the other 14 start the next one.
        if (outSize_ == outCapacity) Flush();
        const size_t n = size < outCapacity - outSize_ ? size : outCapacity - outSize_;
        std::memcpy(out_ + outSize_, bytes, n);
        outSize_ += n;
        bytes += n;
        size -= n;
    }
}

bool TraceWriter::Reserve(size_t extra) {
    if (!building_) return false;
    if (leftOut_) {
        // Keeps counting after the record is given up, so that the placeholder can state the whole
        // size needed.
        wanted_ += extra;
        return false;
    }
    // Added in 64 bits, so the sum cannot wrap where size_t has 32.
    const uint64_t needed = uint64_t{payloadSize_} + extra;
    if (needed > limit_) {
        LeaveOut(omitTooLarge, needed);
        return false;
    }
    if (needed <= payloadCapacity_) return true;
    uint64_t capacity = payloadCapacity_ ? payloadCapacity_ : firstPayloadCapacity;
    while (capacity < needed) capacity *= 2;
    // Doubling takes 4096 to 16384 for 10,000 needed bytes. The cap at limit_ still leaves room,
    // since needed was checked against it above.
    if (capacity > limit_) capacity = limit_;
    auto* grown = new (std::nothrow) uint8_t[static_cast<size_t>(capacity)];
    if (!grown) {
        // The old buffer and payloadSize_ stay as they are, because EndChunk still needs the fixed
        // fields in them.
        LeaveOut(omitNoMemory, needed);
        return false;
    }
    if (payloadSize_) std::memcpy(grown, payload_, payloadSize_);
    delete[] payload_;
    payload_ = grown;
    payloadCapacity_ = static_cast<size_t>(capacity);
    return true;
}

void TraceWriter::LeaveOut(uint32_t reason, uint64_t needed) {
    leftOut_ = reason;
    wanted_ = needed;
    if (reason == omitTooLarge)
        NKDbgPrintfW(u"kdxtrace: a record is larger than the %u bytes a record may hold; the trace keeps a placeholder\r\n",
                     limit_);
    else
        NKDbgPrintfW(u"kdxtrace: no memory for a record; the trace keeps a placeholder\r\n");
}

void TraceWriter::BeginChunk(uint32_t tag) {
    chunkTag_ = tag;
    payloadSize_ = 0;
    itemsAt_ = 0;
    leftOut_ = 0;
    wanted_ = 0;
    building_ = file_ != nullptr;
}

void TraceWriter::U8(uint8_t value) { Bytes(&value, 1); }

void TraceWriter::U16(uint16_t value) {
    const uint8_t b[2] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
    Bytes(b, 2);
}

void TraceWriter::U32(uint32_t value) {
    uint8_t b[4];
    Put32(b, value);
    Bytes(b, 4);
}

void TraceWriter::U64(uint64_t value) {
    U32(static_cast<uint32_t>(value));
    U32(static_cast<uint32_t>(value >> 32));
}

void TraceWriter::Bytes(const void* data, size_t size) {
    if (!Reserve(size)) return;
    // The whole field is appended or none of it. An empty field may come with a null pointer,
    // which memcpy must not be given.
    if (size) std::memcpy(payload_ + payloadSize_, data, size);
    payloadSize_ += size;
}

void TraceWriter::PatchU32(size_t at, uint32_t value) {
    if (building_ && !leftOut_ && at + 4 <= payloadSize_) Put32(payload_ + at, value);
}

void TraceWriter::EndChunk() {
    if (!building_ || !file_) return;
    building_ = false;
    if (leftOut_) {
        // A record without items cannot stand for anything: it is dropped.
        if (!itemsAt_) return;
        // The placeholder: the fixed fields, then one itemOmitted.
        payloadSize_ = itemsAt_;
        // Begins with its own item count of 1, so MarkItems must be called before the count is
        // appended. For a call, 12 bytes of fixed fields plus these 17 give a payload of 29.
        uint8_t item[4 + 1 + 4 + 8];
        Put32(item, 1);
        item[4] = itemOmitted;
        Put32(item + 5, leftOut_);
        Put32(item + 9, static_cast<uint32_t>(wanted_));
        Put32(item + 13, static_cast<uint32_t>(wanted_ >> 32));
        std::memcpy(payload_ + payloadSize_, item, sizeof(item));
        payloadSize_ += sizeof(item);
    }
    uint8_t head[8];
    Put32(head, chunkTag_);
    Put32(head + 4, static_cast<uint32_t>(payloadSize_));
    uint32_t check = CheckUpdate(checkBasis, head, sizeof(head));
    check = CheckUpdate(check, payload_, payloadSize_);
    uint8_t tail[4];
    Put32(tail, check);
    Out(head, sizeof(head));
    Out(payload_, payloadSize_);
    Out(tail, sizeof(tail));
}

bool TraceWriter::SeenBlob(uint64_t hash) {
    if (hash == 0) hash = 1;  // 0 marks a free slot
    // At most half the slots are filled, so every probe ends at a free one. The 513th hash makes
    // 1026 > 1024 and doubles the table; capacities stay powers of two, as the masks require.
    if ((blobCount_ + 1) * 2 > blobCapacity_) {
        const size_t capacity = blobCapacity_ ? blobCapacity_ * 2 : 1024;
        auto* grown = new (std::nothrow) uint64_t[capacity]();
        if (!grown) return false;  // the blob is written again; the trace stays correct
        for (size_t i = 0; i < blobCapacity_; ++i) {
            if (!blobs_[i]) continue;
            // The slot depends on the capacity, so each hash is placed anew.
            size_t j = static_cast<size_t>(blobs_[i]) & (capacity - 1);
            while (grown[j]) j = (j + 1) & (capacity - 1);
            grown[j] = blobs_[i];
        }
        delete[] blobs_;
        blobs_ = grown;
        blobCapacity_ = capacity;
    }
    size_t j = static_cast<size_t>(hash) & (blobCapacity_ - 1);
    while (blobs_[j]) {
        if (blobs_[j] == hash) return true;
        j = (j + 1) & (blobCapacity_ - 1);
    }
    blobs_[j] = hash;
    ++blobCount_;
    return false;
}

void TraceWriter::Loss(uint32_t call, uint32_t kind, uint32_t detail) {
    if (!file_) return;
    uint8_t chunk[8 + 12 + 4];
    Put32(chunk, tagLoss);
    Put32(chunk + 4, 12);
    Put32(chunk + 8, call);
    Put32(chunk + 12, kind);
    Put32(chunk + 16, detail);
    // The check value covers the first 20 bytes: tag, length and the three fields.
    Put32(chunk + 20, CheckUpdate(checkBasis, chunk, 20));
    Out(chunk, sizeof(chunk));
}

uint64_t TraceWriter::Blob(const uint8_t* first, ptrdiff_t stride, size_t rowBytes, size_t rows) {
    if (!file_ || !first) return 0;
    // Dividing avoids overflow in rowBytes * rows; the 12 bytes are the hash and size fields. With
    // a limit of 256 and 10 rows, 244 / 10 allows rows of 24 bytes and refuses 25.
    if (rows != 0 && rowBytes > (limit_ - 12) / rows) return 0;
    const size_t size = rowBytes * rows;
    ContentHasher hasher;
    // Only rowBytes of each row are hashed, so equal pixels stored with different strides share
    // one blob. The signed product lets a negative stride walk backwards: at -16, row 2 starts 32
    // bytes before first.
    for (size_t r = 0; r < rows; ++r) hasher.Update(first + static_cast<ptrdiff_t>(r) * stride, rowBytes);
    const uint64_t hash = hasher.Finish();
    if (SeenBlob(hash)) return hash;

    uint8_t head[8 + 12];
    Put32(head, tagBlob);
    Put32(head + 4, static_cast<uint32_t>(12 + size));
    Put32(head + 8, static_cast<uint32_t>(hash));
    Put32(head + 12, static_cast<uint32_t>(hash >> 32));
    Put32(head + 16, static_cast<uint32_t>(size));
    uint32_t check = CheckUpdate(checkBasis, head, sizeof(head));
    Out(head, sizeof(head));
    // A second pass streams the rows through Out, so a large bitmap needs no buffer of its own.
    // The pixels must not change between the passes, or the stored hash would not match them.
    for (size_t r = 0; r < rows; ++r) {
        const uint8_t* row = first + static_cast<ptrdiff_t>(r) * stride;
        check = CheckUpdate(check, row, rowBytes);
        Out(row, rowBytes);
    }
    uint8_t tail[4];
    Put32(tail, check);
    Out(tail, sizeof(tail));
    return hash;
}

}  // namespace kdxtrace
