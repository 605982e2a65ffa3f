// The reader on a short recording cut at every byte offset, and on damaged
// copies of it: a cut trace reads up to its last whole call, a damaged one is
// refused with its status, and nothing else happens.
#include <gtest/gtest.h>

#include "tests/trace/recording/recorded_scene.h"

namespace {

// A short recording: the start-up, two blits and the shut-down.
const std::vector<uint8_t>& ShortTrace() {
    static const std::vector<uint8_t> bytes = [] {
        const std::string path = tracetest::TracePath("short.trace");
        auto display = tracetest::OpenDisplay(true, tracetest::Wide(path));
        tracetest::DrawScene(*display, false);
        EXPECT_TRUE(display->Close());
        return tracetest::ReadBytes(path);
    }();
    return bytes;
}

// Where each chunk ends, from the header on.
std::vector<size_t> ChunkEnds(const std::vector<uint8_t>& bytes) {
    std::vector<size_t> ends;
    for (size_t at = kdxtrace::headerSize; at + 8 <= bytes.size();) {
        const uint32_t length = bytes[at + 4] | bytes[at + 5] << 8 | bytes[at + 6] << 16 | uint32_t(bytes[at + 7]) << 24;
        at += 12 + length;
        ends.push_back(at);
    }
    return ends;
}

TEST(TraceCuts, EveryCutReadsUpToItsLastWholeCall) {
    const std::vector<uint8_t>& full = ShortTrace();
    kdxtrace::Trace whole;
    ASSERT_EQ(kdxtrace::ReadTrace(full.data(), full.size(), whole).status, kdxtrace::ReadStatus::Complete);
    ASSERT_GE(whole.calls.size(), 10u);
    const std::vector<size_t> ends = ChunkEnds(full);
    std::vector<uint32_t> tags;
    size_t start = kdxtrace::headerSize;
    for (size_t end : ends) {
        tags.push_back(full[start] | full[start + 1] << 8 | full[start + 2] << 16 | uint32_t(full[start + 3]) << 24);
        start = end;
    }
    for (const kdxtrace::Call& call : whole.calls) ASSERT_EQ(call.depth, 0u);
    for (size_t cut = 0; cut < full.size(); ++cut) {
        kdxtrace::Trace trace;
        const kdxtrace::ReadResult read = kdxtrace::ReadTrace(full.data(), cut, trace);
        if (cut == 0) {
            EXPECT_EQ(read.status, kdxtrace::ReadStatus::NotATrace);
            continue;
        }
        ASSERT_EQ(read.status, kdxtrace::ReadStatus::Truncated) << "cut at " << cut << ": " << read.message;
        ASSERT_FALSE(read.message.empty());
        // The short recording has no nested calls: its whole calls are those
        // whose result chunk ends at or before the cut.
        size_t results = 0;
        for (size_t i = 0; i < ends.size() && ends[i] <= cut; ++i) results += tags[i] == kdxtrace::tagResult;
        ASSERT_EQ(trace.calls.size(), results) << "cut at " << cut;
        ASSERT_LE(trace.calls.size(), whole.calls.size());
        for (size_t i = 0; i < trace.calls.size(); ++i) {
            ASSERT_EQ(trace.calls[i].number, whole.calls[i].number);
            ASSERT_EQ(trace.calls[i].entry, whole.calls[i].entry);
            ASSERT_EQ(trace.calls[i].result, whole.calls[i].result);
            ASSERT_TRUE(trace.calls[i].hasResult);
        }
    }
    // Cuts at the end of each call's result chunk keep that call: the count
    // of whole calls reaches every value on the way.
    size_t previous = 0;
    for (size_t end : ends) {
        kdxtrace::Trace trace;
        kdxtrace::ReadTrace(full.data(), end, trace);
        EXPECT_GE(trace.calls.size(), previous);
        previous = trace.calls.size();
    }
    EXPECT_EQ(previous, whole.calls.size());
}

struct Damage {
    const char* name;
    size_t offset;  // from the start, or from the first chunk when `inChunk`
    bool inChunk;
    uint8_t flip;
    kdxtrace::ReadStatus status;
};

const Damage damages[] = {
    {"Magic", 0, false, 0x20, kdxtrace::ReadStatus::NotATrace},
    {"FutureVersion", 8, false, 0x01, kdxtrace::ReadStatus::FutureVersion},  // version 2 becomes 3
    {"VersionZero", 8, false, 0x02, kdxtrace::ReadStatus::FutureVersion},
    {"ChunkTag", 0, true, 0x01, kdxtrace::ReadStatus::Corrupt},
    {"ChunkLengthHuge", 7, true, 0xF0, kdxtrace::ReadStatus::Corrupt},
    {"ChunkPayload", 9, true, 0x40, kdxtrace::ReadStatus::Corrupt},
};

class DamagedTrace : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedTrace, IsRefusedWithItsStatus) {
    const Damage& d = GetParam();
    std::vector<uint8_t> bytes = ShortTrace();
    const size_t at = (d.inChunk ? kdxtrace::headerSize : 0) + d.offset;
    ASSERT_LT(at, bytes.size());
    bytes[at] ^= d.flip;
    kdxtrace::Trace trace;
    const kdxtrace::ReadResult read = kdxtrace::ReadTrace(bytes.data(), bytes.size(), trace);
    EXPECT_EQ(read.status, d.status) << kdxtrace::StatusName(read.status) << ": " << read.message;
    EXPECT_FALSE(kdxtrace::Usable(read.status));
    EXPECT_FALSE(read.message.empty());
}

INSTANTIATE_TEST_SUITE_P(Damages, DamagedTrace, ::testing::ValuesIn(damages),
                         [](const auto& info) { return std::string(info.param.name); });

// A damaged byte in every chunk after the first is found by its check value.
TEST(DamagedTrace, AnyFlippedChunkByteIsCorrupt) {
    const std::vector<uint8_t>& full = ShortTrace();
    const std::vector<size_t> ends = ChunkEnds(full);
    ASSERT_GE(ends.size(), 3u);
    for (size_t i = 1; i < ends.size(); ++i) {
        const size_t start = ends[i - 1];
        for (size_t at : {start + 1, start + 9, ends[i] - 1}) {
            std::vector<uint8_t> bytes = full;
            bytes[at] ^= 0x10;
            kdxtrace::Trace trace;
            const kdxtrace::ReadResult read = kdxtrace::ReadTrace(bytes.data(), bytes.size(), trace);
            EXPECT_EQ(read.status, kdxtrace::ReadStatus::Corrupt) << "byte " << at << ": " << read.message;
        }
    }
}

}  // namespace
