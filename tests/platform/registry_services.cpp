// The in-memory registry as the driver sees it: opening keys by path,
// reading values, closing handles.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform_control.h"
#include "platform_services.h"

namespace {

using namespace kdxplatform;

// Checks the registry service calls against the in-memory store that the control API fills. Before
// each test the fixture resets all state and sets four values under two keys; the tests then open
// keys with Open, read through QueryDword or the raw query call, and close handles themselves.
// Both sides work on one store, so a value set after a key was opened is visible through the
// handle already held. RegistryOpenKeyCount shows handles left open, and MisuseCount shows calls
// made with bad ones.
const std::u16string driverKey = u"Drivers\\Display\\KAVELTA\\CONFIG";

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The reset has to come first: it also empties the registry, so values set before it would
        // be lost.
        ResetAll();
        RegistrySetDword(driverKey, u"LCDVirtualFrameBase", 0x8C000000u);
        RegistrySetDword(driverKey, u"LCDPhysicalFrameBase", 0x0C000000u);
        RegistrySetString(driverKey, u"Name", u"KDX");
        RegistrySetDword(u"System\\GDI", u"ExpensiveAntialias", 1);
    }

    // Opens path below HKEY_LOCAL_MACHINE; null when it fails.
    static HKEY Open(const std::u16string& path, LONG expected = ERROR_SUCCESS) {
        // Starts as a non-null dummy, so a null result proves that a failed open cleared the
        // handle rather than left it untouched.
        HKEY key = reinterpret_cast<HKEY>(uintptr_t{1});
        EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, 0, &key), expected) << "opening key";
        return key;
    }

    // The capacity is fixed at four bytes and the returned size is dropped, so tests that care
    // about the size call RegQueryValueExW directly.
    static LONG QueryDword(HKEY key, const char16_t* name, DWORD& value, DWORD* type = nullptr) {
        DWORD size = sizeof value;
        return RegQueryValueExW(key, name, nullptr, type, reinterpret_cast<LPBYTE>(&value), &size);
    }
};

TEST_F(RegistryTest, PathsAreMatchedWithoutRegardToCase) {
    const std::u16string spellings[] = {
        u"Drivers\\Display\\KAVELTA\\CONFIG",
        u"drivers\\display\\kavelta\\config",
        u"DRIVERS\\DISPLAY\\Kavelta\\Config",
        u"Drivers\\Display\\KAVELTA\\CONFIG\\",  // a trailing separator is harmless
    };
    for (const std::u16string& path : spellings) {
        HKEY key = Open(path);
        ASSERT_NE(key, nullptr);
        DWORD value = 0;
        // The value name is in lower case while SetUp stored it in mixed case, so value names are
        // shown to ignore case as well as paths.
        EXPECT_EQ(QueryDword(key, u"lcdvirtualframebase", value), ERROR_SUCCESS);
        EXPECT_EQ(value, 0x8C000000u);
        EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    }
    EXPECT_EQ(RegistryOpenKeyCount(), 0u);
}

TEST_F(RegistryTest, MissingKeysAreNotFoundAndOpenNothing) {
    // The paths fail in different ways: an unknown child, a last name that is only a prefix of a
    // real one, a level below an existing key, and a real name under the wrong parent.
    const std::u16string missing[] = {
        u"Drivers\\Missing",
        u"Drivers\\Display\\KAVELT",
        u"Drivers\\Display\\KAVELTA\\CONFIG\\Deeper",
        u"System\\GDI\\Drivers",
    };
    for (const std::u16string& path : missing) {
        EXPECT_EQ(Open(path, ERROR_FILE_NOT_FOUND), nullptr);
    }
    EXPECT_EQ(RegistryOpenKeyCount(), 0u);
}

TEST_F(RegistryTest, KeysOpenRelativeToAnOpenedKey) {
    // No value was ever set on this key itself; it exists because it is a parent of driverKey.
    HKEY display = Open(u"Drivers\\Display");
    HKEY config = nullptr;
    ASSERT_EQ(RegOpenKeyExW(display, u"kavelta\\CONFIG", 0, 0, &config), ERROR_SUCCESS);
    DWORD value = 0;
    EXPECT_EQ(QueryDword(config, u"LCDPhysicalFrameBase", value), ERROR_SUCCESS);
    EXPECT_EQ(value, 0x0C000000u);

    // A null or empty sub-key reopens the parent as a handle of its own.
    HKEY again = nullptr;
    HKEY empty = nullptr;
    ASSERT_EQ(RegOpenKeyExW(config, nullptr, 0, 0, &again), ERROR_SUCCESS);
    ASSERT_EQ(RegOpenKeyExW(config, u"", 0, 0, &empty), ERROR_SUCCESS);
    EXPECT_NE(again, config);
    EXPECT_NE(empty, again);
    // The four are display, config, again and empty: reopening a key counts as a new handle even
    // though no new key is involved.
    EXPECT_EQ(RegistryOpenKeyCount(), 4u);
    // Closing config must not disturb again, which was opened through it; the next query reads
    // through again to prove that.
    EXPECT_EQ(RegCloseKey(config), ERROR_SUCCESS);
    EXPECT_EQ(QueryDword(again, u"LCDVirtualFrameBase", value), ERROR_SUCCESS);
    EXPECT_EQ(value, 0x8C000000u);

    for (HKEY key : {display, again, empty}) EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    EXPECT_EQ(RegistryOpenKeyCount(), 0u);
}

TEST_F(RegistryTest, QueryReportsTypeAndSizeWithOrWithoutData) {
    HKEY key = Open(driverKey);
    DWORD type = 0;
    DWORD size = 0;
    // With a null data pointer the call only reports the size. The incoming size of 0 is not taken
    // as a buffer that is too small, so the result is success and not ERROR_MORE_DATA.
    EXPECT_EQ(RegQueryValueExW(key, u"Name", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(size, 8u);  // "KDX" and its 0, as wide characters

    char16_t text[8] = {};
    // The size goes in as the capacity, 16 bytes here, and comes back as the bytes used: four
    // characters of two bytes, 8.
    size = sizeof text;
    EXPECT_EQ(RegQueryValueExW(key, u"NAME", nullptr, nullptr, reinterpret_cast<LPBYTE>(text), &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 8u);
    EXPECT_EQ(std::u16string(text), u"KDX");

    // Type alone, and nothing at all, are allowed.
    type = 0;
    EXPECT_EQ(RegQueryValueExW(key, u"LCDVirtualFrameBase", nullptr, &type, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_EQ(RegQueryValueExW(key, u"LCDVirtualFrameBase", nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    RegCloseKey(key);
}

TEST_F(RegistryTest, TooSmallBufferGivesMoreDataAndTheNeededSizeAndCopiesNothing) {
    const uint8_t eight[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // Replaces the four-byte value from SetUp with eight bytes under the same name, so a DWORD
    // buffer is now too small.
    RegistrySetValue(driverKey, u"LCDVirtualFrameBase", REG_BINARY, eight, sizeof eight);
    HKEY key = Open(driverKey);
    // A recognisable pattern rather than zero, so that even a partial copy into the buffer would
    // show.
    DWORD value = 0xA5A5A5A5u;
    DWORD type = 0;
    DWORD size = sizeof value;
    EXPECT_EQ(RegQueryValueExW(key, u"LCDVirtualFrameBase", nullptr, &type, reinterpret_cast<LPBYTE>(&value), &size),
              ERROR_MORE_DATA);
    EXPECT_EQ(size, 8u);
    EXPECT_EQ(type, REG_BINARY);
    EXPECT_EQ(value, 0xA5A5A5A5u);

    // A buffer of exactly the size is enough.
    uint8_t buffer[8] = {};
    size = sizeof buffer;
    EXPECT_EQ(RegQueryValueExW(key, u"LCDVirtualFrameBase", nullptr, nullptr, buffer, &size), ERROR_SUCCESS);
    EXPECT_EQ(std::memcmp(buffer, eight, sizeof eight), 0);
    RegCloseKey(key);
}

TEST_F(RegistryTest, MissingValueIsNotFoundAndLeavesTheBuffer) {
    HKEY key = Open(driverKey);
    DWORD value = 0x12345678u;
    DWORD size = sizeof value;
    EXPECT_EQ(RegQueryValueExW(key, u"LCDFrameBase", nullptr, nullptr, reinterpret_cast<LPBYTE>(&value), &size),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(value, 0x12345678u);
    // The size keeps its incoming 4, so a caller cannot take it for the length of a value that was
    // found.
    EXPECT_EQ(size, 4u);
    // The default value exists only once it is set; null and empty name it.
    EXPECT_EQ(QueryDword(key, nullptr, value), ERROR_FILE_NOT_FOUND);
    // Set through the control API while key is open; the handle sees it without being reopened.
    RegistrySetDword(driverKey, u"", 77);
    EXPECT_EQ(QueryDword(key, nullptr, value), ERROR_SUCCESS);
    EXPECT_EQ(value, 77u);
    // Cleared so that the 77 below has to come from the query by empty name and not from the one
    // by null.
    value = 0;
    EXPECT_EQ(QueryDword(key, u"", value), ERROR_SUCCESS);
    EXPECT_EQ(value, 77u);
    RegCloseKey(key);
}

TEST_F(RegistryTest, BadHandlesAreRefusedAndReported) {
    HKEY key = Open(driverKey);
    ASSERT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    DWORD value = 0;
    HKEY child = nullptr;
    const HKEY neverOpened = reinterpret_cast<HKEY>(uintptr_t{0x1234});
    // Covers a handle that was valid once, one that never was, and null. Three calls on three
    // handles give the 9 misuses expected below.
    for (HKEY bad : {key, neverOpened, static_cast<HKEY>(nullptr)}) {
        EXPECT_EQ(QueryDword(bad, u"LCDVirtualFrameBase", value), ERROR_INVALID_HANDLE);
        EXPECT_EQ(RegOpenKeyExW(bad, u"CONFIG", 0, 0, &child), ERROR_INVALID_HANDLE);
        EXPECT_EQ(child, nullptr);
        EXPECT_EQ(RegCloseKey(bad), ERROR_INVALID_HANDLE);
    }
    EXPECT_EQ(MisuseCount(), 9u);
    EXPECT_EQ(RegistryOpenKeyCount(), 0u);
    // The root itself may be closed; that changes nothing.
    EXPECT_EQ(RegCloseKey(HKEY_LOCAL_MACHINE), ERROR_SUCCESS);
    // The handle is not closed here; the ResetAll before the next test drops it.
    EXPECT_NE(Open(u"System\\GDI"), nullptr);
}

TEST_F(RegistryTest, BadArgumentsAreRefused) {
    HKEY key = Open(driverKey);
    DWORD value = 0;
    DWORD reserved = 0;
    DWORD size = 4;
    // The buffer and size would be good enough, so the refusal can only come from the non-null
    // reserved argument.
    EXPECT_EQ(RegQueryValueExW(key, u"LCDVirtualFrameBase", &reserved, nullptr, reinterpret_cast<LPBYTE>(&value),
                               &size),
              ERROR_INVALID_PARAMETER);
    // Data without a size is refused because the call could not know the buffer's capacity.
    // Leaving out both is allowed, as the query test above shows.
    EXPECT_EQ(RegQueryValueExW(key, u"LCDVirtualFrameBase", nullptr, nullptr, reinterpret_cast<LPBYTE>(&value),
                               nullptr),
              ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, driverKey.c_str(), 0, 0, nullptr), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(value, 0u);
    // Only key is open: the open without a place for its result must not leave a handle that
    // nobody could close.
    EXPECT_EQ(RegistryOpenKeyCount(), 1u);
    RegCloseKey(key);
}

TEST_F(RegistryTest, OpenHandlesAreCounted) {
    std::vector<HKEY> keys;
    for (int i = 0; i < 3; ++i) keys.push_back(Open(driverKey));
    keys.push_back(Open(u"System\\GDI"));
    EXPECT_EQ(RegistryOpenKeyCount(), 4u);
    EXPECT_EQ(RegCloseKey(keys[1]), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(keys[3]), ERROR_SUCCESS);
    EXPECT_EQ(RegistryOpenKeyCount(), 2u);
    // A failed open adds nothing.
    Open(u"System\\Missing", ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegistryOpenKeyCount(), 2u);
    ResetAll();
    EXPECT_EQ(RegistryOpenKeyCount(), 0u);
    // The reset closed the two remaining handles, so an old handle value is now refused like one
    // that was closed by hand.
    EXPECT_EQ(RegCloseKey(keys[0]), ERROR_INVALID_HANDLE);
}

TEST_F(RegistryTest, ControlApiReplacesAndRemovesValuesAndKeys) {
    HKEY key = Open(driverKey);
    DWORD value = 0;
    DWORD type = 0;

    // Setting a value again replaces it, type included.
    const uint8_t two[2] = {0x34, 0x12};
    // The different case must hit the existing value; if it added a second one, the query below
    // could still find the old REG_DWORD.
    RegistrySetValue(driverKey, u"lcdvirtualframebase", REG_BINARY, two, sizeof two);
    DWORD size = sizeof value;
    EXPECT_EQ(RegQueryValueExW(key, u"LCDVirtualFrameBase", nullptr, &type, reinterpret_cast<LPBYTE>(&value), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(type, REG_BINARY);
    EXPECT_EQ(size, 2u);

    EXPECT_TRUE(RegistryRemoveValue(driverKey, u"LCDPHYSICALFRAMEBASE"));
    // The same value in another spelling: false here means that it is already gone, not that the
    // case differs.
    EXPECT_FALSE(RegistryRemoveValue(driverKey, u"LCDPhysicalFrameBase"));
    EXPECT_EQ(QueryDword(key, u"LCDPhysicalFrameBase", value), ERROR_FILE_NOT_FOUND);

    // Removing a key takes everything below it; a handle still open on it
    // stays valid and sees an empty key.
    EXPECT_TRUE(RegistryRemoveKey(u"drivers\\display"));
    EXPECT_FALSE(RegistryRemoveKey(u"Drivers\\Display"));
    // An empty path names the root, which cannot be removed.
    EXPECT_FALSE(RegistryRemoveKey(u""));
    EXPECT_EQ(QueryDword(key, u"Name", value), ERROR_FILE_NOT_FOUND);
    Open(driverKey, ERROR_FILE_NOT_FOUND);
    // The removal stops at the named key, so the parent of Display survives.
    EXPECT_NE(Open(u"Drivers"), nullptr);

    // Creating a key makes it and its parents openable.
    RegistryCreateKey(u"A\\B\\C");
    EXPECT_NE(Open(u"a\\b"), nullptr);
    EXPECT_NE(Open(u"A\\B\\c"), nullptr);

    RegistryClear();
    Open(u"System\\GDI", ERROR_FILE_NOT_FOUND);
    // The key behind this handle was removed and the whole registry cleared, yet the handle still
    // counts as open and closes normally.
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
}

}  // namespace
