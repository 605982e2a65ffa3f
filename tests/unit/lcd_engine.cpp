// The LCD engine on its own: construction from the registry and the mapped
// frame buffer, every way construction can fail, and the operations the
// driver interface cannot reach with arbitrary arguments (surface creation,
// palette range, line function choice).
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "ddi/module_state.h"
#include "device/kaveltadisp.h"
#include "platform_control.h"
#include "raster/draw_line.h"
#include "raster/line_params.h"

namespace {

using namespace kdxplatform;

// Most tests here leave registryPath alone, so the engine finds its settings under this key. A
// test that removes or changes it must do so before an engine is constructed, because the
// constructor reads the values.
const std::u16string defaultKey = u"Drivers\\Display\\KAVELTA\\CONFIG";
constexpr uint32_t frameAddress = 0x8C000000u;
constexpr size_t mappingSize = 0x40000;
// 320 pixels of 2 bytes make a row of 640, and 240 rows make 153600. The mapping of 0x40000 bytes
// (262144) leaves 108544 bytes behind the frame in which a clear that runs too far would show.
constexpr size_t visibleBytes = 153600;
constexpr uint8_t untouched = 0xA5;
const std::string mappedMessage = "--KAVELTADISP::InitializeHardware\r\n";

// A registry and video memory as the device has them; the video memory is
// filled with a pattern so that every byte the engine writes shows.
class LcdEngine : public ::testing::Test {
protected:
    // ResetAll has to come first, since the registry values and video memory set up after it are
    // the state every test starts from. The pattern is written last, so anything else found in the
    // memory later came from the engine.
    void SetUp() override {
        ResetAll();
        RegistrySetDword(defaultKey, u"LCDVirtualFrameBase", frameAddress);
        RegistrySetDword(defaultKey, u"LCDPhysicalFrameBase", 0xA0000000u);
        ASSERT_TRUE(RegisterVideoMemory(frameAddress, mappingSize));
        video = VideoMemoryView(frameAddress);
        std::memset(video, untouched, mappingSize);
    }
    // An engine that is a local of the test body is already destroyed when this runs, so misuse of
    // the platform calls by its destructor is counted too.
    void TearDown() override { EXPECT_EQ(MisuseCount(), 0u) << MisuseLog(); }

    // The first offset in [begin, end) of video memory that does not hold
    // value, or end.
    size_t FirstOtherThan(uint8_t value, size_t begin, size_t end) const {
        // Returning end when all bytes match lets a test compare the result with end. On failure
        // the message then shows the offset of the first wrong byte instead of a bare false.
        for (size_t i = begin; i < end; ++i)
            if (video[i] != value) return i;
        return end;
    }

    uint8_t* video = nullptr;
};

// The frame must be zero and everything behind it still 0xA5, which fixes the extent of the clear
// from both sides: one byte too few or too many fails one of the two scans.
TEST_F(LcdEngine, ConstructionMapsTheFrameBufferAndClearsTheVisibleFrame) {
    KAVELTADISP engine;
    ASSERT_TRUE(engine.Constructed());
    EXPECT_EQ(FirstOtherThan(0, 0, visibleBytes), visibleBytes);
    // The mapping is larger than the frame; the rest is not touched.
    EXPECT_EQ(FirstOtherThan(untouched, visibleBytes, mappingSize), mappingSize);
    // The engine's writes reach the video memory.
    engine.frameBuffer[1234] = 0x5A;
    // The last byte of the mapping is reached through frameBuffer as well, so the engine must map
    // the whole 0x40000 bytes and not just the 153600 it shows.
    engine.frameBuffer[mappingSize - 1] = 0x3C;
    EXPECT_EQ(video[1234], 0x5A);
    EXPECT_EQ(video[mappingSize - 1], 0x3C);

    // The whole log is compared, so a second message fails as well as a missing one. The registry
    // key must be closed again while the engine is still alive, whereas the one reservation stays
    // until destruction.
    EXPECT_EQ(DebugLog(), mappedMessage);
    EXPECT_EQ(ReservationCount(), 1u);
    EXPECT_EQ(RegistryOpenKeyCount(), 0u);
    EXPECT_EQ(frameBase, frameAddress);
}

TEST_F(LcdEngine, ConstructionSetsTheFixedModeScreenAndCursorState) {
    KAVELTADISP engine;
    ASSERT_TRUE(engine.Constructed());
    EXPECT_EQ(engine.screenWidth, 320);
    EXPECT_EQ(engine.screenHeight, 240);
    EXPECT_EQ(engine.frameStride, 640);
    EXPECT_EQ(engine.frameBitsPerPixel, 16);
    EXPECT_EQ(engine.frameBufferSize, 153600);
    // currentMode points into the engine object itself, so the pointer is good only as long as the
    // engine lives.
    EXPECT_EQ(engine.currentMode, &engine.modeInfo);
    const ModeInfo& mode = engine.modeInfo;
    EXPECT_EQ(mode.modeId, 0);
    EXPECT_EQ(mode.width, 320);
    EXPECT_EQ(mode.height, 240);
    EXPECT_EQ(mode.bitsPerPixel, 16);
    EXPECT_EQ(mode.frequency, 60);
    EXPECT_EQ(mode.format, Format16Bpp);

    ASSERT_NE(engine.primarySurface, nullptr);
    const EngineSurface& screen = *engine.primarySurface;
    // The primary surface shares the engine's mapped memory instead of having a block of its own,
    // hence ownsBits of 0: the pixels go away with the mapping, not with the surface.
    EXPECT_EQ(screen.bits, engine.frameBuffer);
    EXPECT_EQ(screen.width, 320);
    EXPECT_EQ(screen.height, 240);
    EXPECT_EQ(screen.stride, 640);
    EXPECT_EQ(screen.format, Format16Bpp);
    EXPECT_EQ(screen.ownsBits, 0u);
    EXPECT_EQ(engine.primarySurfaceHandle, nullptr);

    EXPECT_EQ(engine.cursorDisabled, 1u);
    EXPECT_EQ(engine.cursorShown, 0u);
    EXPECT_EQ(engine.cursorRemoved, 0u);
    // The four edges are joined with OR, which gives 0 only if each of them is 0.
    EXPECT_EQ(engine.cursorRect.left | engine.cursorRect.top | engine.cursorRect.right | engine.cursorRect.bottom, 0);
    EXPECT_EQ(engine.saveUnder, nullptr);
    EXPECT_EQ(engine.xorMask, nullptr);
    EXPECT_EQ(engine.andMask, nullptr);
}

TEST_F(LcdEngine, DestructionReleasesTheMapping) {
    {
        // The inner scope ends the engine's life before the reservation count is read again.
        KAVELTADISP engine;
        ASSERT_TRUE(engine.Constructed());
        ASSERT_EQ(ReservationCount(), 1u);
    }
    EXPECT_EQ(ReservationCount(), 0u);
    // The host still sees what the engine left in video memory.
    EXPECT_EQ(video[0], 0);
}

TEST_F(LcdEngine, TheKeyComesFromTheRegistryPath) {
    const std::u16string otherKey = u"Drivers\\Display\\Other";
    // With the default key gone, construction can succeed only by following registryPath. The
    // physical address is 0 here and is still accepted: the value has to be present, but zero does
    // not count as a failure.
    RegistryRemoveKey(defaultKey);
    RegistrySetDword(otherKey, u"LCDVirtualFrameBase", frameAddress);
    RegistrySetDword(otherKey, u"LCDPhysicalFrameBase", 0);
    // The extra character copies the terminating zero. Without it the tail of a longer path
    // already in registryPath would remain behind the new one.
    std::memcpy(registryPath, otherKey.c_str(), (otherKey.size() + 1) * sizeof(WCHAR));
    KAVELTADISP engine;
    EXPECT_TRUE(engine.Constructed());
}

TEST_F(LcdEngine, AnAddressOfAnotherTypeIsUsedWithoutThePhysicalValue) {
    // Four bytes of another type are taken as they are, and the physical
    // value is then not asked for.
    const uint32_t address = frameAddress;
    // The type alone differs from the usual setup; the four bytes are the same address. Removing
    // the physical value makes construction fail if the engine still insists on it.
    RegistrySetValue(defaultKey, u"LCDVirtualFrameBase", REG_BINARY, &address, sizeof(address));
    RegistryRemoveValue(defaultKey, u"LCDPhysicalFrameBase");
    // Counting starts after the arrangement, so the single query expected below is the
    // constructor's own.
    ResetCallCounts();
    KAVELTADISP engine;
    EXPECT_TRUE(engine.Constructed());
    EXPECT_EQ(frameBase, frameAddress);
    EXPECT_EQ(CallCount("RegQueryValueExW"), 1u);
}

// Every way construction fails: nothing stays mapped or reserved, no key stays
// open, no message is written and the video memory is not touched.
struct FailureCase {
    // The name becomes the suffix of the test's name, for which gtest wants unique names of
    // letters, digits and underscores.
    const char* name;
    // Runs after SetUp, so each case breaks one thing in a configuration that would otherwise
    // work.
    std::function<void()> arrange;
};

// gtest finds this overload by argument lookup and prints the case's name in its messages instead
// of the raw bytes of the struct.
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class LcdEngineFailure : public LcdEngine, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(LcdEngineFailure, LeavesNothingBehind) {
    GetParam().arrange();
    {
        // The failed engine is destroyed before the counts are read, so both its constructor's
        // cleanup and its destructor are covered. A destructor that released something a second
        // time would be reported through the misuse count in TearDown.
        KAVELTADISP engine;
        EXPECT_FALSE(engine.Constructed());
        EXPECT_EQ(engine.primarySurface, nullptr);
    }
    EXPECT_EQ(ReservationCount(), 0u);
    EXPECT_EQ(RegistryOpenKeyCount(), 0u);
    EXPECT_EQ(DebugLog(), "");
    // The pattern can be compared only while the memory is registered; a null view skips the scan.
    if (VideoMemoryView(frameAddress)) {
        EXPECT_EQ(FirstOtherThan(untouched, 0, mappingSize), mappingSize);
    }
}

// The cases follow the order of construction: open the key, read the virtual and then the physical
// address, reserve address space, map the memory. The numbers given to FailNthCall depend on that
// order, so an added or moved registry read changes which step they hit. The last case asks for an
// address 0x100000 beyond the registered one, well past the 0x40000 bytes that exist there.
INSTANTIATE_TEST_SUITE_P(
    EveryStep, LcdEngineFailure,
    ::testing::Values(
        FailureCase{"KeyMissing", [] { RegistryRemoveKey(defaultKey); }},
        FailureCase{"KeyCannotBeOpened", [] { FailNthCall("RegOpenKeyExW", 1); }},
        FailureCase{"VirtualAddressMissing", [] { RegistryRemoveValue(defaultKey, u"LCDVirtualFrameBase"); }},
        FailureCase{"PhysicalAddressMissing", [] { RegistryRemoveValue(defaultKey, u"LCDPhysicalFrameBase"); }},
        FailureCase{"VirtualAddressLongerThanFourBytes",
                    [] {
                        // Eight bytes do not fit a 32-bit address, so this must fail although its
                        // type is the one that is accepted with four bytes.
                        const uint64_t address = frameAddress;
                        RegistrySetValue(defaultKey, u"LCDVirtualFrameBase", REG_BINARY, &address, sizeof(address));
                    }},
        FailureCase{"FirstReadFails", [] { FailNthCall("RegQueryValueExW", 1); }},
        FailureCase{"SecondReadFails", [] { FailNthCall("RegQueryValueExW", 2); }},
        FailureCase{"NoAddressSpace", [] { FailNthCall("VirtualAlloc", 1); }},
        FailureCase{"MappingRefused", [] { FailNthCall("VirtualCopy", 1); }},
        FailureCase{"NoVideoMemoryAtTheAddress", [] { UnregisterVideoMemory(frameAddress); }},
        FailureCase{"VideoMemoryElsewhere",
                    [] { RegistrySetDword(defaultKey, u"LCDVirtualFrameBase", frameAddress + 0x100000); }}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

// The operations below work on a constructed engine.
class LcdEngineOperations : public LcdEngine {
protected:
    // The base setup must run first, because constructing the engine already needs the registry
    // values and the video memory.
    void SetUp() override {
        LcdEngine::SetUp();
        engine = std::make_unique<KAVELTADISP>();
        ASSERT_TRUE(engine->Constructed());
    }
    std::unique_ptr<KAVELTADISP> engine;
};

TEST_F(LcdEngineOperations, QueryModeGivesTheOneMode) {
    EXPECT_EQ(engine->ModeCount(), 1);
    ModeInfo mode{};
    ASSERT_EQ(engine->QueryMode(&mode, 0), S_OK);
    EXPECT_EQ(mode.modeId, 0);
    EXPECT_EQ(mode.width, 320);
    EXPECT_EQ(mode.height, 240);
    EXPECT_EQ(mode.bitsPerPixel, 16);
    EXPECT_EQ(mode.frequency, 60);
    EXPECT_EQ(mode.format, Format16Bpp);
    for (int32_t index : {1, -1, 2}) {
        // The sevens make a write visible: a refused index must leave the caller's structure as it
        // was. Index 0 is the only one accepted, so 1 already lies beyond the end.
        ModeInfo other{7, 7, 7, 7, 7, Format1Bpp};
        EXPECT_EQ(engine->QueryMode(&other, index), E_INVALIDARG) << index;
        EXPECT_EQ(other.modeId, 7);
        EXPECT_EQ(other.width, 7);
        EXPECT_EQ(other.format, Format1Bpp);
    }
}

// EngCreatePalette as the graphics subsystem would answer it, recording its
// arguments.
struct PaletteCall {
    int calls = 0;
    ULONG mode = 0, count = 0;
    ULONG* colors = nullptr;
    FLONG red = 0, green = 0, blue = 0;
};
// The callback is a plain function pointer with no context argument, so its record has to live at
// namespace scope.
PaletteCall paletteCall;
// A recognisable non-null value that is only compared here, never dereferenced.
const HPALETTE createdPalette = reinterpret_cast<HPALETTE>(static_cast<uintptr_t>(0x5150));

HPALETTE RecordingCreatePalette(ULONG mode, ULONG count, ULONG* colors, FLONG red, FLONG green, FLONG blue) {
    paletteCall.calls++;
    paletteCall.mode = mode;
    paletteCall.count = count;
    paletteCall.colors = colors;
    paletteCall.red = red;
    paletteCall.green = green;
    paletteCall.blue = blue;
    return createdPalette;
}

TEST_F(LcdEngineOperations, ApplyModeHandsOutTheBitFieldPalette) {
    // The callback must be in place before ApplyMode, which calls through this table as soon as a
    // handle is asked for.
    engineCallbacks.EngCreatePalette = RecordingCreatePalette;
    HPALETTE palette = nullptr;
    ASSERT_EQ(engine->ApplyMode(0, &palette), S_OK);
    EXPECT_EQ(palette, createdPalette);
    EXPECT_EQ(paletteCall.calls, 1);
    EXPECT_EQ(paletteCall.mode, PAL_MODE_BITFIELDS);
    EXPECT_EQ(paletteCall.count, 0u);
    EXPECT_EQ(paletteCall.colors, nullptr);
    // The masks split the 16 bits into 5 red, 6 green and 5 blue without overlap. They describe
    // the colours completely, which is why the count is 0 and the colour pointer null.
    EXPECT_EQ(paletteCall.red, 0xF800u);
    EXPECT_EQ(paletteCall.green, 0x07E0u);
    EXPECT_EQ(paletteCall.blue, 0x001Fu);

    // No handle wanted: no palette is created.
    EXPECT_EQ(engine->ApplyMode(0, nullptr), S_OK);
    EXPECT_EQ(paletteCall.calls, 1);

    // A wrong mode id is refused before any palette is made: the call count stays at 1 and the
    // caller's handle is not overwritten, with or without a handle pointer.
    HPALETTE kept = createdPalette;
    EXPECT_EQ(engine->ApplyMode(1, &kept), E_INVALIDARG);
    EXPECT_EQ(engine->ApplyMode(1, nullptr), E_INVALIDARG);
    EXPECT_EQ(kept, createdPalette);
    EXPECT_EQ(paletteCall.calls, 1);
}

TEST_F(LcdEngineOperations, LoadPaletteChecksTheRangeOnly) {
    const PALETTEENTRY entries[256] = {};
    // The rule is first + count <= 256. 200 + 56 gives 256 and passes, 200 + 57 gives 257 and
    // fails; 256 + 0 is an empty range at the very end and passes. 0xFF00 + 0x0100 would be 0 in
    // 16 bits, so the sum has to be formed in a wider type.
    const struct {
        uint16_t first, count;
        HRESULT status;
    } cases[] = {
        {200, 56, S_OK},          {200, 57, E_INVALIDARG}, {0, 256, S_OK},           {0, 257, E_INVALIDARG},
        {255, 1, S_OK},           {256, 0, S_OK},          {256, 1, E_INVALIDARG},   {0, 0, S_OK},
        // A sum that would wrap in 16 bits is still beyond 256.
        {0xFFFF, 0xFFFF, E_INVALIDARG}, {0xFF00, 0x0100, E_INVALIDARG},
    };
    for (const auto& c : cases)
        EXPECT_EQ(engine->LoadPalette(entries, c.first, c.count), c.status) << c.first << " + " << c.count;
    EXPECT_EQ(engine->LoadPalette(nullptr, 0, 1), E_INVALIDARG);
    // A null pointer is refused even for an empty range that would pass with real entries.
    EXPECT_EQ(engine->LoadPalette(nullptr, 0, 0), E_INVALIDARG);
}

TEST_F(LcdEngineOperations, FixedAnswers) {
    EXPECT_EQ(engine->InVerticalBlank(), 0);
    EXPECT_EQ(engine->GraphicsCaps(), 0x1000000u);
    EXPECT_EQ(engine->ReservedE(), 0);
    EXPECT_FALSE(engine->IsPalettized());
    uint32_t base = 0, size = 0;
    engine->QueryVideoMemory(&base, &size);
    // The registry value itself, not the address it is mapped at.
    EXPECT_EQ(base, frameAddress);
    EXPECT_EQ(size, 153600u);
    // Both outputs start with values other than the expected ones, so the test shows that the call
    // really writes null and 0.
    const PALETTEENTRY* entries = defaultPalette;
    uint16_t count = 9;
    EXPECT_EQ(engine->GetDefaultPalette(&entries, &count), 1);
    EXPECT_EQ(entries, nullptr);
    EXPECT_EQ(count, 0);
}

TEST_F(LcdEngineOperations, CreateSurfaceAllocatesSystemMemorySurfaces) {
    // Each stride is the row's bits rounded up to whole 32-bit words. Three pixels at 24 bits are
    // 9 bytes and become 12; 33 pixels at 1 bit need a second word and become 8. A surface of 0 by
    // 0 is still created and has a non-null bits pointer.
    const struct {
        int32_t width, height;
        PixelFormat format;
        int32_t stride;
    } cases[] = {
        {3, 2, Format24Bpp, 12},  {1, 1, Format1Bpp, 4},   {5, 3, Format4Bpp, 4},     {33, 1, Format1Bpp, 8},
        {7, 2, Format2Bpp, 4},    {5, 5, Format8Bpp, 8},   {320, 240, Format16Bpp, 640}, {3, 1, Format16Bpp, 8},
        {3, 1, Format32Bpp, 12},  {2, 2, Format16BppAlt, 4}, {0, 0, Format16Bpp, 0},
    };
    for (uint32_t flags : {0u, 2u}) {
        for (const auto& c : cases) {
            EngineSurface* surface = nullptr;
            ASSERT_EQ(engine->CreateSurface(&surface, c.width, c.height, c.format, flags), S_OK)
                << c.width << "x" << c.height << " format " << c.format;
            ASSERT_NE(surface, nullptr);
            EXPECT_NE(surface->bits, nullptr);
            EXPECT_EQ(surface->stride, c.stride) << c.width << " pixels, format " << c.format;
            EXPECT_EQ(surface->width, c.width);
            EXPECT_EQ(surface->height, c.height);
            EXPECT_EQ(surface->format, c.format);
            EXPECT_EQ(surface->ownsBits, 1u);
            // Every byte of the block is writable (checked by the sanitizer
            // build).
            std::memset(surface->bits, 0x11, static_cast<size_t>(c.stride) * static_cast<size_t>(c.height));
            // The caller owns the surface, and with ownsBits set the pixel block belongs to it.
            delete surface;
        }
    }
}

TEST_F(LcdEngineOperations, CreateSurfaceRefusesWhatItCannotMake) {
    // Any non-null pointer would do: the output starts with it, so the loop can tell a call that
    // sets null on failure from one that leaves the output alone.
    const EngineSurface* const sentinel = engine->primarySurface;
    // Bit 0 of the flags asks for video memory and is refused even together with bit 1. Among the
    // sizes, 0x2AAAAAAB pixels of 3 bytes are 2^31 + 1 bytes, just too many for a signed stride,
    // and 0x8000 pixels of 4 bytes times 0x4000 rows are exactly 2^31. With 0x10000 by 0x10000 the
    // product is 2^34, whose low 32 bits are 0 and would pass for an empty surface.
    const struct {
        const char* what;
        int32_t width, height;
        PixelFormat format;
        uint32_t flags;
        HRESULT status;
    } cases[] = {
        {"video memory", 3, 2, Format16Bpp, 1, E_OUTOFMEMORY},
        {"video and system memory", 3, 2, Format16Bpp, 3, E_OUTOFMEMORY},
        {"no format", 3, 2, FormatNone, 2, E_INVALIDARG},
        {"run-length format", 3, 2, FormatRunLength, 2, E_INVALIDARG},
        {"format beyond the table", 3, 2, static_cast<PixelFormat>(10), 2, E_INVALIDARG},
        {"negative format", 3, 2, static_cast<PixelFormat>(-1), 2, E_INVALIDARG},
        {"negative width", -1, 2, Format16Bpp, 2, E_OUTOFMEMORY},
        {"negative height", 3, -1, Format16Bpp, 2, E_OUTOFMEMORY},
        {"stride overflows", INT32_MAX, 1, Format32Bpp, 2, E_OUTOFMEMORY},
        {"stride overflows at 24 bpp", 0x2AAAAAAB, 1, Format24Bpp, 2, E_OUTOFMEMORY},
        {"stride times height overflows 32 bits", 0x10000, 0x10000, Format32Bpp, 2, E_OUTOFMEMORY},
        {"stride times height overflows 31 bits", 0x8000, 0x4000, Format32Bpp, 2, E_OUTOFMEMORY},
        {"stride times height overflows 64 bits", 0x20000000, INT32_MAX, Format32Bpp, 2, E_OUTOFMEMORY},
    };
    for (const auto& c : cases) {
        EngineSurface* surface = const_cast<EngineSurface*>(sentinel);
        EXPECT_EQ(engine->CreateSurface(&surface, c.width, c.height, c.format, c.flags), c.status) << c.what;
        EXPECT_EQ(surface, nullptr) << c.what;
    }
}

// Never called; its address marks a lineFunction that PrepareLine has left alone.
HRESULT SentinelLine(DisplayEngine*, const LineParams*) { return S_OK; }

TEST_F(LcdEngineOperations, PrepareLineChoosesTheLineFunction) {
    uint8_t pixels[64] = {};
    // Four rows of 16 bytes fill the 64 bytes of pixels exactly.
    EngineSurface bitmap(4, 4, pixels, 16, Format32Bpp);
    // Only phases 0 and 1 choose a function, and the destination decides which: the primary
    // surface gets CursorAwareLine, another surface DrawLine. Every other phase still answers S_OK
    // and keeps the function already set.
    const struct {
        int32_t phase;
        bool onScreen;
        LineFunction expected;
    } cases[] = {
        {0, true, CursorAwareLine},        {1, true, CursorAwareLine},     {0, false, DrawLine},
        {1, false, DrawLine},              {3, true, SentinelLine},        {3, false, SentinelLine},
        {2, true, SentinelLine},           {-1, false, SentinelLine},
    };
    for (const auto& c : cases) {
        LineParams params{};
        params.lineFunction = SentinelLine;
        params.dest = c.onScreen ? engine->primarySurface : &bitmap;
        EXPECT_EQ(engine->PrepareLine(&params, c.phase), S_OK);
        EXPECT_EQ(params.lineFunction, c.expected) << "phase " << c.phase << (c.onScreen ? " on" : " off") << " screen";
    }
}

}  // namespace
