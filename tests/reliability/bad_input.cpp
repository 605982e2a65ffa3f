// Values from outside the driver, one table per entry point that takes them:
// escapes with missing or short buffers, palette ranges, pointer shapes,
// device bitmap sizes and format codes, mode records, DrvEnableDriver's
// version and size, registry values of the wrong type or size (the frame
// base and the antialiasing setting), and DisplayInit paths of every length. Each case must give its clear result,
// and nothing outside the buffers it is given may be read or written:
// buffers are heap blocks of exactly the size announced (the sanitizer
// builds catch any access past them) or carry guard bands that are checked.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "host/host.h"
#include "platform_control.h"

namespace {

using namespace kdxhost;
using kdxplatform::LiveAllocations;

constexpr ULONG escapeFailed = 0xFFFFFFFF;
const HBITMAP bitmapFailed = reinterpret_cast<HBITMAP>(static_cast<uintptr_t>(0xFFFFFFFFu));

class BadInput : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(display.Open()) << display.Error(); }
    void TearDown() override {
        EXPECT_EQ(kdxplatform::MisuseCount(), 0u) << kdxplatform::MisuseLog();
        EXPECT_EQ(UnknownRecordCount(), 0u);
    }
    Display display;
};

// A block of exactly `size` bytes (none at all when absent), filled with a
// known byte.
std::unique_ptr<uint8_t[]> Block(bool present, size_t size, uint8_t fill) {
    if (!present) return nullptr;
    std::unique_ptr<uint8_t[]> block(new uint8_t[size]);
    std::memset(block.get(), fill, size);
    return block;
}

TEST_F(BadInput, EscapeBuffers) {
    const struct {
        const char* what;
        ULONG code;
        ULONG inSize;
        bool input;
        ULONG outSize;
        bool output;
        ULONG result;
        bool answerWritten;
    } cases[] = {
        {"query, no input", QUERYESCSUPPORT, 4, false, 0, false, 0, false},
        {"query, input of 0 bytes", QUERYESCSUPPORT, 0, true, 0, false, 0, false},
        {"query, input of 3 bytes", QUERYESCSUPPORT, 3, true, 0, false, 0, false},
        {"query, input of 4 bytes", QUERYESCSUPPORT, 4, true, 0, false, 1, false},
        {"query, input of 5 bytes", QUERYESCSUPPORT, 5, true, 0, false, 1, false},
        {"set, no input", 6201, 4, false, 0, false, 0, false},
        {"set, input of 1 byte", 6201, 1, true, 0, false, 0, false},
        {"set, input of 4 bytes", 6201, 4, true, 0, false, 0, false},
        {"get, no output", 6202, 0, false, 4, false, escapeFailed, false},
        {"get, output of 0 bytes", 6202, 0, false, 0, true, escapeFailed, false},
        {"get, output of 3 bytes", 6202, 0, false, 3, true, escapeFailed, false},
        {"get, output of 4 bytes", 6202, 0, false, 4, true, 0, true},
        {"get, output of 9 bytes", 6202, 0, false, 9, true, 0, true},
        {"other code, nothing", 77, 0, false, 0, false, 0, false},
        {"other code, short buffers", 77, 2, true, 2, true, 0, false},
    };
    for (const auto& c : cases) {
        // The query asks about 6202 (answered here) when it can be read.
        auto input = Block(c.input, c.inSize, 0);
        if (input && c.inSize >= 4) {
            const uint32_t asked = c.code == QUERYESCSUPPORT ? 6202 : 5;
            std::memcpy(input.get(), &asked, 4);
        }
        auto output = Block(c.output, c.outSize, 0xEE);
        EXPECT_EQ(display.DrvEscape(display.Screen(), c.code, c.inSize, input.get(), c.outSize, output.get()),
                  c.result)
            << c.what;
        if (!output) continue;
        for (ULONG i = 0; i < c.outSize; ++i) {
            const bool answer = c.answerWritten && i < 4;
            const uint8_t expected = answer ? uint8_t(1500u >> (8 * i)) : 0xEE;
            EXPECT_EQ(output[i], expected) << c.what << ": output byte " << i;
        }
    }
}

TEST_F(BadInput, PaletteRanges) {
    // More entries than any range asks for, so every count is delivered.
    std::vector<ULONG> entries(0x10010);
    for (size_t i = 0; i < entries.size(); ++i) entries[i] = ULONG(i * 0x010101 & 0xFFFFFF);
    Palette palette(entries);
    const struct {
        const char* what;
        ULONG first, count;
        BOOL result;
    } cases[] = {
        {"the whole palette", 0, 256, TRUE},
        {"the last entry", 255, 1, TRUE},
        {"no colours", 0, 0, FALSE},
        {"257 colours", 0, 257, FALSE},
        {"first + count 257", 250, 7, FALSE},
        {"first past the end", 256, 1, FALSE},
        {"first at the 16-bit limit", 0xFFFF, 1, FALSE},
        {"first taken at 16 bits, into range", 0x10000, 4, TRUE},
        {"first + count overflows 32 bits", 0xFFFFFFFF, 2, FALSE},
        {"count at the 32-bit limit", 0, 0xFFFFFFFF, FALSE},
        {"count that wraps at 16 bits", 0, 0x10001, FALSE},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(display.DrvSetPalette(&palette, 0, c.first, c.count), c.result) << c.what;
    }
}

TEST_F(BadInput, PointerShapes) {
    const size_t baseline = LiveAllocations();
    const struct {
        const char* what;
        int32_t width, height;
        ULONG code;
        ULONG result;
    } cases[] = {
        {"empty", 0, 0, BMF_1BPP, SPS_ACCEPT_NOEXCLUDE},
        {"no rows", 32, 0, BMF_1BPP, SPS_ACCEPT_NOEXCLUDE},
        {"one row, halved to none", 32, 1, BMF_1BPP, SPS_ACCEPT_NOEXCLUDE},
        {"narrower than a byte", 7, 14, BMF_1BPP, SPS_ACCEPT_NOEXCLUDE},
        {"odd width and height", 33, 65, BMF_1BPP, SPS_ACCEPT_NOEXCLUDE},
        {"wider than the screen", 512, 64, BMF_1BPP, SPS_ACCEPT_NOEXCLUDE},
        {"taller than the screen", 32, 1024, BMF_1BPP, SPS_ACCEPT_NOEXCLUDE},
        {"an 8-bpp mask", 16, 32, BMF_8BPP, SPS_ACCEPT_NOEXCLUDE},
    };
    for (const auto& c : cases) {
        Bitmap mask(c.width, c.height, c.code);
        mask.Fill(1);
        EXPECT_EQ(display.DrvSetPointerShape(display.Screen(), &mask, nullptr, nullptr, 0, 0, 100, 100, nullptr, 0),
                  c.result)
            << c.what;
        display.DrvMovePointer(display.Screen(), 300, 220, nullptr);
        display.DrvMovePointer(display.Screen(), -1, -1, nullptr);
        EXPECT_TRUE(mask.GuardsIntact()) << c.what;
    }
    // Sizes whose buffers cannot be had: the record claims rows the memory
    // behind it does not hold, so the shape must be refused before a row
    // is read.
    Bitmap small(8, 8, BMF_1BPP);
    const struct {
        const char* what;
        LONG width, height;
    } huge[] = {
        {"width times height overflows 32 bits", 0x10000, 0x20000},
        {"three buffers overflow", 0x7FFFFFF8, 0x7FFFFFFE},
        {"most negative height", 64, INT32_MIN},
        {"negative width", -64, 64},
    };
    for (const auto& c : huge) {
        SURFOBJ record = *small.Surface();
        record.sizlBitmap = SIZEL{c.width, c.height};
        EXPECT_EQ(display.DrvSetPointerShape(display.Screen(), &record, nullptr, nullptr, 0, 0, 50, 50, nullptr, 0),
                  SPS_ERROR)
            << c.what;
        display.DrvMovePointer(display.Screen(), 10, 10, nullptr);
    }
    display.DrvSetPointerShape(display.Screen(), nullptr, nullptr, nullptr, 0, 0, 0, 0, nullptr, 0);
    EXPECT_EQ(LiveAllocations(), baseline) << "pointer buffers are released when the pointer is disabled";
    std::vector<uint32_t> black(size_t{panelWidth} * panelHeight, 0);
    EXPECT_EQ(ValuesOf(display.ScreenPixels()), black) << "no pointer is left on the screen";
}

TEST_F(BadInput, DeviceBitmapSizesAndFormats) {
    const size_t baseline = LiveAllocations();
    const struct {
        const char* what;
        LONG width, height;
        bool accepted;  // for a drawable format code
    } sizes[] = {
        {"1 x 1", 1, 1, true},          {"odd", 33, 17, true},
        {"empty", 0, 0, true},          {"no width", 0, 5, true},
        {"no rows", 5, 0, true},       {"negative width", -1, 5, false},
        {"negative height", 5, -7, false}, {"most negative", INT32_MIN, INT32_MIN, false},
        {"huge", 0x40000, 0x40000, false}, {"largest", INT32_MAX, INT32_MAX, false},
    };
    for (ULONG code = 0; code <= 12; ++code) {
        const bool drawable = code >= BMF_1BPP && code <= BMF_2BPP && code != BMF_4RLE && code != BMF_8RLE;
        for (const auto& s : sizes) {
            const HBITMAP handle = display.DrvCreateDeviceBitmap(SIZEL{s.width, s.height}, code);
            const bool accepted = handle != bitmapFailed && handle != nullptr;
            EXPECT_EQ(accepted, drawable && s.accepted) << s.what << ", code " << code;
            if (accepted) {
                SURFOBJ* surface = FindDeviceSurface(reinterpret_cast<HSURF>(handle));
                ASSERT_NE(surface, nullptr) << s.what << ", code " << code;
                display.DrvDeleteDeviceBitmap(surface->dhsurf);
            }
            EXPECT_EQ(LiveAllocations(), baseline) << s.what << ", code " << code;
        }
    }
}

TEST_F(BadInput, ModeRecords) {
    const struct {
        const char* what;
        WORD driverExtra;
        int32_t modeId;
        bool enabled;
        bool paletteMade;
    } cases[] = {
        {"the panel's mode", 24, 0, true, true},
        {"no private part", 0, 0, true, false},
        {"private part one short", 23, 5, true, false},
        {"private part one long", 25, 5, true, false},
        {"mode id 1", 24, 1, false, false},
        {"mode id -1", 24, -1, false, false},
        {"largest mode id", 24, INT32_MAX, false, false},
    };
    for (const auto& c : cases) {
        ModeRecord record = display.Modes().front();
        record.devmode.dmDriverExtra = c.driverExtra;
        record.modeId = c.modeId;
        GDIINFO caps{};
        DEVINFO info{};
        const DHPDEV device = display.DrvEnablePDEV(&record.devmode, reinterpret_cast<ULONG*>(&caps), &info);
        EXPECT_EQ(device != nullptr, c.enabled) << c.what;
        EXPECT_EQ(info.hpalDefault != nullptr, c.paletteMade) << c.what;
        if (!c.enabled) {
            EXPECT_EQ(caps.ulVersion, 0u) << c.what << ": a refused record leaves the caps alone";
        }
    }
}

// Steps of the start-up on their own, each from a fresh load.
class BadStartUp : public ::testing::Test {
protected:
    void TearDown() override {
        display.Close();
        EXPECT_EQ(LiveAllocations(), 0u);
        EXPECT_EQ(kdxplatform::ReservationCount(), 0u);
        EXPECT_EQ(kdxplatform::MisuseCount(), 0u) << kdxplatform::MisuseLog();
    }
    Display display;
};

TEST_F(BadStartUp, EnableDriverVersionsAndSizes) {
    ASSERT_TRUE(display.SetUpPlatform() && display.Load()) << display.Error();
    const struct {
        ULONG version, size;
        BOOL result;
    } cases[] = {
        {DDI_DRIVER_VERSION, DRVENABLEDATA_FULL_SIZE, TRUE},
        {DDI_DRIVER_VERSION, DRVENABLEDATA_SHORT_SIZE, TRUE},
        {DDI_DRIVER_VERSION, 0, FALSE},
        {DDI_DRIVER_VERSION, DRVENABLEDATA_SHORT_SIZE - 1, FALSE},
        {DDI_DRIVER_VERSION, DRVENABLEDATA_FULL_SIZE + 1, FALSE},
        {DDI_DRIVER_VERSION, 0xFFFFFFFF, FALSE},
        {0, DRVENABLEDATA_FULL_SIZE, FALSE},
        {0x40000, DRVENABLEDATA_FULL_SIZE, FALSE},
        {0x40002, DRVENABLEDATA_FULL_SIZE, FALSE},
        {0xFFFFFFFF, DRVENABLEDATA_SHORT_SIZE, FALSE},
    };
    for (const auto& c : cases) {
        // The table goes into a record of the size announced, followed by
        // guard bytes (pointer-aligned storage, as the record needs).
        const size_t bytes = c.size <= 4096 ? c.size : 0;
        std::vector<void*> storage((bytes + 64 + sizeof(void*) - 1) / sizeof(void*));
        auto* record = reinterpret_cast<uint8_t*>(storage.data());
        const size_t recordBytes = storage.size() * sizeof(void*);
        std::memset(record, 0xEE, recordBytes);
        ENGCALLBACKS callbacks = EngineCallbacks();
        const BOOL result = display.Library().DrvEnableDriver()(
            c.version, c.size, reinterpret_cast<DRVENABLEDATA*>(storage.data()), &callbacks);
        EXPECT_EQ(result, c.result) << "version " << std::hex << c.version << ", size " << std::dec << c.size;
        for (size_t i = result ? bytes : 0; i < recordBytes; ++i) {
            ASSERT_EQ(record[i], 0xEE) << "byte " << i << " written for version " << std::hex << c.version
                                       << ", size " << std::dec << c.size;
        }
    }
}

TEST_F(BadStartUp, FrameBaseRegistryValues) {
    const std::u16string key = u"Drivers\\Display\\KAVELTA\\CONFIG";
    const std::vector<uint8_t> base = {0x00, 0x00, 0x00, 0x8C};  // 0x8C000000, where the video memory is
    const struct {
        const char* what;
        const char16_t* name;  // the value given the type and bytes below
        DWORD type;
        std::vector<uint8_t> data;
        bool engine;
    } cases[] = {
        {"virtual: a 32-bit value", u"LCDVirtualFrameBase", REG_DWORD, base, true},
        {"virtual: eight bytes", u"LCDVirtualFrameBase", REG_DWORD, {0x00, 0x00, 0x00, 0x8C, 0, 0, 0, 0}, false},
        {"virtual: two bytes", u"LCDVirtualFrameBase", REG_DWORD, {0x00, 0x00}, false},
        {"virtual: no bytes", u"LCDVirtualFrameBase", REG_DWORD, {}, false},
        {"virtual: a string", u"LCDVirtualFrameBase", REG_SZ, {'8', 0, 'C', 0, 0, 0}, false},
        // Another type: its bytes are the address and the physical value is
        // not read.
        {"virtual: four bytes of another type", u"LCDVirtualFrameBase", REG_BINARY, base, true},
        {"physical: eight bytes", u"LCDPhysicalFrameBase", REG_DWORD, {1, 2, 3, 4, 5, 6, 7, 8}, false},
        {"physical: a string of four bytes", u"LCDPhysicalFrameBase", REG_SZ, {'1', 0, 0, 0}, true},
        {"physical: one byte", u"LCDPhysicalFrameBase", REG_BINARY, {7}, true},
        {"physical: a long string", u"LCDPhysicalFrameBase", REG_SZ, {'1', 0, '2', 0, '3', 0, 0, 0}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(display.SetUpPlatform()) << display.Error();
        kdxplatform::RegistrySetValue(key, c.name, c.type, c.data.data(), c.data.size());
        ASSERT_TRUE(display.Load()) << display.Error();
        display.DisplayInit(key.c_str());
        ASSERT_TRUE(display.EnableDriver());
        EXPECT_EQ(display.QueryModes() && display.EnablePDEV() != nullptr, c.engine);
        EXPECT_EQ(kdxplatform::ReservationCount(), c.engine ? 1u : 0u);
        display.Close();
        EXPECT_EQ(LiveAllocations(), 0u);
        EXPECT_EQ(kdxplatform::ReservationCount(), 0u);
    }
}

// The antialiasing setting read at the first 16-bit glyph blit: a value the
// read cannot take leaves it 0 (the per-channel blend); any value it takes
// that is not 0 selects the table blend, whatever its type.
TEST_F(BadStartUp, AntialiasSettingValues) {
    // Glyphs of every coverage over a mid-grey screen, returned as the panel.
    auto draw = [](Display& d) {
        Bitmap mask(64, 4, BMF_4BPP);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 64; ++x) mask.Set(x, y, uint32_t((x + y * 5) & 15));
        Brush grey(0x8410), text(0xF81F);
        RECTL all{0, 0, panelWidth, panelHeight}, glyphs{10, 10, 74, 14};
        POINTL at{0, 0};
        d.DrvBitBlt(d.Screen(), nullptr, nullptr, nullptr, nullptr, &all, nullptr, nullptr, &grey, nullptr, 0xF0F0);
        d.DrvBitBlt(d.Screen(), nullptr, &mask, nullptr, nullptr, &glyphs, nullptr, &at, &text, nullptr, 0xAAF0);
        return ValuesOf(d.ScreenPixels());
    };
    // The panel for a setting given as `type` and `data`; none when absent.
    auto panelWith = [&](bool present, DWORD type, const std::vector<uint8_t>& data) {
        kdxplatform::RegistryRemoveKey(u"System\\GDI");
        if (present) kdxplatform::RegistrySetValue(u"System\\GDI", u"ExpensiveAntialias", type, data.data(), data.size());
        Display d;
        EXPECT_TRUE(d.Open()) << d.Error();
        auto panel = draw(d);
        d.Close();
        kdxplatform::RegistryRemoveKey(u"System\\GDI");
        return panel;
    };
    const auto perChannel = panelWith(false, 0, {});
    const auto table = panelWith(true, REG_DWORD, {1, 0, 0, 0});
    ASSERT_NE(perChannel, table) << "the two blends must differ on these glyphs for the cases to tell them apart";
    const struct {
        const char* what;
        DWORD type;
        std::vector<uint8_t> data;
        bool tableBlend;
    } cases[] = {
        {"0", REG_DWORD, {0, 0, 0, 0}, false},
        {"all bits", REG_DWORD, {0xFF, 0xFF, 0xFF, 0xFF}, true},
        {"eight bytes", REG_DWORD, {1, 0, 0, 0, 0, 0, 0, 0}, false},
        {"no bytes", REG_DWORD, {}, false},
        {"two bytes", REG_BINARY, {1, 0}, true},
        {"a string of four bytes", REG_SZ, {'1', 0, 0, 0}, true},
        {"a longer string", REG_SZ, {'1', 0, '0', 0, 0, 0}, false},
    };
    for (const auto& c : cases) {
        const auto panel = panelWith(true, c.type, c.data);
        EXPECT_TRUE(panel == (c.tableBlend ? table : perChannel))
            << c.what << ": expected the " << (c.tableBlend ? "table" : "per-channel") << " blend";
    }
}

TEST_F(BadStartUp, DisplayInitPathsOfEveryLength) {
    // A key named by 255 letters; a path of that many letters or more opens
    // it (the path is cut to 255 characters), a shorter one names no key.
    const std::u16string name(255, u'K');
    for (size_t length = 0; length <= 300; ++length) {
        ASSERT_TRUE(display.SetUpPlatform()) << display.Error();
        kdxplatform::RegistryCreateKey(name);
        ASSERT_TRUE(display.Load()) << display.Error();
        // The path in a block of exactly its characters and terminator.
        std::unique_ptr<WCHAR[]> path(new WCHAR[length + 1]);
        for (size_t i = 0; i < length; ++i) path[i] = u'K';
        path[length] = 0;
        const BOOL expected = (length == 0 || length >= 255) ? TRUE : FALSE;
        EXPECT_EQ(display.DisplayInit(path.get()), expected) << "length " << length;
        EXPECT_EQ(display.EnableDriver(), length == 0 ? FALSE : TRUE) << "length " << length;
        display.Close();
    }
}

}  // namespace
