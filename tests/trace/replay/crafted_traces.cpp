// kdx-sim's replay of traces with calls made by hand after a recorded
// start-up: whatever the numbers of a call say, the replay reads only what
// the trace holds (a mismatch is refused as corrupt, naming the call), keeps
// its memory within its limit, says what the recorder did not keep, and goes
// on past a call the recorder left out. Run under the sanitizers, an
// over-read would end the test.
#include "tests/trace/replay/replay_support.h"

namespace {

using namespace replaytest;

void Put32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out += static_cast<char>(v >> (8 * i));
}

// The payload of a chunk, item by item.
struct Payload {
    std::string bytes;
    Payload& U8(uint8_t v) {
        bytes += static_cast<char>(v);
        return *this;
    }
    Payload& U16(uint16_t v) { return U8(static_cast<uint8_t>(v)).U8(static_cast<uint8_t>(v >> 8)); }
    Payload& U32(uint32_t v) {
        Put32(bytes, v);
        return *this;
    }
    Payload& U64(uint64_t v) { return U32(static_cast<uint32_t>(v)).U32(static_cast<uint32_t>(v >> 32)); }
    Payload& Null() { return U8(kdxtrace::itemNull); }
    Payload& Value(uint32_t v) { return U8(kdxtrace::itemU32).U32(v); }
    Payload& Screen() { return U8(kdxtrace::itemSurface).U8(kdxtrace::surfaceScreen); }
    Payload& Rect(int32_t l, int32_t t, int32_t r, int32_t b) {
        return U8(kdxtrace::itemRect).U32(l).U32(t).U32(r).U32(b);
    }
    Payload& Point(int32_t x, int32_t y) { return U8(kdxtrace::itemPoint).U32(x).U32(y); }
    Payload& Brush(uint32_t colour) { return U8(kdxtrace::itemBrush).U32(colour).U32(0); }
    // A subsystem bitmap item; hash 0 for pixels not kept.
    Payload& Bitmap(int32_t width, int32_t height, uint32_t format, int32_t delta, uint64_t hash, uint32_t size) {
        return U8(kdxtrace::itemSurface).U8(kdxtrace::surfaceBitmap).U32(width).U32(height).U32(format).U16(0).U16(1)
            .U32(delta).U32(7).U64(hash).U32(size);
    }
};

std::string Chunk(uint32_t tag, const std::string& payload) {
    std::string chunk;
    Put32(chunk, tag);
    Put32(chunk, static_cast<uint32_t>(payload.size()));
    chunk += payload;
    Put32(chunk, kdxtrace::CheckUpdate(kdxtrace::checkBasis, reinterpret_cast<const uint8_t*>(chunk.data()), chunk.size()));
    return chunk;
}

// A recorded start-up (up to the screen filled white) followed by calls
// made by hand, then the end record.
class CraftedTrace {
public:
    explicit CraftedTrace(const fs::path& output) {
        const fs::path recorded = output / "start.trace";
        std::string messages;
        EXPECT_EQ(Record("brush white solid #ffffff\nbitblt screen 0 0 320 240 brush=white\n", output, output, recorded,
                         messages),
                  kdxsim::ExitCode::Success)
            << messages;
        const std::string bytes = ReadText(recorded);
        // Everything before the shut-down's first call.
        size_t at = kdxtrace::headerSize;
        while (at + 8 <= bytes.size()) {
            auto u32 = [&](size_t i) {
                return uint32_t(uint8_t(bytes[i])) | uint32_t(uint8_t(bytes[i + 1])) << 8 |
                       uint32_t(uint8_t(bytes[i + 2])) << 16 | uint32_t(uint8_t(bytes[i + 3])) << 24;
            };
            const uint32_t tag = u32(at), length = u32(at + 4);
            if (tag == kdxtrace::tagEnd || (tag == kdxtrace::tagCall && u32(at + 12) == 3)) break;
            if (tag == kdxtrace::tagCall) next_ = u32(at + 8) + 1;
            at += 12 + length;
        }
        bytes_ = bytes.substr(0, at);
    }
    // A call of `entry` with `items` items; its result with `outputs`.
    uint32_t Call(uint32_t entry, uint32_t items, const Payload& arguments, uint32_t result = 1,
                  uint32_t outputs = 0, const Payload& handed = {}) {
        const uint32_t number = next_++;
        bytes_ += Chunk(kdxtrace::tagCall, Payload().U32(number).U32(entry).U32(0).U32(items).bytes + arguments.bytes);
        bytes_ += Chunk(kdxtrace::tagResult, Payload().U32(number).U32(result).U32(outputs).bytes + handed.bytes);
        return number;
    }
    void Blob(const std::vector<uint8_t>& pixels) {
        const uint64_t hash = kdxtrace::ContentHash(pixels.data(), pixels.size());
        bytes_ += Chunk(kdxtrace::tagBlob, Payload().U64(hash).U32(static_cast<uint32_t>(pixels.size())).bytes +
                                               std::string(pixels.begin(), pixels.end()));
    }
    void Loss(uint32_t call, uint32_t kind, uint32_t detail) {
        bytes_ += Chunk(kdxtrace::tagLoss, Payload().U32(call).U32(kind).U32(detail).bytes);
    }
    fs::path Write(const fs::path& path) const {
        std::ofstream(path, std::ios::binary) << bytes_ << Chunk(kdxtrace::tagEnd, Payload().U32(next_ - 1).bytes);
        return path;
    }

private:
    std::string bytes_;
    uint32_t next_ = 1;
};

// A DrvBitBlt from `source` (a bitmap item) to the screen's top-left 16 x 16.
Payload BlitFrom(const Payload& source, uint32_t rop = 0xCCCC) {
    Payload p;
    p.Screen();
    p.bytes += source.bytes;
    p.Null().Null().Null().Rect(0, 0, 16, 16).Point(0, 0).Null().Null().Null().Value(rop);
    return p;
}

// A DrvStrokePath of a two-point line with a style of `cstyle` entries
// that holds `entries` of them.
Payload StyledStroke(uint32_t cstyle, uint32_t entries) {
    Payload p;
    p.Screen();
    p.U8(kdxtrace::itemPath).U32(0).U32(1).U32(1).U32(3).U32(2).U32(0).U32(0).U32(160 << 4).U32(100 << 4);
    p.Null().Value(0).Brush(0).Null();
    p.U8(kdxtrace::itemLine).U32(8 /* LA_STYLED */).U32(0).U32(0).U32(1).U32(0).U32(cstyle).U32(entries);
    for (uint32_t i = 0; i < entries; ++i) p.U32(3);
    p.U32(0).Value(13 | 13 << 8);
    return p;
}

struct Case {
    const char* name;
    // Adds the calls after the start-up.
    void (*craft)(CraftedTrace& t);
    kdxsim::ExitCode code;
    const char* message;
};

const std::vector<uint8_t> pixels16(16 * 2 * 16, 0x42);

const Case cases[] = {
    // The same calls with honest numbers replay, and a bitmap is drawn from
    // its pixels.
    {"HonestCalls",
     [](CraftedTrace& t) {
         t.Call(7, 8, StyledStroke(2, 2));
         t.Blob(pixels16);
         t.Call(10, 11, BlitFrom(Payload().Bitmap(16, 16, 4, 32, kdxtrace::ContentHash(pixels16.data(), 512), 512)));
     },
     kdxsim::ExitCode::Success, "kdx-sim: wrote "},
    {"StyleCountBeyondItsEntries", [](CraftedTrace& t) { t.Call(7, 8, StyledStroke(1000, 2)); },
     kdxsim::ExitCode::FileError, "(DrvStrokePath): line attributes count 1000 style entries and hold 2"},
    {"BitmapWiderThanItsPixels",
     [](CraftedTrace& t) {
         t.Blob(pixels16);
         t.Call(10, 11, BlitFrom(Payload().Bitmap(64, 16, 4, 32, kdxtrace::ContentHash(pixels16.data(), 512), 512)));
     },
     kdxsim::ExitCode::FileError, "(DrvBitBlt): a 64 x 16 bitmap of format 4 with rows 32 bytes apart"},
    {"BitmapTallerThanItsPixels",
     [](CraftedTrace& t) {
         t.Blob(pixels16);
         t.Call(10, 11, BlitFrom(Payload().Bitmap(16, 64, 4, 32, kdxtrace::ContentHash(pixels16.data(), 512), 2048)));
     },
     kdxsim::ExitCode::FileError, "names pixels of 512 bytes, not 2048"},
    {"BitmapWithoutItsPixels",
     [](CraftedTrace& t) { t.Call(10, 11, BlitFrom(Payload().Bitmap(16, 16, 4, 32, 0x1234, 512))); },
     kdxsim::ExitCode::FileError, "names pixels the trace does not hold before it"},
    {"EscapeInputShorterThanItsSize",
     [](CraftedTrace& t) {
         t.Call(26, 6, Payload().Null().Value(6201).Value(4096).U8(kdxtrace::itemBytes).U32(4).U32(0).Value(0).Null(), 0,
                1, Payload().Null());
     },
     kdxsim::ExitCode::FileError, "(DrvEscape): its input (bytes) holds 4, its size says 4096"},
    {"ColoursShorterThanTheirCount",
     [](CraftedTrace& t) {
         t.Call(18, 4, Payload().Value(2).Value(256).U8(kdxtrace::itemWords).U32(2).U32(0).U32(0).Value(0xFF));
     },
     kdxsim::ExitCode::FileError, "(DrvRealizeColor): its colour list (entries) holds 2, its size says 256"},
    {"ItemOfTheWrongKind", [](CraftedTrace& t) { t.Call(9, 5, Payload().Screen().Rect(0, 0, 1, 1).Null().Null().Value(0)); },
     kdxsim::ExitCode::FileError, "(DrvPaint): item 2 is of kind 2, not what its place takes"},
    // A tiny trace naming three huge bitmaps whose pixels were not kept.
    {"HugeBitmapsNotKept",
     [](CraftedTrace& t) {
         // Target, source and mask: three 8-bpp surfaces in one call.
         Payload r;
         r.Bitmap(16384, 16384, 3, 16384, 0, 0).Bitmap(16384, 16384, 3, 16384, 0, 0).Bitmap(16384, 16384, 3, 16384, 0, 0);
         r.Null().Null().Rect(0, 0, 16, 16).Point(0, 0).Point(0, 0).Brush(0).Null().Value(0xAACC);
         t.Call(10, 11, r);
     },
     kdxsim::ExitCode::DriverFailed, "beyond its limit of 512 MiB"},
    {"PixelsNotKept", [](CraftedTrace& t) { t.Call(10, 11, BlitFrom(Payload().Bitmap(16, 16, 4, 32, 0, 0))); },
     kdxsim::ExitCode::Success, "(DrvBitBlt): the recorder did not keep the pixels of a 16 x 16 bitmap of format 4"},
    // A call the recorder left out keeps its number; the replay goes past it.
    {"CallLeftOut",
     [](CraftedTrace& t) {
         t.Call(26, 1, Payload().U8(kdxtrace::itemOmitted).U32(kdxtrace::omitTooLarge).U64(300ull << 20), 0);
         t.Call(7, 8, StyledStroke(2, 2));
     },
     kdxsim::ExitCode::Success, "(DrvEscape): its arguments were left out (its record, 300 MiB or more, is larger"},
    {"LossSaid",
     [](CraftedTrace& t) {
         const uint32_t n = t.Call(7, 8, StyledStroke(2, 2));
         t.Loss(n, kdxtrace::lossClipRects, 1048576);
     },
     kdxsim::ExitCode::Success, "(DrvStrokePath): the clip region's rectangles were kept only up to the first 1048576"},
};

class CraftedReplay : public ::testing::TestWithParam<Case> {};

TEST_P(CraftedReplay, ReadsOnlyWhatTheTraceHolds) {
    const Case& c = GetParam();
    const fs::path output = OutputDirectory(std::string("crafted-") + c.name);
    CraftedTrace trace(output);
    c.craft(trace);
    kdxsim::ReplayOptions replay;
    replay.trace = trace.Write(output / "crafted.trace").string();
    replay.outputDirectory = output.string();
    std::string messages;
    EXPECT_EQ(Replay(replay, messages), c.code) << messages;
    EXPECT_NE(messages.find(c.message), std::string::npos) << messages;
    if (c.code == kdxsim::ExitCode::FileError) {
        EXPECT_NE(messages.find("refused (corrupt, status 2): call "), std::string::npos) << messages;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, CraftedReplay, ::testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
