// Loading the driver as the graphics subsystem does, and unloading it so
// completely that the next load starts from fresh module state.
#include <gtest/gtest.h>

#include "host/driver_library.h"
#include "platform.h"
#include "platform_control.h"

using namespace kdxhost;

namespace {

// Checks the rule the host's tests build on: at most one copy of the driver is in memory, and
// Unload removes it completely, so module variables never carry over. Load maps the library,
// resolves its exports and runs the attach step, after which the entry pointers can be used until
// Unload. The static IsResident asks about the path and not about an object, which lets the tests
// confirm an unload independently.
TEST(DriverLoading, UnloadRemovesTheLibraryFromMemory) {
    const std::string path = DriverLibrary::DefaultPath();
    EXPECT_FALSE(DriverLibrary::IsResident(path));
    // The second round shows that a library can be loaded again after it was removed.
    for (int round = 0; round < 2; ++round) {
        DriverLibrary library;
        ASSERT_TRUE(library.Load(path)) << library.Error();
        EXPECT_TRUE(library.IsLoaded());
        EXPECT_TRUE(DriverLibrary::IsResident(path));
        EXPECT_TRUE(library.Unload()) << library.Error();
        EXPECT_FALSE(library.IsLoaded());
        EXPECT_FALSE(DriverLibrary::IsResident(path)) << "round " << round;
    }
}

TEST(DriverLoading, RefusesToLoadALibraryStillInMemory) {
    DriverLibrary first, second;
    ASSERT_TRUE(first.Load());
    EXPECT_FALSE(second.Load());
    // A second load would share the first one's module variables, so it is refused instead of
    // returning the same copy.
    EXPECT_NE(second.Error().find("already in memory"), std::string::npos) << second.Error();
    EXPECT_FALSE(first.Load());  // one load per object
    first.Unload();
    // The earlier refusal leaves the second object usable once the first has let go.
    EXPECT_TRUE(second.Load()) << second.Error();
}

TEST(DriverLoading, MissingFileIsReported) {
    DriverLibrary library;
    EXPECT_FALSE(library.Load("/nonexistent/libkdxdisp.so"));
    EXPECT_NE(library.Error().find("/nonexistent/libkdxdisp.so"), std::string::npos);
    EXPECT_FALSE(library.IsLoaded());
}

TEST(DriverLoading, ResolvesTheExportsAndAttaches) {
    // The reset comes before Load because attaching already records a module with the platform,
    // which the last check reads.
    kdxplatform::ResetAll();
    DriverLibrary library;
    ASSERT_TRUE(library.Load()) << library.Error();
    EXPECT_EQ(library.Missing(), "");
    ASSERT_NE(library.DllMain(), nullptr);
    EXPECT_NE(library.DisplayInit(), nullptr);
    EXPECT_NE(library.DrvEnableDriver(), nullptr);
    // The attach step has run inside Load, so no test calls DllMain itself.
    EXPECT_EQ(library.AttachResult(), TRUE);
    EXPECT_EQ(kdxplatform::LastThreadLibraryCallsModule(), library.Module());
}

// An empty registry path makes DrvEnableDriver refuse for the rest of the
// load; the next load has the default path again.
TEST(DriverLoading, EachLoadStartsFromFreshModuleState) {
    kdxplatform::ResetAll();
    DRVENABLEDATA table{};
    ENGCALLBACKS callbacks{};

    DriverLibrary library;
    ASSERT_TRUE(library.Load()) << library.Error();
    ASSERT_NE(library.DisplayInit(), nullptr);
    ASSERT_NE(library.DrvEnableDriver(), nullptr);
    library.DisplayInit()(u"");
    // The table and callbacks are valid, so the empty path alone causes the refusal.
    EXPECT_EQ(library.DrvEnableDriver()(DDI_DRIVER_VERSION, DRVENABLEDATA_FULL_SIZE, &table, &callbacks), FALSE);
    ASSERT_TRUE(library.Unload()) << library.Error();

    ASSERT_TRUE(library.Load()) << library.Error();
    // The arguments are the same as in the refused call; only the module state differs.
    EXPECT_EQ(library.DrvEnableDriver()(DDI_DRIVER_VERSION, DRVENABLEDATA_FULL_SIZE, &table, &callbacks), TRUE);
}

}  // namespace
