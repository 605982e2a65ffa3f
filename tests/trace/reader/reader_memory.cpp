// The trace reader's memory follows the bytes it reads, never a count a
// record claims: for inputs whose records claim far more items than they
// hold, the most memory the reader holds at once stays within a small
// multiple of the input's size.
//
// This program counts its own allocations: it replaces the global operator
// new and delete, so no other test file may share it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "trace/reader/trace_reader.h"

namespace {

size_t liveBytes = 0, peakBytes = 0;
constexpr size_t header = 16;  // keeps the blocks aligned as malloc's are

// Kept out of line, so that the compiler sees the blocks only as malloc's.
__attribute__((noinline)) void* Allocate(std::size_t size) {
    auto* block = static_cast<unsigned char*>(std::malloc(size + header));
    if (!block) return nullptr;
    std::memcpy(block, &size, sizeof(size));
    liveBytes += size;
    if (liveBytes > peakBytes) peakBytes = liveBytes;
    return block + header;
}

__attribute__((noinline)) void Release(void* p) {
    if (!p) return;
    unsigned char* block = static_cast<unsigned char*>(p) - header;
    std::size_t size = 0;
    std::memcpy(&size, block, sizeof(size));
    liveBytes -= size;
    std::free(block);
}

}  // namespace

void* operator new(std::size_t size) {
    void* p = Allocate(size);
    if (!p) throw std::bad_alloc();
    return p;
}
void operator delete(void* p) noexcept { Release(p); }
void operator delete(void* p, std::size_t) noexcept { Release(p); }

namespace {

void Put32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>(v >> (8 * i));
}

std::string Chunk(uint32_t tag, const std::string& payload) {
    std::string chunk;
    Put32(chunk, tag);
    Put32(chunk, static_cast<uint32_t>(payload.size()));
    chunk += payload;
    Put32(chunk, kdxtrace::CheckUpdate(kdxtrace::checkBasis, reinterpret_cast<const uint8_t*>(chunk.data()), chunk.size()));
    return chunk;
}

std::string Header() {
    std::string h(kdxtrace::fileMagic, 8);
    Put32(h, kdxtrace::formatVersion);
    Put32(h, 0);
    return h;
}

// A call chunk: number 1, `entry`, depth 0, then `items` as given.
std::string CallChunk(uint32_t entry, const std::string& items) {
    std::string p;
    Put32(p, 1);
    Put32(p, entry);
    Put32(p, 0);
    return Chunk(kdxtrace::tagCall, p + items);
}

constexpr size_t megabyte = 1 << 20;

struct Input {
    const char* name;
    std::string (*make)();
};

const Input inputs[] = {
    // A call claiming a million items, each a null byte.
    {"ClaimedItems",
     [] {
         std::string items;
         Put32(items, megabyte);
         items += std::string(megabyte, static_cast<char>(kdxtrace::itemNull));
         return Header() + CallChunk(12, items);
     }},
    // A path claiming as many records as its bytes could hold, holding one.
    {"ClaimedPathRecords",
     [] {
         std::string items;
         Put32(items, 8);
         items += static_cast<char>(kdxtrace::itemNull);
         items += static_cast<char>(kdxtrace::itemPath);
         Put32(items, 0);
         Put32(items, 0);
         Put32(items, megabyte / 8);
         Put32(items, 3);
         Put32(items, 0);
         items += std::string(megabyte, '\xFF');  // not records: the read fails here
         return Header() + CallChunk(7, items);
     }},
    // A clip claiming as many rectangles as its bytes could hold.
    {"ClaimedClipRects",
     [] {
         std::string items;
         Put32(items, 5);
         items += static_cast<char>(kdxtrace::itemNull);
         items += static_cast<char>(kdxtrace::itemClip);
         items += std::string(4 + 16, '\0');
         items += std::string("\x01\0\0\0", 4);  // DC_RECT, which lists no rectangles
         Put32(items, megabyte / 16);
         items += std::string(megabyte, '\0');
         return Header() + CallChunk(9, items);
     }},
};

class ReaderMemory : public ::testing::TestWithParam<Input> {};

TEST_P(ReaderMemory, FollowsTheBytesRead) {
    const std::string input = GetParam().make();
    kdxtrace::Trace trace;
    const size_t before = liveBytes;
    peakBytes = liveBytes;
    const kdxtrace::ReadResult read =
        kdxtrace::ReadTrace(reinterpret_cast<const uint8_t*>(input.data()), input.size(), trace);
    const size_t peak = peakBytes - before;
    EXPECT_EQ(read.status, kdxtrace::ReadStatus::Corrupt) << read.message;
    EXPECT_LE(peak, 2 * input.size() + 64 * 1024) << "the reader held " << peak << " bytes for " << input.size();
}

INSTANTIATE_TEST_SUITE_P(Inputs, ReaderMemory, ::testing::ValuesIn(inputs),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
