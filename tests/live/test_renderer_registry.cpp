// The registry search, the values and ports of an installation, the running-
// instance list parser, the launch and the file utilities, against a
// sandboxed registry under Wine.
#include <gtest/gtest.h>

#include "RendererRegistry.h"
#include "LiveFixtures.h"

#include <climits>

using namespace kovtest;

namespace {

class RegistryTest : public ::testing::Test {
protected:
    // A valid installation of a version under a root, its BinFolder naming the
    // root and the version so the tests can tell which one was chosen.
    void install(HKEY root, int version)
    {
        // The base installation gets an existing executable and folder, because a search passes
        // over a version whose values name missing ones.
        registry.install(root, version, exe, resources.path());
        registry.setText(
            root, L"Tessaro " + std::to_wstring(version), L"BinFolder",
            std::wstring(root == HKEY_CURRENT_USER ? L"user " : L"machine ") + std::to_wstring(version));
    }
    std::wstring chosen(int minVersion, int maxVersion)
    {
        // No installation has this number, so a search that finds nothing shows up as an empty
        // folder and @-99.
        int version = -99;
        std::wstring folder = RendererRegistry::binFolder(minVersion, maxVersion, &version);
        return folder + L" @" + std::to_wstring(version);
    }

    RegistrySandbox registry;
    ScratchFolder resources;
    const std::wstring exe = standinRendererPath();
};

TEST_F(RegistryTest, HigherVersionWinsAndTheCurrentUserOnATie)
{
    install(HKEY_CURRENT_USER, 9);
    install(HKEY_LOCAL_MACHINE, 10);
    // Version 10 wins from the machine root although the user root has a 9. The next range ends at
    // 9, which leaves the user's installation as the only candidate.
    EXPECT_EQ(chosen(5, 20), L"machine 10 @10");
    EXPECT_EQ(chosen(5, 9), L"user 9 @9");

    install(HKEY_CURRENT_USER, 10);
    EXPECT_EQ(chosen(5, 20), L"user 10 @10");
}

TEST_F(RegistryTest, NothingInRangeLeavesTheOutputsUnchanged)
{
    install(HKEY_LOCAL_MACHINE, 7);
    EXPECT_EQ(chosen(8, 20), L" @-99");
    kov::RegKey key;
    int version = 42;
    // The failed search returns an error code and touches neither the key nor the version, which
    // keeps its 42.
    EXPECT_EQ(RendererRegistry::openInstallKey(8, 20, key, version), 1168);
    EXPECT_EQ(version, 42);
    EXPECT_FALSE(key);
    EXPECT_EQ(RendererRegistry::binName(8, 20), L"");
    EXPECT_EQ(RendererRegistry::resourceFolder(8, 20), L"");
}

TEST_F(RegistryTest, ActivePathOutOfRangeFallsToVersionValueThenScan)
{
    for (int v : {12, 11, 7}) install(HKEY_LOCAL_MACHINE, v);
    // An empty subkey name puts the value beside the version keys, not inside one of them.
    registry.setText(HKEY_LOCAL_MACHINE, L"", L"TessaroActivePath", L"C:\\Program Files\\Kovane\\Tessaro 12");
    EXPECT_EQ(chosen(6, 20), L"machine 12 @12");
    // The active path names 12, above the limit of 11, and there is no version value yet. The scan
    // decides and takes the highest in range.
    EXPECT_EQ(chosen(6, 11), L"machine 11 @11");

    registry.setText(HKEY_LOCAL_MACHINE, L"", L"TessaroVersion", L"Tessaro 7");
    // The version value comes before the scan, so 7 is chosen although 11 is also in range and
    // higher.
    EXPECT_EQ(chosen(6, 11), L"machine 7 @7");
}

TEST_F(RegistryTest, VersionValueWithoutBlankOrWithoutNumber)
{
    install(HKEY_CURRENT_USER, 6);
    // A subkey named by the digits alone.
    registry.setText(HKEY_CURRENT_USER, L"11", L"BinName", exe);
    registry.setText(HKEY_CURRENT_USER, L"11", L"ResourceFolder", resources.path());
    registry.setText(HKEY_CURRENT_USER, L"11", L"BinFolder", L"digits");
    // The value's text is used as the name of the subkey as it stands, and its digits give version
    // 11 without a leading word.
    registry.setText(HKEY_CURRENT_USER, L"", L"TessaroVersion", L"11");
    EXPECT_EQ(chosen(5, 20), L"digits @11");

    // "Tessaro x" validates but its version is 0: rejected, the scan decides.
    registry.setText(HKEY_CURRENT_USER, L"Tessaro x", L"BinName", exe);
    registry.setText(HKEY_CURRENT_USER, L"Tessaro x", L"ResourceFolder", resources.path());
    registry.setText(HKEY_CURRENT_USER, L"", L"TessaroVersion", L"Tessaro x");
    // The subkey "11" is still there with valid values, but the scan passes it over and takes
    // "Tessaro 6".
    EXPECT_EQ(chosen(5, 20), L"user 6 @6");
}

TEST_F(RegistryTest, InvalidBinNameOrResourceFolderIsNeverChosen)
{
    // The fallback: each broken version 9 below has to lose to this older one.
    install(HKEY_CURRENT_USER, 8);
    const std::wstring file = resources.file(L"plain.txt");
    writeFile(file, "x");
    // Each case breaks one value and leaves the other valid, so the rejection can only come from
    // the broken one.
    struct Case {
        const wchar_t* what;
        std::wstring binName, resourceFolder;
    } cases[] = {
        {L"missing executable", resources.file(L"missing.exe"), resources.path()},
        {L"resource folder is a file", exe, file},
        {L"resource folder missing", exe, resources.file(L"nowhere")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what, c.what + wcslen(c.what)));
        registry.install(HKEY_CURRENT_USER, 9, c.binName, c.resourceFolder);
        // The version value points at the broken installation, so it must be turned down here and
        // then again by the scan.
        registry.setText(HKEY_CURRENT_USER, L"", L"TessaroVersion", L"Tessaro 9");
        EXPECT_EQ(chosen(5, 20), L"user 8 @8");
    }
    // A BinName of the wrong type does not name a file either.
    registry.install(HKEY_CURRENT_USER, 9, exe, resources.path());
    // The install above restores the resource folder broken by the last case, which leaves the
    // type of BinName as the only defect.
    registry.setDword(HKEY_CURRENT_USER, L"Tessaro 9", L"BinName", 1234);
    EXPECT_EQ(chosen(5, 20), L"user 8 @8");
}

TEST_F(RegistryTest, LongPathsReadBackAsValidated)
{
    // A resource folder text longer than the executable's and past 520 bytes:
    // it validates, and reads back whole.
    std::wstring longFolder = resources.path();
    while (longFolder.size() < 400) longFolder += L"\\.";
    // Each added "\\." names the same folder and makes the text two characters longer. 400
    // characters take 800 bytes without the ending zero. The check makes sure that the system
    // accepts so long a path before the registry code is judged by it.
    ASSERT_TRUE(kov::isDirectory(longFolder));
    registry.install(HKEY_LOCAL_MACHINE, 10, exe, longFolder);
    EXPECT_EQ(RendererRegistry::resourceFolder(5, 20), longFolder);
    EXPECT_EQ(RendererRegistry::binName(5, 20), exe);
}

// Each value that validates or searches fits its buffer with its zero unit
// (a text of n units takes 2n + 2 bytes); one unit more and the read fails.
// The values of the chosen installation are read at any length.
TEST_F(RegistryTest, ValuesReadUpToTheirBufferSizes)
{
    // Two installations are needed to tell a read value from an unreadable one: the active path
    // leads to 9, the scan to 10.
    install(HKEY_LOCAL_MACHINE, 9);
    install(HKEY_LOCAL_MACHINE, 10);

    // "TessaroActivePath": 2048 bytes. Read, it names version 9; unreadable,
    // the scan takes version 10.
    const std::wstring tail = L"\\Tessaro 9";
    auto activePath = [&](std::size_t units) {
        // The drive takes 3 units and the tail 10, so 1023 units need 1010 times x. They fill 2 *
        // 1023 + 2 = 2048 bytes exactly, and 1024 units need 2050. The folder does not have to
        // exist, since only the version at its end is used.
        return L"C:\\" + std::wstring(units - 3 - tail.size(), L'x') + tail;
    };
    registry.setText(HKEY_LOCAL_MACHINE, L"", L"TessaroActivePath", activePath(1023));
    EXPECT_EQ(chosen(5, 20), L"machine 9 @9");
    registry.setText(HKEY_LOCAL_MACHINE, L"", L"TessaroActivePath", activePath(1024));
    EXPECT_EQ(chosen(5, 20), L"machine 10 @10");

    // "BinFolder": the installation folder of 260 characters and more that
    // 520 bytes once cut off.
    for (std::size_t units : {259, 260, 32767}) {
        // The unreadable active path stays in place, so the searches from here on keep choosing
        // version 10. The folder does not exist, and BinFolder is returned all the same.
        const std::wstring folder = L"C:\\" + std::wstring(units - 3, L'b');
        registry.setText(HKEY_LOCAL_MACHINE, L"Tessaro 10", L"BinFolder", folder);
        EXPECT_EQ(RendererRegistry::binFolder(5, 20), folder) << units;
    }

    // A text ends at its first zero unit, or with the data when it has none.
    registry.setBinary(HKEY_LOCAL_MACHINE, L"Tessaro 10", L"BinFolder", REG_SZ, {'a', 0, 'b', 0});
    EXPECT_EQ(RendererRegistry::binFolder(5, 20), L"ab");
    // Two bytes make one unit, low byte first, so this is a, zero, b, zero and the text ends after
    // the a.
    registry.setBinary(HKEY_LOCAL_MACHINE, L"Tessaro 10", L"BinFolder", REG_SZ, {'a', 0, 0, 0, 'b', 0, 0, 0});
    EXPECT_EQ(RendererRegistry::binFolder(5, 20), L"a");

    // "FarlinkPort" as text: 512 bytes.
    int port = -7, maxPort = -7;
    registry.setText(HKEY_LOCAL_MACHINE, L"Tessaro 10", L"FarlinkPort", std::wstring(251, L'0') + L"4000");
    // The port itself was read: 251 zeros and 4 digits are 255 units, or 512 bytes. The status is
    // -1 because there is no FarlinkMaxPort.
    EXPECT_EQ(RendererRegistry::farlinkPorts(5, 20, port, maxPort), -1);
    EXPECT_EQ(port, 4000);
    registry.setText(HKEY_LOCAL_MACHINE, L"Tessaro 10", L"FarlinkPort", std::wstring(252, L'0') + L"4001");
    // One more zero makes 514 bytes and the read fails. The port keeps 4000 from the call before,
    // and the different digits 4001 show that nothing of the new text got through.
    EXPECT_EQ(RendererRegistry::farlinkPorts(5, 20, port, maxPort), -2);
    EXPECT_EQ(port, 4000);
}

TEST(VersionFromPath, Table)
{
    // The version comes from the last folder, or from the one before it when the last is bin. Both
    // kinds of slash separate, and the blank before the number may be missing. Another last folder
    // such as resources gives 0, while the last three paths give -1.
    struct Case {
        const wchar_t* path;
        int version;
    } cases[] = {
        {L"C:\\Program Files\\Kovane\\Tessaro 10", 10},
        {L"C:\\Program Files\\Kovane\\Tessaro 10\\bin", 10},
        {L"C:/Program Files/Kovane/Tessaro 10/bin", 10},
        {L"C:\\Program Files\\Kovane\\Tessaro10", 10},
        {L"C:\\Program Files\\Kovane\\Tessaro 10\\resources", 0},
        {L"C:\\Program Files\\Kovane\\Tessaro\\", -1},
        {L"Tessaro 10", -1},
        {L"C:\\1\\2", -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RendererRegistry::versionFromPath(c.path), c.version)
            << std::string(c.path, c.path + wcslen(c.path));
    }
}

TEST(FarlinkPorts, NumberOrTextAndMissingValues)
{
    ScratchFolder resources;
    const std::wstring exe = standinRendererPath();
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas below cannot capture and get the sandbox as
        // their argument.
        void (*set)(RegistrySandbox&);
        // The status is 0 when both values were read, -1 when the max port is missing and -2 when
        // the port is missing. A port of -7 means that the output was not written. Without a port
        // the max port is not delivered either, even if it is there.
        int status, port, maxPort;
    } cases[] = {
        {"numbers",
         [](RegistrySandbox& r) {
             r.setDword(HKEY_CURRENT_USER, L"Tessaro 9", L"FarlinkPort", 4000);
             r.setDword(HKEY_CURRENT_USER, L"Tessaro 9", L"FarlinkMaxPort", 4010);
         },
         0, 4000, 4010},
        {"texts",
         [](RegistrySandbox& r) {
             r.setText(HKEY_CURRENT_USER, L"Tessaro 9", L"FarlinkPort", L"4000");
             // The number parser skips the leading blank and stops at the x, so this still gives
             // 4010.
             r.setText(HKEY_CURRENT_USER, L"Tessaro 9", L"FarlinkMaxPort", L" 4010x");
         },
         0, 4000, 4010},
        {"max port missing",
         [](RegistrySandbox& r) { r.setDword(HKEY_CURRENT_USER, L"Tessaro 9", L"FarlinkPort", 4000); }, -1,
         4000, -7},
        {"port missing",
         [](RegistrySandbox& r) { r.setDword(HKEY_CURRENT_USER, L"Tessaro 9", L"FarlinkMaxPort", 4010); }, -2,
         -7, -7},
        {"text that is no number",
         [](RegistrySandbox& r) {
             // A text without digits counts as read and gives 0, so a status of 0 does not promise
             // a usable port number.
             r.setText(HKEY_CURRENT_USER, L"Tessaro 9", L"FarlinkPort", L"abc");
             r.setText(HKEY_CURRENT_USER, L"Tessaro 9", L"FarlinkMaxPort", L"");
         },
         0, 0, 0},
        {"number of the wrong length",
         [](RegistrySandbox& r) {
             // Low byte first these two bytes would be 0x0FA0 = 4000, but a REG_DWORD has four
             // bytes. The value is treated as missing instead of being completed.
             r.setBinary(HKEY_CURRENT_USER, L"Tessaro 9", L"FarlinkPort", REG_DWORD, {0xA0, 0x0F});
         },
         -2, -7, -7},
        {"text too long for its buffer",
         [](RegistrySandbox& r) {
             // 300 units take 602 bytes, more than the 512 of the buffer.
             r.setText(HKEY_CURRENT_USER, L"Tessaro 9", L"FarlinkPort", std::wstring(300, L'1'));
         },
         -2, -7, -7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new sandbox for each case, so that no port value is left over from the one before.
        RegistrySandbox fresh;
        fresh.install(HKEY_CURRENT_USER, 9, exe, resources.path());
        c.set(fresh);
        int port = -7, maxPort = -7;
        EXPECT_EQ(RendererRegistry::farlinkPorts(5, 20, port, maxPort), c.status);
        EXPECT_EQ(port, c.port);
        EXPECT_EQ(maxPort, c.maxPort);
    }
    RegistrySandbox empty;
    int port = -7, maxPort = -7;
    // Without any installation in range the status is -3, which keeps this apart from an
    // installation that lacks its port.
    EXPECT_EQ(RendererRegistry::farlinkPorts(5, 20, port, maxPort), -3);
}

TEST(ParseRunningInstances, Table)
{
    // The lists are not well-formed XML in every row. They show that the parser searches for tags
    // in sequence and does not match the end of an instance with its start.
    struct Case {
        const char* what;
        const char* list;
        // A set, so two instances on one port give one entry: in the first row versions 8 and 10
        // both report 3000.
        std::set<int> ports;
    } cases[] = {
        {"versions 7, 8 and 10",
         "<tessaro_instance><version_major>7</version_major><farlink_port>2000</farlink_port>"
         "</tessaro_instance><tessaro_instance><version_major>8</version_major>"
         "<farlink_port>3000</farlink_port></tessaro_instance><tessaro_instance>"
         "<version_major>10</version_major><farlink_port>3000</farlink_port></tessaro_instance>",
         {3000}},
        {"no instance", "<version_major>9</version_major><farlink_port>1</farlink_port>", {}},
        {"empty", "", {}},
        {"empty port text",
         "<tessaro_instance><version_major>9</version_major><farlink_port></farlink_port>",
         {}},
        {"port not a number",
         "<tessaro_instance><version_major>9</version_major><farlink_port>x1</farlink_port>",
         {0}},
        {"blanks and sign",
         "<tessaro_instance><version_major> +9</version_major><farlink_port> -12</farlink_port>",
         {-12}},
        {"missing port tag takes the next instance's port",
         "<tessaro_instance><version_major>9</version_major></tessaro_instance>"
         "<tessaro_instance><version_major>7</version_major><farlink_port>4100</farlink_port>"
         "</tessaro_instance><tessaro_instance><version_major>8</version_major>"
         "<farlink_port>4000</farlink_port></tessaro_instance>",
         {4000, 4100}},
        {"unterminated version runs to the end", "<tessaro_instance><version_major>9", {}},
        {"unterminated port", "<tessaro_instance><version_major>9</version_major><farlink_port>4000", {}},
        {"overflowing numbers saturate",
         "<tessaro_instance><version_major>99999999999999999999</version_major>"
         "<farlink_port>99999999999999999999</farlink_port><tessaro_instance>"
         "<version_major>9</version_major><farlink_port>-99999999999999999999</farlink_port>",
         {INT_MIN, INT_MAX}},
    };
    for (const Case& c : cases) {
        // Only versions from 8 up count, so port 2000 of version 7 is dropped in the first row. An
        // empty or unclosed port adds nothing, but a text that is no number adds 0. Negative and
        // saturated numbers are kept, as the parser does not check for a valid port range.
        EXPECT_EQ(RendererRegistry::parseRunningInstances(c.list, 8), c.ports) << c.what;
    }
}

TEST(RegistryUtilities, PathsAndNumbers)
{
    // joinPath adds its separator without looking at the end of the folder, so a trailing
    // backslash is doubled.
    EXPECT_EQ(kov::joinPath(L"C:\\a\\", L"b.log"), L"C:\\a\\\\b.log");
    EXPECT_EQ(kov::joinPath(L"C:\\a", L"b.log"), L"C:\\a\\b.log");
    EXPECT_EQ(kov::intToWString(-12), L"-12");
    // Leading blanks are skipped and reading stops at the first character that is no digit.
    // Without digits the result is 0.
    EXPECT_EQ(kov::toLong(L"  42abc", 10), 42);
    EXPECT_EQ(kov::toLong(L"abc", 10), 0);

    ScratchFolder folder;
    const std::wstring file = folder.file(L"five.bin");
    writeFile(file, "12345");
    EXPECT_EQ(kov::fileSize(file), 5);
    // A missing file has size 0, so the size alone does not tell it from an empty one; fileExists
    // does.
    EXPECT_EQ(kov::fileSize(folder.file(L"missing")), 0);
    EXPECT_TRUE(kov::fileExists(file));
    EXPECT_FALSE(kov::fileExists(folder.path()));
    EXPECT_FALSE(kov::fileExists(folder.file(L"missing")));
    EXPECT_TRUE(kov::isDirectory(folder.path()));
    EXPECT_FALSE(kov::isDirectory(file));

    // A replaced sleep takes every wait until nullptr puts the system's back.
    static unsigned recorded = 0;
    // The lambda must not capture if it is to become a function pointer, which is why the variable
    // it writes is static.
    const RendererRegistry::SleepFunction record = [](unsigned milliseconds) { recorded = milliseconds; };
    // setSleep returns the function that was in force before, so this keeps the system's for the
    // comparison below.
    const RendererRegistry::SleepFunction system = RendererRegistry::setSleep(record);
    RendererRegistry::sleepMs(5000);
    // The 5000 ms were only recorded; the test does not wait for them.
    EXPECT_EQ(recorded, 5000u);
    EXPECT_EQ(RendererRegistry::setSleep(nullptr), record);
    // The second nullptr returns the system's function, so the first one really put it back and
    // did not leave an empty pointer.
    EXPECT_EQ(RendererRegistry::setSleep(nullptr), system);
    // Once put back, the system's sleep takes the waits, not the replaced one.
    // (Wine's tick count is too coarse under load to time a short sleep.)
    recorded = 0;
    RendererRegistry::sleepMs(1);
    EXPECT_EQ(recorded, 0u);
}

TEST_F(RegistryTest, LaunchStartsTheExecutableWithoutArguments)
{
    // The renderer lies in a path with blanks; it must still get no arguments.
    ScratchFolder scratch;
    std::wstring folder = scratch.file(L"Tessaro 9");
    CreateDirectoryW(folder.c_str(), nullptr);
    folder += L"\\bin dir";
    CreateDirectoryW(folder.c_str(), nullptr);
    // With an unquoted command line the parts of this path after a blank would reach the renderer
    // as arguments.
    const std::wstring copy = folder + L"\\kov renderer.exe";
    ASSERT_TRUE(CopyFileW(exe.c_str(), copy.c_str(), FALSE));

    EXPECT_FALSE(RendererRegistry::launch(8, 20));  // nothing installed
    install(HKEY_LOCAL_MACHINE, 7);
    EXPECT_FALSE(RendererRegistry::launch(8, 20));  // too old to launch

    // This version lies in the range, so the search now leads to the copy with blanks in its path.
    registry.install(HKEY_LOCAL_MACHINE, 9, copy, resources.path());
    ScopedEnvironment dir(L"KOV_STANDIN_DIR", scratch.path());
    ScopedEnvironment args(L"KOV_STANDIN_LAUNCH",
                           L"--port " + std::to_wstring(freePort()) + L" --lifetime-ms 20000");
    ASSERT_TRUE(RendererRegistry::launch(8, 20));
    DWORD begin = GetTickCount();
    std::vector<std::wstring> ready;
    // The unsigned difference stays right when the tick count wraps around to 0. The loop ends at
    // the first ready file or after 15 seconds.
    while ((ready = listFiles(scratch.path(), L"ready-*.txt")).empty() && GetTickCount() - begin < 15000) {
        Sleep(50);
    }
    std::vector<std::wstring> names = listFiles(scratch.path(), L"started-*.txt");
    // Stops the test here unless exactly one renderer started, because the next line reads the
    // first name.
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(readFile(scratch.file(names[0])), "arguments=0\n");
    // A plain expectation, so the renderers are still stopped when this fails.
    EXPECT_EQ(ready.size(), 1u) << "the launched renderer did not come up";
    // The executable runs from the scratch folder, and Windows does not delete a running program's
    // file, so it has to end before the folder goes.
    stopAllRenderers(scratch.path());
}

}  // namespace
