// --check against the run: a line the run refuses for what the script's own
// numbers show is refused by --check too, at the same place and with the
// same message (status 3 both ways), and the line at the edge of each limit
// passes both. Only what the run alone can know is left to it: the size of a
// loaded image.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/image_compare.h"
#include "tools/kdx-sim/runner.h"

namespace {

namespace fs = std::filesystem;
using kdxsim::ExitCode;

const std::string badge = std::string(KDX_SOURCE_DIR) + "/examples/images/badge.png";  // 24 x 24

struct Line {
    const char* name;
    std::string script;
    // Where both refuse it: "file:line:column: error: command: "; empty when
    // both accept it.
    std::string location;
};

const Line lines[] = {
    // Pixels written, read or compared without the driver.
    {"PixelRunPastTheEndOfTheCoordinates", "bitmap arrow 8 8 1bpp\npixels arrow 0x7FFFFFFF 30 \"0101\"",
     "check.kdx:2:14: error: pixels: "},
    {"PixelRunOffTheRight", "pixels screen 317 0 \"0000\"", "check.kdx:1:15: error: pixels: "},
    {"PixelRunToTheLastColumn", "pixels screen 316 239 \"0000\"", ""},
    {"PixelBelow", "bitmap b 4 4 8bpp\npixel b 0 4 1", "check.kdx:2:9: error: pixel: "},
    {"PixelLeftOfALoadedImage", "load i " + badge + " 16bpp\npixel i -1 0 0", "check.kdx:2:9: error: pixel: "},
    {"ExpectPixelOffTheScreen", "expect-pixel screen 320 0 0", "check.kdx:1:21: error: expect-pixel: "},
    {"PixelRectWider", "pixel-rect screen 0 0 321 1 0", "check.kdx:1:19: error: pixel-rect: "},
    {"PixelRectReversed", "pixel-rect screen 5 0 4 1 0", "check.kdx:1:19: error: pixel-rect: "},
    {"PixelRectWholeScreen", "pixel-rect screen 0 0 320 240 0xFFFF", ""},
    {"ValueTooLargeForTheScreen", "pixel screen 0 0 0x10000", "check.kdx:1:18: error: pixel: "},
    {"DigitTooLargeForTwoBits", "bitmap b 4 1 2bpp\npixels b 0 0 \"0124\"", "check.kdx:2:14: error: pixels: "},
    {"ValueInARunTooLarge", "bitmap b 4 1 1bpp\npixels b 0 0 1 2", "check.kdx:2:16: error: pixels: "},
    {"FillTooLarge", "bitmap b 4 4 8bpp fill=256", "check.kdx:1:24: error: bitmap: "},
    {"LargestFill", "bitmap b 4 4 8bpp fill=255", ""},
    {"DeviceBitmapFillTooLarge", "device-bitmap d 4 4 16bpp fill=0x10000", "check.kdx:1:32: error: device-bitmap: "},
    {"PixelFillTooLarge", "bitmap b 1 1 1bpp\npixel-fill b 2", "check.kdx:2:14: error: pixel-fill: "},
    {"KeyTooLargeForTheSource", "bitmap s 4 4 8bpp\ntransparentblt screen 0 0 4 4 source=s key=256",
     "check.kdx:2:44: error: transparentblt: "},
    {"TransparentValueTooLarge", "load i " + badge + " 8bpp transparent=256", ""},  // location set below
    {"LoadAsRunLength", "load i " + badge + " rle8", ""},                           // location set below
    {"RunLengthBitmapHasNoPixels", "bitmap r 4 4 rle4\npixel r 0 0 1", "check.kdx:2:1: error: pixel: "},
    {"FormatWithoutPixels", "bitmap z 4 4 0\nsnapshot z z.png", "check.kdx:2:1: error: snapshot: "},
    // Snapshots and expectations.
    {"SnapshotRectOutside", "snapshot screen a.png rect=0,0,321,1", "check.kdx:1:28: error: snapshot: "},
    {"ExpectRectEmpty", "expect screen a.png rect=4,4,4,8", "check.kdx:1:26: error: expect: "},
    {"SnapshotTooLargeScaled", "snapshot screen a.png scale=64", "check.kdx:1:29: error: snapshot: "},
    {"SnapshotTooLarge", "bitmap b 8193 8192 1bpp\nsnapshot b b.png", "check.kdx:2:10: error: snapshot: "},
    // Text.
    {"TextAtTheEndOfTheCoordinates", "text screen 2147483647 10 \"x\"", "check.kdx:1:13: error: text: "},
    {"TextAtTheStartOfTheCoordinates", "text screen 0 -2147483648 \"x\"", "check.kdx:1:15: error: text: "},
    {"LongTextNearTheEnd", "text screen 2147482100 0 \"" + std::string(40, 'w') + "\" size=10",
     "check.kdx:1:13: error: text: "},
    // 4 x 12 x (1 + 1) = 96 pixels of room.
    {"TextWithItsRoomBeforeTheEnd", "text screen 2147483551 10 \"x\"", ""},
    {"TextWithItsRoomAfterTheStart", "text screen -2147483552 -2147483552 \"x\"", ""},
    // Objects and areas.
    {"ObjectExpectedToBeRefused", "device-bitmap d 8 8 7 expect=fail\nbitblt screen 0 0 8 8 source=d",
     "check.kdx:2:30: error: bitblt: "},
    {"ClipOfNoneWherePaintNeedsOne", "brush b solid 0\npaint screen clip=none brush=b", "check.kdx:2:19: error: paint: "},
    {"DestinationTooLarge", "bitblt screen -2147483648 0 2147483647 1 rop4=whiteness", "check.kdx:1:15: error: bitblt: "},
    {"SourceAreaOutside", "bitblt screen 0 0 8 8 source=screen at=313,0", "check.kdx:1:40: error: bitblt: "},
};

// The two lines whose locations depend on the image's path.
std::string LocationOf(const Line& line) {
    const std::string name = line.name;
    const int column = static_cast<int>(("load i " + badge + " ").size()) + 1;
    if (name == "TransparentValueTooLarge")
        return "check.kdx:1:" + std::to_string(column + 5 + 12) + ": error: load: ";
    if (name == "LoadAsRunLength") return "check.kdx:1:" + std::to_string(column) + ": error: load: ";
    return line.location;
}

void PrintTo(const Line& line, std::ostream* os) { *os << line.name; }

class CheckAndRun : public testing::TestWithParam<Line> {};

TEST_P(CheckAndRun, AgreeOnTheLine) {
    const Line& line = GetParam();
    const fs::path work = fs::path(TestOutputDirectory()) / "sim" / (std::string("agree-") + line.name);
    fs::remove_all(work);
    kdxsim::RunOptions options;
    options.outputDirectory = work.string();
    std::ostringstream out, checked, ran;
    const ExitCode check = kdxsim::RunScriptText("check.kdx", "", line.script, options, out, checked, true);
    const ExitCode run = kdxsim::RunScriptText("check.kdx", "", line.script, options, out, ran);
    const std::string location = LocationOf(line);
    if (location.empty()) {
        EXPECT_EQ(check, ExitCode::Success) << checked.str();
        EXPECT_EQ(run, ExitCode::Success) << ran.str();
        return;
    }
    EXPECT_EQ(check, ExitCode::ScriptError);
    EXPECT_EQ(run, ExitCode::ScriptError);
    EXPECT_EQ(checked.str().rfind(location, 0), 0u) << checked.str();
    EXPECT_EQ(ran.str(), checked.str());
}

INSTANTIATE_TEST_SUITE_P(Lines, CheckAndRun, testing::ValuesIn(lines),
                         [](const testing::TestParamInfo<Line>& info) { return std::string(info.param.name); });

// The size of a loaded image is known only when it is read: pixels beyond it
// pass --check and are refused by the run, with the image's size.
TEST(CheckAndRun, LeaveTheSizeOfALoadedImageToTheRun) {
    const std::string script = "load i " + badge + " 16bpp\npixels i 20 0 \"00000\"\n";
    std::ostringstream out, err;
    EXPECT_EQ(kdxsim::RunScriptText("run.kdx", "", script, {}, out, err, true), ExitCode::Success) << err.str();
    EXPECT_EQ(kdxsim::RunScriptText("run.kdx", "", script, {}, out, err), ExitCode::ScriptError);
    EXPECT_EQ(err.str(), "run.kdx:2:10: error: pixels: expected pixels inside i (24 x 24, 16 bpp), found pixels (20, 0) "
                         "to (25, 1)\n");
}

// So is the size of the image a snapshot of a loaded bitmap takes.
TEST(CheckAndRun, LeaveTheImageOfALoadedBitmapToTheRun) {
    const fs::path work = fs::path(TestOutputDirectory()) / "sim" / "agree-loaded-image";
    fs::remove_all(work);
    kdxsim::RunOptions options;
    options.outputDirectory = work.string();
    std::ostringstream out, err;
    ASSERT_EQ(kdxsim::RunScriptText("make.kdx", "", "bitmap b 1100 1100 1bpp\nsnapshot b big.png\n", options, out, err),
              ExitCode::Success)
        << err.str();
    const std::string script = "load i big.png 1bpp\nsnapshot i i.png scale=8\n";
    EXPECT_EQ(kdxsim::RunScriptText("run.kdx", work.string(), script, options, out, err, true), ExitCode::Success)
        << err.str();
    EXPECT_EQ(kdxsim::RunScriptText("run.kdx", work.string(), script, options, out, err), ExitCode::ScriptError);
    EXPECT_EQ(err.str(), "run.kdx:2:24: error: snapshot: expected an image of at most 67108864 pixels (width x "
                         "height x scale x scale), found 1100 x 1100 x 8 x 8\n");
    EXPECT_FALSE(fs::exists(work / "i.png"));
}

// A loaded image larger than kdx-sim holds is refused when it is read: a
// file that claims more pixels than kdx-sim reads before any is decoded
// (status 5), an image whose bitmap would pass the bitmap limit as the line
// asks for it (status 3), rather than a bitmap left without pixels.
TEST(LoadedImage, LargerThanKdxSimHoldsIsRefused) {
    const fs::path work = fs::path(TestOutputDirectory()) / "sim" / "loaded-too-large";
    fs::remove_all(work);
    fs::create_directories(work);
    // A PNG header of 16000 x 16000 RGBA pixels, and almost no pixel data.
    static const char claimsTooMuch[] =
        "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x3e\x80\x00\x00\x3e\x80"
        "\x08\x06\x00\x00\x00\x41\x7e\xdf\xde\x00\x00\x00\x09\x49\x44\x41\x54\x78\x9c\x63\x00\x00\x00\x01"
        "\x00\x01\x5e\xff\x7d\xf9\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82";
    std::ofstream(work / "huge.png", std::ios::binary).write(claimsTooMuch, sizeof claimsTooMuch - 1);
    kdxsim::RunOptions options;
    options.outputDirectory = work.string();
    std::ostringstream out, err;
    EXPECT_EQ(kdxsim::RunScriptText("huge.kdx", work.string(), "load i huge.png 1bpp\n", options, out, err),
              ExitCode::FileError);
    EXPECT_EQ(err.str(), "huge.kdx:1:1: error: load: " + (work / "huge.png").string() +
                             " holds 16000 x 16000 pixels, more than the 67108864 kdx-sim reads from an image\n");

    ASSERT_EQ(kdxsim::RunScriptText("make.kdx", "", "bitmap b 4097 4096 1bpp\nsnapshot b wide.png\n", options, out, err),
              ExitCode::Success);
    err.str("");
    EXPECT_EQ(kdxsim::RunScriptText("wide.kdx", work.string(), "load i wide.png 32bpp\n", options, out, err),
              ExitCode::ScriptError);
    EXPECT_EQ(err.str(), "wide.kdx:1:8: error: load: expected an image whose bitmap holds at most 64 MiB of pixels, "
                         "found 4097 x 4096 pixels of 32 bits (67125248 bytes)\n");
    // The same image as 16 bpp fits.
    err.str("");
    EXPECT_EQ(kdxsim::RunScriptText("fits.kdx", work.string(), "load i wide.png 16bpp\n", options, out, err),
              ExitCode::Success)
        << err.str();
}

// An optional object given as none is left out: the call gets what it gets
// without the option (the two screens are compared whole).
TEST(NoneForAnOptionalObject, DrawsAsTheOptionLeftOut) {
    const fs::path work = fs::path(TestOutputDirectory()) / "sim" / "none-left-out";
    fs::remove_all(work);
    kdxsim::RunOptions options;
    options.outputDirectory = work.string();
    const std::string objects = "brush red solid #ff0000\nbitmap icon 8 8 16bpp fill=#00ff00\n";
    std::ostringstream out, err;
    ASSERT_EQ(kdxsim::RunScriptText("none.kdx", "", objects +
                                                        "bitblt screen 10 10 50 50 brush=red clip=none\n"
                                                        "bitblt screen 60 10 68 18 source=icon xlate=none mask=none\n"
                                                        "snapshot screen none.png\n",
                                    options, out, err),
              ExitCode::Success)
        << err.str();
    EXPECT_EQ(kdxsim::RunScriptText("left-out.kdx", work.string(),
                                    objects +
                                        "bitblt screen 10 10 50 50 brush=red\n"
                                        "bitblt screen 60 10 68 18 source=icon\n"
                                        "expect screen none.png\n",
                                    options, out, err),
              ExitCode::Success)
        << err.str();
}

}  // namespace
