// DrvGetModes: the size of the mode list, the one mode record it fills, and
// the byte counts it refuses.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "host/host.h"
#include "lcd_mode_record.h"
#include "platform_control.h"

namespace {

using namespace kdxhost;

// Calls DrvGetModes on a driver that the fixture has loaded and enabled, and checks the returned
// byte count together with the memory behind it. Buffers start out full of one marker byte, so a
// byte the driver wrote can be told from one it left alone. A full record is compared with the
// hand-made one, and refused calls must leave the marker everywhere.
constexpr uint8_t marker = 0xCD;

class ModeList : public ::testing::Test {
protected:
    void SetUp() override {
        // The steps build on each other. A fatal failure in SetUp also keeps the test body from
        // running against a driver that is only half started.
        ASSERT_TRUE(display.SetUpPlatform()) << display.Error();
        ASSERT_TRUE(display.Load()) << display.Error();
        ASSERT_TRUE(display.DisplayInit(display.Options().registryKey.c_str()));
        ASSERT_TRUE(display.EnableDriver()) << display.Error();
    }

    // Room for two records, filled with the marker.
    std::vector<ModeRecord> MarkedRecords() {
        std::vector<ModeRecord> records(2);
        std::memset(records.data(), marker, records.size() * sizeof(ModeRecord));
        return records;
    }
    // Searches [begin, end) and returns end when every byte still holds the marker, so callers
    // compare the result with end.
    static size_t FirstOtherThanMarker(const void* memory, size_t begin, size_t end) {
        const auto* bytes = static_cast<const uint8_t*>(memory);
        for (size_t i = begin; i < end; ++i)
            if (bytes[i] != marker) return i;
        return end;
    }

    Display display;
};

TEST_F(ModeList, WithoutRecordsGivesTheBytesNeeded) {
    // The count plays no part without a buffer. 216 is 192 bytes of DEVMODEW plus the 24 extra
    // bytes announced in dmDriverExtra.
    EXPECT_EQ(display.DrvGetModes(0, nullptr), 216u);
    EXPECT_EQ(display.DrvGetModes(216, nullptr), 216u);
    EXPECT_EQ(display.DrvGetModes(1000, nullptr), 216u);
}

TEST_F(ModeList, FillsTheOneModeRecord) {
    std::vector<ModeRecord> records = MarkedRecords();
    ASSERT_EQ(display.DrvGetModes(216, &records[0].devmode), 216u);

    // Field by field against the record the panel's mode makes; every byte
    // not named there is 0.
    const ModeRecord expected = LcdModeRecord();
    const ModeRecord& record = records[0];
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(record.devmode.dmDeviceName)), u"KDX");
    EXPECT_EQ(record.devmode.dmSize, 192);
    EXPECT_EQ(record.devmode.dmDriverExtra, 24);
    EXPECT_EQ(record.devmode.dmFields, 0x7C0000u);
    EXPECT_EQ(record.devmode.dmBitsPerPel, 16u);
    EXPECT_EQ(record.devmode.dmPelsWidth, 320u);
    EXPECT_EQ(record.devmode.dmPelsHeight, 240u);
    EXPECT_EQ(record.devmode.dmDisplayFrequency, 60u);
    EXPECT_EQ(record.modeId, 0);
    EXPECT_EQ(record.width, 320);
    EXPECT_EQ(record.height, 240);
    EXPECT_EQ(record.bitsPerPixel, 16);
    EXPECT_EQ(record.frequency, 60);
    EXPECT_EQ(record.format, 4);
    EXPECT_EQ(std::memcmp(&record, &expected, sizeof(ModeRecord)), 0) << "a byte outside the named fields is not 0";

    // Nothing is written past the byte count.
    EXPECT_EQ(FirstOtherThanMarker(records.data(), 216, 432), 432u);
}

TEST_F(ModeList, AnyOtherByteCountWritesNothing) {
    // Only an exact 216 is accepted: 192 leaves out the extra bytes, 215 and 217 miss by one, and
    // 432 would hold two records.
    for (ULONG count : {0u, 1u, 192u, 215u, 217u, 432u}) {
        std::vector<ModeRecord> records = MarkedRecords();
        EXPECT_EQ(display.DrvGetModes(count, &records[0].devmode), 0u) << count << " bytes";
        EXPECT_EQ(FirstOtherThanMarker(records.data(), 0, 432), 432u) << count << " bytes";
    }
}

TEST_F(ModeList, NothingWithoutAnEngine) {
    // The value goes away after SetUp has enabled the driver, so the call itself must notice; both
    // the size query and the fill then give 0.
    kdxplatform::RegistryRemoveValue(display.Options().registryKey, u"LCDPhysicalFrameBase");
    EXPECT_EQ(display.DrvGetModes(0, nullptr), 0u);
    std::vector<ModeRecord> records = MarkedRecords();
    EXPECT_EQ(display.DrvGetModes(216, &records[0].devmode), 0u);
    EXPECT_EQ(FirstOtherThanMarker(records.data(), 0, 432), 432u);
}

}  // namespace
