// The stand-in host program with this release's plug-in: loaded, started,
// its menu shown, and each action run from the menu on the sample scene,
// end to end into Zev files and into the stand-in renderer.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "LiveFixtures.h"
#include "ZevCheck.h"

namespace {

#define KOV_TEXT2(x) L## #x
#define KOV_TEXT(x) KOV_TEXT2(x)
const std::wstring kRelease = KOV_TEXT(KOV_MAXSDK_RELEASE);
// Another release's build, which this host must refuse.
const std::wstring kOtherRelease =
    kRelease == KOV_TEXT(KOV_NEWEST_RELEASE) ? KOV_TEXT(KOV_OLDEST_RELEASE) : KOV_TEXT(KOV_NEWEST_RELEASE);

struct HostRun {
    DWORD exitCode = 0xFFFFFFFF;
    std::string output;
};

// Runs kovmaxhost_<release>.exe with the plug-in of `release` and the
// arguments; at most a minute. The output goes through a temporary file
// rather than a pipe: processes that Wine starts for the program (its
// desktop) would hold a pipe open. The file goes when the last handle to it
// is closed, whoever holds it.
HostRun RunHost(const std::wstring& arguments, const std::wstring& release = kRelease)
{
    HostRun run;
    wchar_t folder[MAX_PATH + 1], name[MAX_PATH + 1];
    GetTempPathW(MAX_PATH + 1, folder);
    if (!GetTempFileNameW(folder, L"kho", 0, name)) return run;
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE output = CreateFileW(name, GENERIC_READ | GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherit,
                                CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (output == INVALID_HANDLE_VALUE) return run;
    const std::wstring bin = kovtest::binFolder();
    std::wstring command = L"\"" + bin + L"\\kovmaxhost_" + kRelease + L".exe\" \"" + bin + L"\\ZEVExportR" +
                           release + L".dle\" " + arguments;
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = output;
    startup.hStdError = output;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION info = {};
    if (kovtest::startProcess(nullptr, command, TRUE, startup, info)) {
        if (WaitForSingleObject(info.hProcess, 60000) != WAIT_OBJECT_0) TerminateProcess(info.hProcess, 99);
        GetExitCodeProcess(info.hProcess, &run.exitCode);
        CloseHandle(info.hThread);
        CloseHandle(info.hProcess);
        char buffer[4096];
        DWORD n = 0;
        SetFilePointer(output, 0, nullptr, FILE_BEGIN);
        while (ReadFile(output, buffer, sizeof buffer, &n, nullptr) && n > 0) run.output.append(buffer, n);
    }
    CloseHandle(output);
    return run;
}

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The groups of the sample scene, nested, in the order the hierarchy is
// visited; each a substring of the scene text in turn.
void ExpectSampleGroups(const std::string& text)
{
    size_t at = 0;
    for (const char* group : {"group \"object\" {", "group \"Ground\" {", "group \"Rig\" {",
                              "group \"Arm\" {", "group \"Orbiter\" {"}) {
        at = text.find(group, at);
        ASSERT_NE(at, std::string::npos) << group << "\n" << kovtest::Escaped(text);
    }
}

TEST(HostProgram, LoadsItsOwnReleaseAndRefusesAnother)
{
    const HostRun own = RunHost(L"");
    EXPECT_EQ(own.exitCode, 0u) << own.output;
    EXPECT_TRUE(Has(own.output, "host: loaded ")) << own.output;
    EXPECT_TRUE(Has(own.output, "host: started \"ZEVExp\" (0)\n")) << own.output;
    EXPECT_TRUE(
        Has(own.output,
            "host: menu \"Tessaro\": \"Render\" \"Update\" \"Export\" \"Export Animation \" \"Settings\"\n"))
        << own.output;
    EXPECT_TRUE(Has(own.output, "host: stopped\n")) << own.output;

    const HostRun other = RunHost(L"Export", kOtherRelease);
    EXPECT_EQ(other.exitCode, 3u) << other.output;
    EXPECT_TRUE(Has(other.output, ": refused\n")) << other.output;
    EXPECT_FALSE(Has(other.output, "host: started")) << other.output;
}

TEST(HostProgram, ExportAndExportAnimationWriteTheSampleScene)
{
    kovtest::ScratchFolder scratch;
    const std::wstring path = scratch.file(L"scene.zev");
    // General curves on, as the demo has them, so that the spline is a curve.
    WritePrivateProfileStringW(L"Curves", L"GeneralCurves", L"1",
                               scratch.file(L"tessaroexport7.ini").c_str());
    // An installed Tessaro whose resource folder is the scratch folder, which
    // receives the baked texture.
    const HostRun run = RunHost(L"--config \"" + scratch.path() + L"\" --tessaro \"" + scratch.path() +
                                L"\" --save \"" + path + L"\" Export \"Export Animation\"");
    ASSERT_EQ(run.exitCode, 0u) << run.output;

    const std::string scene = kovtest::readFile(path);
    EXPECT_EQ(scene.compare(0, 20, "//---kovane:dal:7---"), 0) << kovtest::Escaped(scene);
    EXPECT_TRUE(Has(scene, "\nflags 0\n")) << kovtest::Escaped(scene);
    ExpectSampleGroups(scene);
    for (const std::string& fault : kovtest::CheckZev(scene)) ADD_FAILURE() << fault;
    // The textured floor's two materials, the light, the camera over the
    // sky's image, and the spline as a curve set.
    for (const char* part :
         {"material \"Wood\" {\n", "wood.png\",\n", "material \"Tiles\" {\n", "Tiles_diffuse.png\",\n",
          "object \"Lamp\" {\n", "surface \"kov_point_light\" {\n", "\ncamera \"Camera\" {\n", "sky.hdr\",\n",
          "object \"Path\" {\ngeometry \"kov_curves\" {\n"})
        EXPECT_TRUE(Has(scene, part)) << part;

    // Frames 0 to 3 of the sample's range, and the render script.
    for (const wchar_t* frame : {L"scene0000.zev", L"scene0001.zev", L"scene0002.zev", L"scene0003.zev"}) {
        const std::string text = kovtest::readFile(scratch.file(frame));
        ExpectSampleGroups(text);
    }
    EXPECT_FALSE(kovtest::fileExists(scratch.file(L"scene0004.zev")));
    EXPECT_TRUE(kovtest::fileExists(scratch.file(L"scene.py")));
}

// The sample scene's meshes that a scene text holds, in order.
std::string MeshesIn(const std::string& text)
{
    std::string meshes;
    for (const char* node : {"Ground", "Rig", "Arm", "Orbiter"})
        if (Has(text, std::string("object \"") + node + "\" {"))
            meshes += std::string(meshes.empty() ? "" : " ") + node;
    return meshes;
}

TEST(HostProgram, RenderAndUpdateReachTheRunningRendererAndUpdateSendsWhatChanged)
{
    kovtest::ScratchFolder scratch;
    const int port = kovtest::freePort();
    kovtest::StandinRenderer renderer(scratch.path(), L"--port " + std::to_wstring(port));
    ASSERT_TRUE(renderer.ready());
    // "Settings" keeps the changes for the next "Update"; "Export" takes
    // them, so the last "Update" sends no mesh.
    const HostRun run = RunHost(L"--config \"" + scratch.path() + L"\" --tessaro \"" +
                                kovtest::standinFolder() + L"\" --save \"" + scratch.file(L"scene.zev") +
                                L"\" Render touch:Orbiter Settings Update touch:Ground Export Update");
    ASSERT_EQ(run.exitCode, 0u) << run.output;
    EXPECT_FALSE(Has(run.output, "dialog \"Error\"")) << run.output;

    const std::wstring tag = std::to_wstring(port);
    const std::string render = kovtest::readFile(scratch.file(L"received-" + tag + L"-1.zev"));
    const std::string update = kovtest::readFile(scratch.file(L"received-" + tag + L"-2.zev"));
    const std::string after = kovtest::readFile(scratch.file(L"received-" + tag + L"-3.zev"));
    // No file header on a live connection; the module options and flags of
    // each action.
    EXPECT_EQ(render.compare(0, 7, "#print "), 0) << kovtest::Escaped(render);
    EXPECT_TRUE(Has(render, "\"import_adjust_camera\" on,")) << kovtest::Escaped(render);
    EXPECT_TRUE(Has(render, "\nflags 33792\n")) << kovtest::Escaped(render);
    EXPECT_TRUE(Has(update, "\"import_adjust_camera\" off,")) << kovtest::Escaped(update);
    EXPECT_TRUE(Has(update, "\nflags 32768\n")) << kovtest::Escaped(update);
    for (const std::string* text : {&render, &update, &after}) ExpectSampleGroups(*text);

    EXPECT_EQ(MeshesIn(render), "Ground Rig Arm Orbiter");
    EXPECT_EQ(MeshesIn(update), "Orbiter");
    EXPECT_EQ(MeshesIn(after), "");
    EXPECT_EQ(MeshesIn(kovtest::readFile(scratch.file(L"scene.zev"))), "Ground Rig Arm Orbiter");
}

TEST(HostProgram, RenderWithoutTessaroTellsTheUser)
{
    kovtest::ScratchFolder scratch;
    const HostRun run = RunHost(L"--config \"" + scratch.path() + L"\" Render");
    EXPECT_EQ(run.exitCode, 0u) << run.output;
    EXPECT_TRUE(Has(run.output,
                    "host: dialog \"Error\": Could not connect to a existing Tessaro "
                    "instance or launch a new. -> OK\n"))
        << run.output;
}

TEST(HostProgram, SettingsOpensTheOptionsDialogAndOkWritesTheIniFile)
{
    kovtest::ScratchFolder scratch;
    const HostRun run = RunHost(L"--config \"" + scratch.path() + L"\" Settings");
    EXPECT_EQ(run.exitCode, 0u) << run.output;
    EXPECT_TRUE(Has(run.output, "host: dialog \"Tessaro Zev Export\"")) << run.output;
    EXPECT_TRUE(kovtest::fileExists(scratch.file(L"tessaroexport7.ini")));
}

// A "Tessaro" menu that the host kept from an earlier run: the plug-in
// builds no second one, its actions run from the kept one, and notification
// 240 or the stop takes it down, although its menu-bar context was never
// registered in this run.
TEST(HostProgram, MenuKeptFromAnEarlierRun)
{
    const std::string menu =
        "host: menu \"Tessaro\": \"Render\" \"Update\" \"Export\" \"Export Animation \" \"Settings\"\n";
    for (const wchar_t* actions : {L"Export", L"Export notify:240"}) {
        SCOPED_TRACE(kovtest::Escaped(std::string(actions, actions + wcslen(actions))));
        kovtest::ScratchFolder scratch;
        const std::wstring path = scratch.file(L"scene.zev");
        const HostRun run =
            RunHost(L"--kept-menu --config \"" + scratch.path() + L"\" --save \"" + path + L"\" " + actions);
        EXPECT_EQ(run.exitCode, 0u) << run.output;
        EXPECT_TRUE(Has(run.output, "host: stopped\n")) << run.output;
        const size_t started = run.output.find("host: started");
        ASSERT_NE(started, std::string::npos) << run.output;
        EXPECT_EQ(run.output.find(menu, started), run.output.rfind(menu)) << "a second menu\n" << run.output;
        const size_t notified = run.output.find("host: notified 240\n");
        if (notified != std::string::npos)
            EXPECT_EQ(run.output.find("host: menu \"Tessaro\"", notified), std::string::npos) << run.output;
        ExpectSampleGroups(kovtest::readFile(path));
    }
}

}  // namespace
