// The live library loader: where it looks, what it refuses to load, and its
// failures, with the stand-in live library copied into scratch folders.
#include <gtest/gtest.h>

#include <regex>

#include "RendererRegistry.h"
#include "LiveFixtures.h"
#include "tessarolive_loader.h"
#include "VtableProbe.h"

using namespace kovtest;

namespace {

const wchar_t* const k32 = L"kovtessarolive6_32.so";
const wchar_t* const k64 = L"kovtessarolive6_64.so";

// SetUp installs version 9 under the machine root but sets no BinFolder. A test that wants the
// library found must call setBinFolder and copyLibrary itself.
class LoaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Hides the scratch folder member of the same name inside this function.
        wchar_t current[MAX_PATH + 1];
        // The current folder belongs to the whole process and one test changes it, so it is saved
        // here for TearDown.
        GetCurrentDirectoryW(MAX_PATH + 1, current);
        previousFolder = current;
        registry.install(HKEY_LOCAL_MACHINE, 9, standinRendererPath(), testLogFolder(L"loader"));
    }
    void TearDown() override
    {
        // Runs before the fixture's members are destroyed, because Windows does not delete the
        // file of a loaded library. One call drops one hold, so a test may end with at most one
        // live scene interface unreleased.
        unload_tessaro_live();
        // Windows refuses to remove a folder while it is the current one, so the process must
        // leave the scratch folder before that goes.
        SetCurrentDirectoryW(previousFolder.c_str());
    }
    void setBinFolder(const std::wstring& folder)
    {
        registry.setText(HKEY_LOCAL_MACHINE, L"Tessaro 9", L"BinFolder", folder);
    }
    // The default source is the 64 file whatever the target name, so copies under k32 and k64 have
    // the same content and a test can tell them apart by module name alone. An existing target is
    // overwritten.
    void copyLibrary(const std::wstring& folder, const wchar_t* name,
                     const std::wstring& source = standinFolder() + L"\\kovtessarolive6_64.so")
    {
        ASSERT_TRUE(CopyFileW(source.c_str(), (folder + L"\\" + name).c_str(), FALSE));
    }
    // GetModuleHandleW does not raise the reference count, so asking never keeps the library
    // loaded.
    static bool loaded(const wchar_t* name) { return GetModuleHandleW(name) != nullptr; }
    std::string calls() { return readFile(notes.file(L"calls.txt")); }

    RegistrySandbox registry;
    ScratchFolder bin, current, notes;
    // Members are initialized in the order of their declaration, so notes must stay above this
    // line, which uses its path.
    ScopedEnvironment notesFolder{L"KOV_STANDIN_DIR", notes.path()};
    std::wstring previousFolder;
};

// The live library is built against these tables: each operation must stay
// in its slot. LiveRoot's virtual destructor is slot 0 and takes two entries
// of the table, so slot k >= 1 sits in entry k + 1.
TEST(LiveLibraryTables, EveryOperationSitsInItsSlot)
{
    using kovtest::VtableEntry;
    EXPECT_EQ(VtableEntry(&LiveRoot::linkedApi), 2);
    EXPECT_EQ(VtableEntry(&LiveRoot::queryApi), 3);
    // No destructor entries come first in this table, so slot and entry are the same number here.
    EXPECT_EQ(VtableEntry(&InstanceQuery::instanceList), 0);
    // The reserved operation holds its place: without it afterConnectCheck would move from entry 2
    // to 1 and afterConnect from 3 to 2.
    EXPECT_EQ(VtableEntry(&InstanceQuery::reserved1), 1);
    EXPECT_EQ(VtableEntry(&InstanceQuery::afterConnectCheck), 2);
    EXPECT_EQ(VtableEntry(&InstanceQuery::afterConnect), 3);
}

TEST_F(LoaderTest, TriesThe32NameFirstThenThe64Name)
{
    setBinFolder(bin.path());
    copyLibrary(bin.path(), k64);
    copyLibrary(bin.path(), k32);
    // Both names are present, so the one that ends up loaded shows which was tried first.
    ASSERT_NE(kov_get_linked_api(6, 20), nullptr);
    EXPECT_NE(kov_get_query_api(6, 20), nullptr);
    EXPECT_TRUE(loaded(k32));
    EXPECT_FALSE(loaded(k64));
    EXPECT_EQ(calls(), "initialize\n");  // one load for both interfaces

    unload_tessaro_live();
    EXPECT_FALSE(loaded(k32));
    EXPECT_EQ(calls(), "initialize\nunload\n");
    // Deleting works only after the unload above. With the first name gone, the next call has to
    // fall through to the second.
    ASSERT_TRUE(DeleteFileW((bin.path() + L"\\" + k32).c_str()));
    ASSERT_NE(kov_get_query_api(6, 20), nullptr);
    EXPECT_TRUE(loaded(k64));
}

TEST_F(LoaderTest, HeldLibraryIsUsedWhateverTheRequest)
{
    setBinFolder(bin.path());
    copyLibrary(bin.path(), k64);
    kovScene_api* api = kov_get_linked_api(6, 20);
    ASSERT_NE(api, nullptr);
    // With an empty BinFolder and a request for versions 30 to 40, a new search could find
    // nothing. The same pointer coming back shows that the held library answers before the
    // registry is asked.
    setBinFolder(L"");
    EXPECT_EQ(kov_get_linked_api(30, 40), api);
    EXPECT_EQ(calls(), "initialize\n");
    unload_tessaro_live();
    unload_tessaro_live();  // without a record: nothing
    EXPECT_EQ(calls(), "initialize\nunload\n");
}

// Every live scene interface handed out holds the library until one unload
// releases it; the query interface holds nothing.
TEST_F(LoaderTest, EachLinkedApiHoldsTheLibraryUntilItsUnload)
{
    setBinFolder(bin.path());
    copyLibrary(bin.path(), k64);
    ASSERT_NE(kov_get_linked_api(6, 20), nullptr);
    ASSERT_NE(kov_get_linked_api(6, 20), nullptr);
    ASSERT_NE(kov_get_query_api(6, 20), nullptr);
    unload_tessaro_live();
    EXPECT_TRUE(loaded(k64));
    // The second unload matches the second live scene interface. If the query interface held the
    // library too, it would still be loaded after this.
    unload_tessaro_live();
    EXPECT_FALSE(loaded(k64));
    // The unload line is written once, when the last hold goes, not at each call of
    // unload_tessaro_live.
    EXPECT_EQ(calls(), "initialize\nunload\n");

    // A root without a scene interface: nobody holds the library, so it goes.
    ScopedEnvironment noLinked(L"KOV_STANDIN_NOLINKED", L"1");
    EXPECT_EQ(kov_get_linked_api(6, 20), nullptr);
    EXPECT_FALSE(loaded(k64));
}

TEST_F(LoaderTest, NeverLoadsFromTheCurrentFolder)
{
    // Both names lie in the current folder, where a load by bare name or relative path would find
    // them.
    copyLibrary(current.path(), k32);
    copyLibrary(current.path(), k64);
    ASSERT_TRUE(SetCurrentDirectoryW(current.path().c_str()));
    // The last case leads back to the current folder through its parent: for C:\\tmp\\s1 the text
    // is ..\\s1.
    struct Case {
        const char* what;
        std::wstring binFolder;  // empty: no BinFolder value
    } cases[] = {
        {"no BinFolder value", L""},
        {"empty binaries folder", bin.path()},
        {"relative binaries folder", L"."},
        {"relative folder holding the library",
         L"..\\" + current.path().substr(current.path().find_last_of(L'\\') + 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The case without a value must stay first, since a BinFolder once set remains for the
        // cases after it.
        if (!c.binFolder.empty()) setBinFolder(c.binFolder);
        EXPECT_EQ(kov_get_linked_api(6, 20), nullptr);
        EXPECT_EQ(kov_get_query_api(6, 20), nullptr);
        EXPECT_FALSE(loaded(k32));
        EXPECT_FALSE(loaded(k64));
    }
    EXPECT_EQ(calls(), "");
}

TEST_F(LoaderTest, NoInstallationOfVersion6To20)
{
    // Folder and library are in place, so the version range alone makes the call below fail.
    setBinFolder(bin.path());
    copyLibrary(bin.path(), k64);
    EXPECT_EQ(kov_get_linked_api(10, 20), nullptr);  // only version 9 is installed
    EXPECT_FALSE(loaded(k64));
}

TEST_F(LoaderTest, BrokenLibrariesAreFreedAndTriedAgain)
{
    setBinFolder(bin.path());
    copyLibrary(bin.path(), k64, standinFolder() + L"\\noentry\\kovtessarolive6_64.so");
    EXPECT_EQ(kov_get_linked_api(6, 20), nullptr);
    EXPECT_EQ(kov_get_query_api(6, 20), nullptr);
    EXPECT_FALSE(loaded(k64));

    // Replaces the broken copy under the same name, which works because the failed calls left it
    // unloaded.
    copyLibrary(bin.path(), k64);
    {
        // Set for this block only, so the call after it gets a root again.
        ScopedEnvironment nullRoot(L"KOV_STANDIN_NULLROOT", L"1");
        EXPECT_EQ(kov_get_linked_api(6, 20), nullptr);
        EXPECT_FALSE(loaded(k64));
    }
    EXPECT_NE(kov_get_linked_api(6, 20), nullptr);
    // A failure is not remembered: the last call loads afresh and succeeds. Freeing a library that
    // failed adds no unload line.
    EXPECT_EQ(calls(), "initialize\ninitialize\n");
}

TEST_F(LoaderTest, InterfacesMissingFromTheRoot)
{
    setBinFolder(bin.path());
    copyLibrary(bin.path(), k64);
    ScopedEnvironment noQuery(L"KOV_STANDIN_NOQUERY", L"1");
    EXPECT_NE(kov_get_linked_api(6, 20), nullptr);
    // The live scene interface taken before this call still holds the library, so the missing
    // query interface does not unload it.
    EXPECT_EQ(kov_get_query_api(6, 20), nullptr);
    EXPECT_TRUE(loaded(k64));  // the library stays loaded
}

TEST_F(LoaderTest, LogLinesOfOneLoad)
{
    const std::wstring log = testLogFolder(L"loader") + L"\\sceneapi.log";
    setBinFolder(bin.path());
    kov_get_query_api(6, 20);  // opens the log; nothing to load yet
    // The log already holds text from the call above, and perhaps from other tests using the same
    // folder. Only what follows this size is compared.
    std::size_t before = readFile(log).size();
    EXPECT_EQ(kov_get_query_api(6, 20), nullptr);
    copyLibrary(bin.path(), k64);
    EXPECT_NE(kov_get_query_api(6, 20), nullptr);

    // A time such as 12:34:56.789 has exactly 12 characters from this set.
    const std::string prefix = "tessarolive_loader\\.cpp:[0-9]+ - [0-9:.]{12} ";
    std::string folder;
    for (wchar_t c : bin.path()) folder += static_cast<char>(c);
    // Escapes backslashes and dots so that the folder matches literally: C:\\a.b becomes
    // C:\\\\a\\.b in the pattern.
    folder = std::regex_replace(folder, std::regex("[\\\\.]"), "\\$&");
    const std::string load =
        prefix + "DEBUG4:  " + folder + "\r\n" + prefix + "DEBUG4:  initialize shared handle: ";
    // The first half is the call that finds no library, the second the call after the copy. The
    // whole text must match, so an extra line fails the test too.
    const std::string expected = prefix + "DEBUG4:  kov_get_query_api -> tessaro_live_loader: none\r\n" +
                                 load + "none\r\n" + prefix + "WARNING:  NO shared handle\r\n" + prefix +
                                 "DEBUG4:  kov_get_query_api -> tessaro_live_loader: none\r\n" + load +
                                 "loaded\r\n" + prefix + "DEBUG4:  Tessaro live: loaded\r\n";
    std::string written = readFile(log).substr(before);
    EXPECT_TRUE(std::regex_match(written, std::regex(expected))) << "actual: " << Escaped(written);
}

}  // namespace
