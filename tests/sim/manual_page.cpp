// The manual page kdx-sim installs against the program: it describes every
// option --help lists and every exit status.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "tools/kdx-sim/command_line.h"

namespace {

std::string ManualPage() {
    std::ifstream file(std::string(KDX_SOURCE_DIR) + "/tools/kdx-sim/kdx-sim.1");
    std::ostringstream s;
    s << file.rdbuf();
    return s.str();
}

// The page's text with roff's escaped hyphens as plain ones.
std::string PlainText(std::string page) {
    for (size_t at; (at = page.find("\\-")) != std::string::npos;) page.replace(at, 2, "-");
    return page;
}

TEST(ManualPage, DescribesEveryOptionOfTheHelp) {
    const std::string page = PlainText(ManualPage());
    ASSERT_NE(page.find(".SH OPTIONS"), std::string::npos);
    const std::string help = kdxsim::HelpText();
    const std::regex option("(^|[ ,])(--?[a-z][a-z-]*)");
    size_t found = 0;
    for (auto it = std::sregex_iterator(help.begin(), help.end(), option); it != std::sregex_iterator(); ++it) {
        const std::string name = (*it)[2].str();
        ++found;
        // An option is described in a paragraph of its own (.TP, then .B or .BR).
        EXPECT_TRUE(std::regex_search(page, std::regex("\\.TP\n\\.BR? [^\n]*" + name + "( |\"|$|\n)")))
            << name << " is not described in kdx-sim.1";
    }
    EXPECT_GT(found, 10u);
}

TEST(ManualPage, ListsEveryExitStatus) {
    const std::string page = ManualPage();
    const size_t section = page.find(".SH EXIT STATUS");
    ASSERT_NE(section, std::string::npos);
    for (int status = 0; status <= 5; ++status)
        EXPECT_NE(page.find(".TP\n.B " + std::to_string(status) + "\n", section), std::string::npos) << status;
}

}  // namespace
