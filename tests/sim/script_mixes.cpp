// mix= takes every mix the driver can receive: ROP2 names and codes (both
// bytes alike), FOREGROUND/BACKGROUND of names or bytes, and any 32-bit
// number as it is; and the driver draws a number as it draws the name it
// stands for (each byte AND 15).
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "tests/support/image_compare.h"
#include "tools/kdx-sim/runner.h"
#include "tools/kdx-sim/script_parser.h"

namespace {

namespace fs = std::filesystem;

struct MixCase {
    const char* written;
    uint32_t mix;
};

TEST(ScriptMix, EveryFormGivesItsValue) {
    const MixCase cases[] = {
        {"copypen", 0x0D0D},          {"13", 0x0D0D},          {"0x0D", 0x0D0D},         {"copypen/nop", 0x0B0D},
        {"13/6", 0x060D},             {"13/0", 0x000D},        {"0/255", 0xFF00},        {"0", 0},
        {"17", 17},                   {"0x0D0D", 0x0D0D},      {"0x12345678", 0x12345678}, {"4294967295", 0xFFFFFFFF},
        {"-1", 0xFFFFFFFF},           {"white/black", 0x0110},
    };
    for (const MixCase& c : cases) {
        kdxsim::Script script;
        std::string error;
        const std::string text =
            std::string("brush b solid #ffffff\nclip c rect 0 0 1 1\npaint screen clip=c brush=b mix=") + c.written;
        ASSERT_TRUE(kdxsim::ParseScript("mix.kdx", "", text, script, error)) << c.written << ": " << error;
        EXPECT_EQ(script.commands.back().Uint("mix"), c.mix) << c.written;
    }
}

// A number reaches the driver as it is written, and the driver takes each
// byte AND 15: 0 is R2_WHITE's index, 0x1D1D R2_COPYPEN's in both bytes, and
// the upper half of 0xABCD0606 is not looked at.
TEST(ScriptMix, TheDriverDrawsANumberAsTheNameItStandsFor) {
    const struct {
        const char* number;
        const char* name;
    } cases[] = {{"0", "white"}, {"0x10", "white"}, {"0x1D1D", "copypen"}, {"0xABCD0606", "not"}};
    for (const auto& c : cases) {
        const fs::path work = fs::path(TestOutputDirectory()) / "sim" / (std::string("mix-") + c.number);
        fs::remove_all(work);
        kdxsim::RunOptions options;
        options.outputDirectory = work.string();
        const std::string scene = "pixel-rect screen 0 0 100 240 #ff8000\nbrush b solid #3080c0\nclip c rect 10 10 200 100\n";
        std::ostringstream out, err;
        ASSERT_EQ(kdxsim::RunScriptText("number.kdx", "",
                                        scene + "paint screen clip=c brush=b mix=" + c.number + "\nsnapshot screen n.png\n",
                                        options, out, err),
                  kdxsim::ExitCode::Success)
            << err.str();
        EXPECT_EQ(kdxsim::RunScriptText("name.kdx", work.string(),
                                        scene + "paint screen clip=c brush=b mix=" + c.name + "\nexpect screen n.png\n",
                                        options, out, err),
                  kdxsim::ExitCode::Success)
            << c.number << ": " << err.str();
    }
}

}  // namespace
