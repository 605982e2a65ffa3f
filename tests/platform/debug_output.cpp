// Kernel debug output: formatting of the wide format string, the log the
// control API returns, and the echo to stderr.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "platform_control.h"
#include "platform_services.h"

namespace {

using namespace kdxplatform;

// Prints through NKDbgPrintfW and compares the UTF-8 text that collects in the debug log, or on
// stderr when the echo is on. The log and the call counts are shared by the whole process, so each
// test starts from ResetAll. Clearing the log leaves the counts alone, which lets one test clear
// it before every case and still check the total at the end. The echo hangs on an environment
// variable, which is removed before each test so that a value inherited from the shell cannot
// disturb the captures.
class DebugOutputTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetAll();
        unsetenv("KDX_DEBUG_ECHO");
    }
};

// A pointer prints as two digits per byte: with 8-byte pointers "1234ABCD" gets eight leading
// zeros. The digits must not be longer than that, or the unsigned subtraction wraps to a huge
// count.
std::string PaddedPointerDigits(const std::string& digits) {
    return std::string(2 * sizeof(void*) - digits.size(), '0') + digits;
}

TEST_F(DebugOutputTest, FormatsLikePrintf) {
    struct Case {
        std::string expected;
        std::function<void()> print;
    };
    const std::u16string wide = u"wide";
    // In a wide format %s takes wide text and %S narrow text. Some results are easy to misread:
    // %.0d of 0 prints nothing, a width of -5 passed for * means left-aligned in 5 columns, and an
    // unknown %q or a lone % is copied as it stands. The character 0xE9 becomes the two bytes C3
    // A9.
    const Case cases[] = {
        {"--KAVELTADISP::InitializeHardware\r\n", [] { NKDbgPrintfW(u"--KAVELTADISP::InitializeHardware\r\n"); }},
        {"[wide]", [&] { NKDbgPrintfW(u"[%s]", wide.c_str()); }},
        {"[narrow]", [] { NKDbgPrintfW(u"[%S]", "narrow"); }},
        {"[(null)|(null)]", [] { NKDbgPrintfW(u"[%s|%S]", static_cast<const char16_t*>(nullptr),
                                              static_cast<const char*>(nullptr)); }},
        {"[  abc|abc  |ab]", [] { NKDbgPrintfW(u"[%5s|%-5s|%.2s]", u"abc", u"abc", u"abc"); }},
        {"[A\xC3\xA9]", [] { NKDbgPrintfW(u"[%c%c]", u'A', 0xE9); }},
        {"[-42|7|4000000000]", [] { NKDbgPrintfW(u"[%d|%i|%u]", -42, 7, 4000000000u); }},
        {"[-2147483648|2147483647]", [] { NKDbgPrintfW(u"[%d|%d]", INT32_MIN, INT32_MAX); }},
        {"[beef|BEEF|0xbeef|0XBEEF]", [] { NKDbgPrintfW(u"[%x|%X|%#x|%#X]", 0xBEEFu, 0xBEEFu, 0xBEEFu, 0xBEEFu); }},
        {"[ffffffff]", [] { NKDbgPrintfW(u"[%x]", -1); }},
        {"[00C0FFEE|   42|42   |-0042|+5| 5]",
         [] { NKDbgPrintfW(u"[%08X|%5d|%-5d|%05d|%+d|% d]", 0xC0FFEEu, 42, 42, -42, 5, 5); }},
        {"[007|   07|]", [] { NKDbgPrintfW(u"[%.3d|%5.2d|%.0d]", 7, 7, 0); }},
        {"[12|-1|4294967295]", [] { NKDbgPrintfW(u"[%ld|%li|%lu]", 12, -1, 0xFFFFFFFFu); }},
        {"[    9|9    ]", [] { NKDbgPrintfW(u"[%*d|%*d]", 5, 9, -5, 9); }},
        {"[" + PaddedPointerDigits("1234ABCD") + "]",
         [] { NKDbgPrintfW(u"[%p]", reinterpret_cast<void*>(uintptr_t{0x1234ABCD})); }},
        {"[100%]", [] { NKDbgPrintfW(u"[100%%]"); }},
        {"[%q|%]", [] { NKDbgPrintfW(u"[%q|%]"); }},
        {"\xC3\xA9\xE2\x86\x92\xF0\x9F\x98\x80", [] { NKDbgPrintfW(u"\u00E9\u2192\U0001F600"); }},
        {"[\xEF\xBF\xBD]", [] {
             // Half of a surrogate pair is no valid character, so it is built as an array; it
             // comes out as the replacement character U+FFFD, bytes EF BF BD.
             const char16_t loneSurrogate[] = {u'[', 0xD800, u']', 0};
             NKDbgPrintfW(loneSurrogate);
         }},
        {"", [] { NKDbgPrintfW(nullptr); }},
    };
    for (const Case& c : cases) {
        // Messages accumulate, so each case needs an empty log to be compared alone.
        ClearDebugLog();
        c.print();
        EXPECT_EQ(DebugLog(), c.expected);
    }
    // Every case counts as one call, including the null format that logs nothing.
    EXPECT_EQ(CallCount("NKDbgPrintfW"), std::size(cases));
}

TEST_F(DebugOutputTest, MessagesAccumulateUntilCleared) {
    NKDbgPrintfW(u"one %d\r\n", 1);
    NKDbgPrintfW(u"two\r\n");
    EXPECT_EQ(DebugLog(), "one 1\r\ntwo\r\n");
    ClearDebugLog();
    EXPECT_EQ(DebugLog(), "");
    NKDbgPrintfW(u"three");
    ResetAll();
    EXPECT_EQ(DebugLog(), "");
}

TEST_F(DebugOutputTest, EchoesToStderrOnlyWhenAsked) {
    ::testing::internal::CaptureStderr();
    NKDbgPrintfW(u"quiet\n");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");

    // Set after a message has already been printed, so an implementation that reads the variable
    // once and keeps the answer would fail here.
    setenv("KDX_DEBUG_ECHO", "1", 1);
    ::testing::internal::CaptureStderr();
    NKDbgPrintfW(u"loud %s\n", u"message");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "loud message\n");
    unsetenv("KDX_DEBUG_ECHO");
    // The log receives both messages whether or not they are echoed.
    EXPECT_EQ(DebugLog(), "quiet\nloud message\n");
}

TEST_F(DebugOutputTest, DisableThreadLibraryCallsSucceedsAndIsRecorded) {
    // An arbitrary non-null handle; it is only compared.
    const HMODULE module = reinterpret_cast<HMODULE>(uintptr_t{0x4000});
    EXPECT_EQ(LastThreadLibraryCallsModule(), nullptr);
    EXPECT_EQ(DisableThreadLibraryCalls(module), TRUE);
    EXPECT_EQ(LastThreadLibraryCallsModule(), module);
    EXPECT_EQ(CallCount("DisableThreadLibraryCalls"), 1u);
}

}  // namespace
