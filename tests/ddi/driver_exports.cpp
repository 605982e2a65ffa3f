// The driver library exports exactly the three functions the graphics
// subsystem looks up: DllMain, DisplayInit and DrvEnableDriver. Read from the
// file's dynamic symbol table, as the loader sees it.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "host/driver_library.h"
#include "tests/support/elf_symbols.h"

namespace {

TEST(DriverExports, ExactlyTheThreeEntryFunctions) {
    std::set<std::string> names;
    std::string error;
    ASSERT_TRUE(kdxtest::ExportedSymbols(kdxhost::DriverLibrary::DefaultPath(), &names, &error)) << error;
    EXPECT_EQ(names, (std::set<std::string>{"DllMain", "DisplayInit", "DrvEnableDriver"}));
}

}  // namespace
