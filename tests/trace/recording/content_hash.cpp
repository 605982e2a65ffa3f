// The content hash the recording driver streams over a bitmap's rows is the
// hash the reader checks over the blob's bytes: it does not depend on how
// the bytes are split, and any changed byte or length changes it.
#include <gtest/gtest.h>

#include <vector>

#include "trace/trace_format.h"

namespace {

std::vector<uint8_t> Bytes(size_t n) {
    std::vector<uint8_t> bytes(n);
    for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(i * 131 + 7);
    return bytes;
}

TEST(ContentHash, DoesNotDependOnHowTheBytesAreSplit) {
    for (size_t size : {0u, 1u, 7u, 8u, 31u, 32u, 33u, 640u, 1001u}) {
        const std::vector<uint8_t> bytes = Bytes(size);
        const uint64_t whole = kdxtrace::ContentHash(bytes.data(), bytes.size());
        for (size_t piece : {1u, 3u, 8u, 13u, 32u, 100u}) {
            kdxtrace::ContentHasher hasher;
            for (size_t at = 0; at < size; at += piece)
                hasher.Update(bytes.data() + at, std::min(piece, size - at));
            EXPECT_EQ(hasher.Finish(), whole) << size << " bytes in pieces of " << piece;
        }
    }
}

TEST(ContentHash, ChangesWithAnyByteAndWithTheLength) {
    const std::vector<uint8_t> bytes = Bytes(200);
    const uint64_t original = kdxtrace::ContentHash(bytes.data(), bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i) {
        std::vector<uint8_t> changed = bytes;
        changed[i] ^= 0x01;
        EXPECT_NE(kdxtrace::ContentHash(changed.data(), changed.size()), original) << "byte " << i;
    }
    // Zero bytes at the end are not the padding of a shorter input.
    std::vector<uint8_t> padded = bytes;
    padded.push_back(0);
    EXPECT_NE(kdxtrace::ContentHash(padded.data(), padded.size()), original);
}

}  // namespace
