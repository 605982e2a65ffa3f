// Bad script lines: each kind gives its message (file, line, column, the
// command, what was expected and what was found) and its exit status, and a
// script with a bad line draws nothing. Failures at run time stop the run,
// except differences found by expect lines, which let it go on.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "tests/support/image_compare.h"
#include "tools/kdx-sim/runner.h"

namespace {

using kdxsim::ExitCode;

// One row of the table below: a script that must fail, and what the failure must look like. The
// parameterised test runs the script inside the test process through RunScriptText, so a row needs
// neither a script file on disk nor the kdx-sim program. Adding a row is enough to add a test;
// nothing else has to be registered.
struct BadScript {
    // Serves twice: as the last part of the test's name and as the end of its output directory's
    // name. It must therefore be unique in the table and made of letters, digits and underscores
    // only, since googletest rejects other characters and duplicates.
    const char* name;
    // A std::string rather than a C string because a script may contain a NUL byte: the
    // NulByteIsShownEscaped row passes the length 21, 20 characters of text plus the NUL, which a
    // conversion from a plain literal would cut off. It also lets rows build long words and texts
    // by repetition.
    std::string script;
    // Also tells at which stage the script is caught. ScriptError belongs to the rows found before
    // anything runs; FileError, DriverFailed and ExpectationFailed belong to those found when the
    // command runs. The load rows with x.png and ScriptError thus require the format, value and
    // pixel checks to come before the image is opened.
    ExitCode code;
    // The whole of the error output without its final newline, so a second message or a changed
    // word fails the row. Some texts come from the system: the file rows quote its error strings,
    // and the misspelt font rows need fontconfig to fall back to DejaVu Sans.
    std::string message;
};

// Columns count from 1 and point at the offending word, or one past the end when a word is
// missing: "bitblt screen 0 0 1" has 19 characters, so its missing bottom edge is reported at
// column 20. Many limit rows sit just past the limit, so that a check that is off by one shows up:
// a source 8 wide at x = 313 ends at 321 on a screen 320 wide, and 68 characters at size 1000 need
// 68000000 pixels where 67108864 are allowed, while 67 would still fit.
const BadScript badScripts[] = {
    // Found before anything runs.
    {"UnknownCommand", "bitblit screen 0 0 1 1", ExitCode::ScriptError,
     "bad.kdx:1:1: error: expected a command, found \"bitblit\" (did you mean \"bitblt\"?)"},
    {"NotAnInteger", "bitblt screen 0 0 x 1", ExitCode::ScriptError,
     "bad.kdx:1:19: error: bitblt: expected the rectangle's right edge (an integer), found \"x\""},
    {"MissingArgument", "bitblt screen 0 0 1", ExitCode::ScriptError,
     "bad.kdx:1:20: error: bitblt: expected the rectangle's bottom edge (an integer), found the end of the line"},
    {"IntegerOutOfRange", "bitmap b 0 1 1bpp", ExitCode::ScriptError,
     "bad.kdx:1:10: error: bitmap: expected the bitmap's width (an integer from 1 to 65536), found \"0\""},
    {"UnknownOption", "bitblt screen 0 0 1 1 sorce=a", ExitCode::ScriptError,
     "bad.kdx:1:23: error: bitblt: expected an option (source=, at=, mask=, mask-at=, brush=, origin=, clip=, "
     "xlate=, rop4=, expect=), found \"sorce=a\" (did you mean \"source=\"?)"},
    {"ExtraWord", "bitmap b 4 4 8bpp extra", ExitCode::ScriptError,
     "bad.kdx:1:19: error: bitmap: expected the end of the line or an option (bottom-up, palette=, fill=), found "
     "\"extra\""},
    {"OptionTwice", "bitmap b 1 1 1bpp bottom-up bottom-up", ExitCode::ScriptError,
     "bad.kdx:1:29: error: bitmap: expected each option once, found \"bottom-up\" again"},
    {"SwitchWithValue", "bitmap b 1 1 1bpp bottom-up=1", ExitCode::ScriptError,
     "bad.kdx:1:19: error: bitmap: expected bottom-up without a value, found \"bottom-up=1\""},
    {"MissingRequiredOption", "brush b solid #ffffff\npaint screen brush=b", ExitCode::ScriptError,
     "bad.kdx:2:21: error: paint: expected clip= (a clip region), found the end of the line"},
    {"UndefinedName", "bitmap icon 1 1 1bpp\nbitblt screen 0 0 1 1 source=ico", ExitCode::ScriptError,
     "bad.kdx:2:30: error: bitblt: expected the source (a bitmap or the screen), found \"ico\", which is not "
     "defined (did you mean \"icon\"?)"},
    {"NameOfAnotherKind", "palette p #000000\nbitblt screen 0 0 1 1 source=p", ExitCode::ScriptError,
     "bad.kdx:2:30: error: bitblt: expected the source (a bitmap or the screen), found \"p\", which is a palette "
     "(line 1)"},
    {"NameDefinedTwice", "bitmap b 1 1 1bpp\nbitmap b 1 1 1bpp", ExitCode::ScriptError,
     "bad.kdx:2:8: error: bitmap: expected a name for the bitmap, found \"b\", which is already defined at line 1"},
    {"UnknownForm", "brush b sold #ffffff", ExitCode::ScriptError,
     "bad.kdx:1:9: error: brush: expected solid or pattern, found \"sold\""},
    {"UnknownFormat", "bitmap b 1 1 3bpp", ExitCode::ScriptError,
     "bad.kdx:1:14: error: bitmap: expected a bitmap format (1bpp, 2bpp, 4bpp, 8bpp, 16bpp, 24bpp, 32bpp, rle4, "
     "rle8 or a format code), found \"3bpp\""},
    {"BadColour", "brush b solid #fff", ExitCode::ScriptError,
     "bad.kdx:1:15: error: brush: expected the brush colour (#rrggbb or a number), found \"#fff\""},
    {"BadMix", "brush b solid #ffffff\nclip c rect 0 0 1 1\npaint screen clip=c brush=b mix=copy",
     ExitCode::ScriptError,
     "bad.kdx:3:33: error: paint: expected a mix (a ROP2: black, notmergepen, masknotpen, notcopypen, maskpennot, "
     "not, xorpen, notmaskpen, maskpen, notxorpen, nop, mergenotpen, copypen, mergepennot, mergepen or white, or its "
     "code 1 to 16; FOREGROUND/BACKGROUND of those or of bytes 0 to 255; or a 32-bit number), found \"copy\""},
    {"BadMixByte", "brush b solid #ffffff\nclip c rect 0 0 1 1\npaint screen clip=c brush=b mix=copypen/256",
     ExitCode::ScriptError,
     "bad.kdx:3:33: error: paint: expected a mix (a ROP2: black, notmergepen, masknotpen, notcopypen, maskpennot, "
     "not, xorpen, notmaskpen, maskpen, notxorpen, nop, mergenotpen, copypen, mergepennot, mergepen or white, or its "
     "code 1 to 16; FOREGROUND/BACKGROUND of those or of bytes 0 to 255; or a 32-bit number), found \"256\""},
    {"BadPixelDigit", "bitmap b 8 1 1bpp\npixels b 0 0 \"01x\"", ExitCode::ScriptError,
     "bad.kdx:2:14: error: pixels: expected pixel digits (0-9, a-f, or . for 0), found \"x\" in \"01x\""},
    {"UnterminatedString", "print \"hello", ExitCode::ScriptError,
     "bad.kdx:1:13: error: expected a closing quote (\"), found the end of the line"},
    {"QuoteInsideWord", "print abc\"def\"", ExitCode::ScriptError,
     "bad.kdx:1:10: error: expected a blank before a quote, found the quote right after \"abc\""},
    {"PathPointWithoutPath", "line 1 2", ExitCode::ScriptError,
     "bad.kdx:1:1: error: line: expected a path to add to (start one with \"path NAME\"), found none"},
    {"RegistryAfterTheDriverLoads", "bitmap b 1 1 1bpp\nregistry \"System\\GDI\" ExpensiveAntialias 1",
     ExitCode::ScriptError,
     "bad.kdx:2:1: error: registry: expected before the first command that loads the driver (\"bitmap\" at line "
     "1), found after it; the driver reads the registry when it loads"},
    {"DestinationTooLarge", "bitblt screen -2147483648 0 2147483647 1 rop4=whiteness", ExitCode::ScriptError,
     "bad.kdx:1:15: error: bitblt: expected a rectangle whose width and height fit in 32 bits, found "
     "(-2147483648, 0) to (2147483647, 1)"},
    {"SourceAreaFarOutside", "bitmap src 8 8 16bpp\nbitblt screen 0 0 8 8 source=src at=0,134217728",
     ExitCode::ScriptError,
     "bad.kdx:2:37: error: bitblt: expected a source area inside src (8 x 8), found (0, 134217728) to (8, "
     "134217736)"},
    {"SourceAreaOfTheScreen", "bitblt screen 0 0 8 8 source=screen at=313,0", ExitCode::ScriptError,
     "bad.kdx:1:40: error: bitblt: expected a source area inside screen (320 x 240), found (313, 0) to (321, 8)"},
    {"SourceAreaWithoutAPoint", "bitmap src 8 8 16bpp\nbitblt screen 0 0 9 8 source=src", ExitCode::ScriptError,
     "bad.kdx:2:30: error: bitblt: expected a source area inside src (8 x 8), found (0, 0) to (9, 8)"},
    {"StretchSourceOutside", "device-bitmap src 8 8 16bpp\nanyblt screen 0 0 32 32 source=src from=0,0,16,16",
     ExitCode::ScriptError,
     "bad.kdx:2:41: error: anyblt: expected a source area inside src (8 x 8), found (0, 0) to (16, 16)"},
    {"KeyedSourceOutside", "bitmap src 8 8 16bpp\ntransparentblt screen 0 0 8 9 source=src key=0", ExitCode::ScriptError,
     "bad.kdx:2:38: error: transparentblt: expected a source area inside src (8 x 8), found (0, 0) to (8, 9)"},
    {"MaskAreaOutside", "bitmap m 8 8 1bpp\nbrush b solid 0\nbitblt screen 0 0 8 8 mask=m mask-at=4,0 brush=b rop4=0xAAF0",
     ExitCode::ScriptError,
     "bad.kdx:3:38: error: bitblt: expected a mask area inside m (8 x 8), found (4, 0) to (12, 8)"},
    // A stretch reads the mask at the source's size.
    {"StretchMaskOfTheDestinationsSize",
     "bitmap src 16 64 16bpp\ndevice-bitmap m 16 16 1bpp\n"
     "anyblt screen 0 0 16 16 source=src from=0,0,16,64 mask=m mask-at=0,0 rop4=0xAACC",
     ExitCode::ScriptError,
     "bad.kdx:3:66: error: anyblt: expected a mask area inside m (16 x 16), found (0, 0) to (16, 64)"},
    {"BitmapTooLarge", "bitmap b 65536 65536 32bpp", ExitCode::ScriptError,
     "bad.kdx:1:10: error: bitmap: expected a bitmap of at most 64 MiB of pixels, found 65536 x 65536 pixels of 32 "
     "bits (17179869184 bytes)"},
    {"DeviceBitmapTooLarge", "device-bitmap b 65536 4096 16bpp", ExitCode::ScriptError,
     "bad.kdx:1:17: error: device-bitmap: expected a bitmap of at most 64 MiB of pixels, found 65536 x 4096 pixels "
     "of 16 bits (536870912 bytes)"},
    {"TextTooLong", "text screen 0 0 \"" + std::string(4097, 'a') + "\"", ExitCode::ScriptError,
     "bad.kdx:1:17: error: text: expected at most 4096 characters, found 4097"},
    {"TextTooLarge", "text screen 0 0 \"" + std::string(68, 'a') + "\" size=1000", ExitCode::ScriptError,
     "bad.kdx:1:93: error: text: expected at most 67108864 pixels of glyphs (characters x size x size), found 68 x "
     "1000 x 1000"},
    {"TextPastTheEndOfTheCoordinates", "text screen 2147483647 10 \"x\"", ExitCode::ScriptError,
     "bad.kdx:1:13: error: text: expected x to leave room for the text within 32-bit coordinates (2147483551 at "
     "most for 1 character at size 12), found 2147483647"},
    {"TextBeforeTheStartOfTheCoordinates", "text screen 0 -2147483648 \"ab\" size=20", ExitCode::ScriptError,
     "bad.kdx:1:15: error: text: expected y to leave room for the text within 32-bit coordinates (-2147483408 at "
     "least for 2 characters at size 20), found -2147483648"},
    {"ObjectWhoseDefinitionExpectsRefusal", "device-bitmap d 8 8 7 expect=fail\npixel d 0 0 1", ExitCode::ScriptError,
     "bad.kdx:2:7: error: pixel: expected a bitmap or the screen, found \"d\", whose definition (line 1) expects "
     "the driver to refuse it, so it is never created"},
    {"PixelAtTheEndOfTheCoordinates", "bitmap b 4 4 8bpp\npixel b 2147483647 2147483647 1", ExitCode::ScriptError,
     "bad.kdx:2:9: error: pixel: expected pixels inside b (4 x 4, 8 bpp), found pixel (2147483647, 2147483647)"},
    {"PixelRunPastTheEndOfTheCoordinates", "bitmap arrow 8 8 1bpp\npixels arrow 0x7FFFFFFF 3 \"0101\"",
     ExitCode::ScriptError,
     "bad.kdx:2:14: error: pixels: expected pixels inside arrow (8 x 8, 1 bpp), found pixels (2147483647, 3) to "
     "(2147483651, 4)"},
    {"PixelOutsideTheBitmap", "bitmap b 4 4 8bpp\npixel b 4 0 1", ExitCode::ScriptError,
     "bad.kdx:2:9: error: pixel: expected pixels inside b (4 x 4, 8 bpp), found pixel (4, 0)"},
    {"ValueTooLargeForTheFormat", "bitmap b 4 4 8bpp\npixel b 0 0 256", ExitCode::ScriptError,
     "bad.kdx:2:13: error: pixel: expected a pixel value from 0 to 255 for b (4 x 4, 8 bpp), found 256"},
    {"DigitTooLargeForTheFormat", "bitmap b 4 1 2bpp\npixels b 0 0 \"0124\"", ExitCode::ScriptError,
     "bad.kdx:2:14: error: pixels: expected digits from 0 to 3 for b (4 x 1, 2 bpp), found \"4\""},
    {"RunLengthBitmapHasNoPixels", "bitmap r 4 4 rle4\npixel r 0 0 1", ExitCode::ScriptError,
     "bad.kdx:2:1: error: pixel: r is a run-length bitmap; its bytes are not pixels"},
    {"FormatWithoutPixels", "bitmap z 4 4 0\npixel-fill z 0", ExitCode::ScriptError,
     "bad.kdx:2:1: error: pixel-fill: z has no pixels (format code 0)"},
    {"LoadedAsRunLength", "load i x.png rle8", ExitCode::ScriptError,
     "bad.kdx:1:14: error: load: expected a format with pixels (1bpp to 32bpp), found rle8"},
    {"ValueTooLargeForALoadedImage", "load i x.png 8bpp transparent=256", ExitCode::ScriptError,
     "bad.kdx:1:31: error: load: expected a pixel value from 0 to 255 for i (8 bpp), found 256"},
    {"PixelBeforeTheStartOfALoadedImage", "load i x.png 16bpp\npixel i -1 0 0", ExitCode::ScriptError,
     "bad.kdx:2:9: error: pixel: expected pixels inside i (16 bpp), found pixel (-1, 0)"},
    {"EmptyRectangleOfAnImage", "snapshot screen a.png rect=4,4,4,8", ExitCode::ScriptError,
     "bad.kdx:1:28: error: snapshot: expected a rectangle with pixels, found an empty one"},
    {"ImageTooLarge", "snapshot screen a.png scale=64", ExitCode::ScriptError,
     "bad.kdx:1:29: error: snapshot: expected an image of at most 67108864 pixels (width x height x scale x "
     "scale), found 320 x 240 x 64 x 64"},
    {"NoneWhereTheCommandNeedsOne", "brush b solid 0\npaint screen clip=none brush=b", ExitCode::ScriptError,
     "bad.kdx:2:19: error: paint: expected a clip region, found \"none\"; paint needs one"},
    {"NoneTwice", "bitblt screen 0 0 1 1 rop4=whiteness clip=none clip=none", ExitCode::ScriptError,
     "bad.kdx:1:48: error: bitblt: expected each option once, found clip= again"},
    {"LongWordIsCutInTheMessage", std::string(100, 'x'), ExitCode::ScriptError,
     "bad.kdx:1:1: error: expected a command, found \"" + std::string(64, 'x') + "... (100 bytes)\""},
    {"NulByteIsShownEscaped", std::string("bitblt screen 0 0 1 \0", 21), ExitCode::ScriptError,
     "bad.kdx:1:21: error: bitblt: expected the rectangle's bottom edge (an integer), found \"\\x00\""},
    // Found when the command runs.
    {"MisspeltFont", "font \"No Such Font Zzz\"", ExitCode::FileError,
     "bad.kdx:1:1: error: font: no font of the family \"No Such Font Zzz\" is installed (fontconfig found \"DejaVu "
     "Sans\" instead; fc-list lists the installed fonts)"},
    {"MisspeltFontOfAText", "text screen 0 0 \"x\" font=\"DejaVu Snas\"", ExitCode::FileError,
     "bad.kdx:1:1: error: text: no font of the family \"DejaVu Snas\" is installed (fontconfig found \"DejaVu "
     "Sans\" instead; fc-list lists the installed fonts)"},
    {"ImageIsADirectory", "load b . 16bpp", ExitCode::FileError,
     "bad.kdx:1:1: error: load: cannot open .: Is a directory"},
    {"DriverCallFails", "copybits screen 0 0 1 1", ExitCode::DriverFailed,
     "bad.kdx:1:1: error: copybits: DrvCopyBits returned 0 (FALSE)"},
    {"DriverRefusesADeviceBitmap", "device-bitmap d 8 8 7", ExitCode::DriverFailed,
     "bad.kdx:1:1: error: device-bitmap: DrvCreateDeviceBitmap returned 0xFFFFFFFF (no bitmap)"},
    {"DriverResultNotTheExpectedOne", "escape 8 in=1234 expect=1", ExitCode::DriverFailed,
     "bad.kdx:1:1: error: escape: DrvEscape returned 0 (0x0), expected 1 (0x1)"},
    {"CallExpectedToFailSucceeds", "bitmap b 8 8 16bpp\nbitblt b 0 0 8 8 rop4=whiteness expect=fail",
     ExitCode::DriverFailed, "bad.kdx:2:1: error: bitblt: DrvBitBlt returned 1 (TRUE), expected it to fail"},
    {"MissingImage", "load b missing.png 16bpp", ExitCode::FileError,
     "bad.kdx:1:1: error: load: cannot open missing.png: No such file or directory"},
    {"MissingReference", "expect screen missing.png", ExitCode::FileError,
     "bad.kdx:1:1: error: expect: cannot open missing.png: No such file or directory"},
    {"MissingFont", "font \"/no/such/font.ttf\"", ExitCode::FileError,
     "bad.kdx:1:1: error: font: font file /no/such/font.ttf does not exist"},
    {"PixelDiffers", "expect-pixel screen 0 0 #ffffff", ExitCode::ExpectationFailed,
     "bad.kdx:1:1: error: expect-pixel: pixel (0, 0) of screen is 0x0 (#000000), expected 0xFFFF (#FFFFFF)"},
};

// Googletest finds this by argument-dependent lookup, so it must stay in the namespace of
// BadScript. Without it, the parameter would be printed as a dump of the struct's raw bytes in
// test listings and failure messages.
void PrintTo(const BadScript& bad, std::ostream* os) { *os << bad.name; }

// Holds no state of its own: googletest makes a new instance for each row, and whatever a run
// needs is built inside the test body.
class BadScriptLine : public testing::TestWithParam<BadScript> {};

// Checks three things for each row: the exit code, the error text and an empty standard output.
// They are EXPECTs, not ASSERTs, so a row with the wrong code still shows the message it gave,
// which usually explains the code.
TEST_P(BadScriptLine, GivesItsMessageAndExitStatus) {
    const BadScript& bad = GetParam();
    // A directory of its own for each row, so that rows run at the same time in separate processes
    // do not delete each other's output.
    const std::string output = TestOutputDirectory() + "/sim/bad-" + bad.name;
    // Clears what an earlier run left; a directory that does not exist is not an error here.
    std::filesystem::remove_all(output);
    kdxsim::RunOptions options;
    options.outputDirectory = output;
    std::ostringstream out, err;
    // "bad.kdx" is only the name the messages start with; the script itself is the text passed in
    // bad.script. A row that changes this name would have to change each expected message too.
    const ExitCode code = kdxsim::RunScriptText("bad.kdx", "", bad.script, options, out, err);
    EXPECT_EQ(code, bad.code);
    // A message that ends in a space is completed by what the run computes.
    if (!bad.message.empty() && bad.message.back() == ' ')
        EXPECT_EQ(err.str().rfind(bad.message, 0), 0u) << err.str();
    else
        EXPECT_EQ(err.str(), bad.message + "\n");
    // Holds for the rows that fail at run time as well, because none of them prints anything
    // before the failing line. A new row with a print line that succeeds before the failure would
    // fail here and needs a test of its own, like those below.
    EXPECT_EQ(out.str(), "");
}

// The lambda turns the row's name into the test's suffix, giving for example
// Kinds/BadScriptLine.GivesItsMessageAndExitStatus/UnknownCommand. A single row can then be picked
// with a filter, and inserting rows does not rename the others as numbered suffixes would.
INSTANTIATE_TEST_SUITE_P(Kinds, BadScriptLine, testing::ValuesIn(badScripts),
                         [](const testing::TestParamInfo<BadScript>& info) { return std::string(info.param.name); });

// A bad line anywhere stops the script before its first line runs.
TEST(BadScript, DrawsNothing) {
    const std::string output = TestOutputDirectory() + "/sim/bad-draws-nothing";
    // Needed for the last check of this test: a panel.png left over from an earlier run would look
    // as if this script had drawn it.
    std::filesystem::remove_all(output);
    kdxsim::RunOptions options;
    options.outputDirectory = output;
    std::ostringstream out, err;
    // The bad line comes last, after two valid ones that each leave a trace: print in the output
    // stream, snapshot in the output directory. A runner that checked each line only when it
    // reached it would leave both before it met "bogus".
    const ExitCode code = kdxsim::RunScriptText("bad.kdx", "", "print \"first\"\nsnapshot screen panel.png\nbogus\n",
                                                options, out, err);
    EXPECT_EQ(code, ExitCode::ScriptError);
    EXPECT_EQ(out.str(), "");
    EXPECT_FALSE(std::filesystem::exists(output + "/panel.png"));
}

// Differences found by expect lines are all reported: the run goes on.
TEST(FailedExpectation, LetsTheScriptGoOn) {
    // The pixels are still 0, since nothing has been drawn, so both expectations fail. The print
    // line after them is the witness that the run got past both.
    std::ostringstream out, err;
    const ExitCode code = kdxsim::RunScriptText(
        "bad.kdx", "", "expect-pixel screen 0 0 1\nexpect-pixel screen 1 0 2\nprint \"still running\"\n", {}, out,
        err);
    // The last command succeeds, yet the code is that of the failed expectations: a later success
    // must not reset it.
    EXPECT_EQ(code, ExitCode::ExpectationFailed);
    // Both messages, in script order. Colours are shown widened to 8 bits a channel: on the 16-bit
    // screen blue has the lowest five bits, so the value 1 becomes 8 (#000008) and 2 becomes 16
    // (#000010).
    EXPECT_EQ(err.str(),
              "bad.kdx:1:1: error: expect-pixel: pixel (0, 0) of screen is 0x0 (#000000), expected 0x1 (#000008)\n"
              "bad.kdx:2:1: error: expect-pixel: pixel (1, 0) of screen is 0x0 (#000000), expected 0x2 (#000010)\n");
    EXPECT_EQ(out.str(), "still running\n");
}

// A driver failure ends the run at once.
TEST(FailedDriverCall, EndsTheRun) {
    // The same failing copybits as in the DriverCallFails row, which checks its message; here a
    // valid print line follows it. Since that line passes the check made before the run, only
    // stopping at the failure can keep it from printing.
    std::ostringstream out, err;
    const ExitCode code =
        kdxsim::RunScriptText("bad.kdx", "", "copybits screen 0 0 1 1\nprint \"not reached\"\n", {}, out, err);
    EXPECT_EQ(code, ExitCode::DriverFailed);
    EXPECT_EQ(out.str(), "");
}

// An expect line that finds a difference writes the expected, actual and
// difference images, named after the reference, to the output directory.
TEST(FailedImageExpectation, WritesTheThreeImages) {
    namespace fs = std::filesystem;
    // The reference image lies in this directory and the run's own output in "out" below it, so
    // the images written on failure stay apart from the reference they are named after.
    const fs::path work = fs::path(TestOutputDirectory()) / "sim" / "image-expectation";
    fs::remove_all(work);
    fs::create_directories(work);
    kdxsim::RunOptions options;
    // A snapshot's path is taken relative to this directory, while expect looks for its reference
    // relative to the script directory given as RunScriptText's second argument. That is why the
    // first script writes ../ref.png and the second reads ref.png: both mean the same file in the
    // work directory.
    options.outputDirectory = (work / "out").string();
    std::ostringstream out, err;
    // The reference: a black 4 x 4 bitmap; then one pixel changes.
    ASSERT_EQ(kdxsim::RunScriptText("make.kdx", work.string(), "bitmap b 4 4 16bpp\nsnapshot b ../ref.png\n", options,
                                    out, err),
              ExitCode::Success)
        << err.str();
    // An ASSERT, because without the reference the second script would end with a file error and
    // the checks after it would only add noise.
    ASSERT_TRUE(fs::exists(work / "ref.png"));
    // Both runs share the stream; emptying it lets the comparison below cover the second run
    // alone.
    err.str("");
    // The same bitmap as the reference except for one pixel, so the count and the position in the
    // message are known exactly: 1 pixel, at (2, 1). Full red is used because it comes back as
    // #FF0000 after being stored in 16 bits; many other colours would be rounded.
    const ExitCode code = kdxsim::RunScriptText(
        "check.kdx", work.string(), "bitmap b 4 4 16bpp\npixel b 2 1 #ff0000\nexpect b ref.png\n", options, out, err);
    EXPECT_EQ(code, ExitCode::ExpectationFailed);
    const std::string outDir = (work / "out").string();
    // The position 3:1 is that of the expect line, not of the pixel line that caused the
    // difference. The output names put the kind between the reference's stem and its extension:
    // ref.png gives ref.expected.png, ref.actual.png and ref.diff.png.
    EXPECT_EQ(err.str(), "check.kdx:3:1: error: expect: b differs from " + (work / "ref.png").string() +
                             ": 1 pixels differ, the first at (2, 1): expected #000000, found #FF0000; wrote " +
                             outDir + "/ref.expected.png " + outDir + "/ref.actual.png " + outDir + "/ref.diff.png\n");
    // The message only claims that the images were written; this looks for the files themselves.
    // Their contents are not compared.
    for (const char* kind : {"expected", "actual", "diff"})
        EXPECT_TRUE(fs::exists(work / "out" / (std::string("ref.") + kind + ".png"))) << kind;
}

}  // namespace
