// Exports that fail, through the action callback and the real export
// driver: what the user is told, what stays on the disk and that the
// changed nodes are kept for the next export.
#include <windows.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Callback.h"
#include "ExportTest.h"
#include "FileFailures.h"
#include "MessageBoxWatcher.h"
#include "Module.h"
#include "kov_standin_ui.h"

namespace kovtest {
namespace {

void WriteBytes(const std::wstring& path, const std::string& bytes)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr);
    CloseHandle(file);
}

std::string Utf8(const std::wstring& text)
{
    std::string bytes(text.size() * 3, '\0');
    bytes.resize(size_t(WideCharToMultiByte(CP_UTF8, 0, text.c_str(), int(text.size()), &bytes[0],
                                            int(bytes.size()), nullptr, nullptr)));
    return bytes;
}

// A node changed by the user; the action callback over the real export
// driver; the save dialog answering paths in an empty folder of its own.
class FailedExport : public ExportTest {
protected:
    void SetUp() override
    {
        ExportTest::SetUp();
        hInstance = GetModuleHandleW(nullptr);  // the action names are linked in
        KovStandin_ResetUi();
        folder = L"export_test\\failures_" + std::to_wstring(++count);
        CreateDirectoryW(folder.c_str(), nullptr);
        callback = std::make_unique<Callback>(GetCOREInterface(), options);
        changed = AddGeometry(L"Box001");
        callback->changedNodes.insert(changed);
    }

    // Runs the action with the save dialog answering `path`.
    void Run(int id, const std::wstring& path)
    {
        KovStandin_AnswerSaveDialog(path.c_str());
        KovStandin_ClearCalls();
        EXPECT_TRUE(callback->ExecuteAction(id));
        EXPECT_EQ(KovStandin_Calls(L"ProgressEnd()").size(), 1u);
    }

    static std::wstring CouldNotWrite(const std::wstring& path, DWORD error)
    {
        return L"Could not write the file \"" + path + L"\":\n" + SystemErrorTextW(error);
    }

    std::wstring folder;
    std::unique_ptr<Callback> callback;
    INode* changed = nullptr;
    static int count;
};

int FailedExport::count = 0;

const char kGoodScene[] = "the scene of the last export that worked\n";

// A full disk, a folder in the file's place, a missing folder and a name
// longer than the folder allows (255 here): the box names the file and the
// system's reason, the file that was there stays as it was, no temporary
// file is left, and the changed nodes stay for the next export. With room
// enough the same export replaces the file, and a name of 254 characters
// is written too.
TEST_F(FailedExport, ExportKeepsTheGoodFileAndSaysWhy)
{
    const std::wstring longest = std::wstring(250, L'n') + L".zev";
    const struct {
        const char* what;
        std::wstring name;
        long long room;  // negative: no full disk
        DWORD error;     // 0: written
    } cases[] = {
        {"disk full", L"scene.zev", 100, ERROR_DISK_FULL},
        {"access denied", L"taken.zev", -1, ERROR_ACCESS_DENIED},
        {"path not found", L"missing\\scene.zev", -1, ERROR_PATH_NOT_FOUND},
        {"name too long", L"n" + longest + L"n", -1, ERROR_FILENAME_EXCED_RANGE},
        {"room enough", L"scene.zev", 1 << 20, 0},
        {"a name of 254 characters", longest, -1, 0},
    };
    CreateDirectoryW((folder + L"\\taken.zev").c_str(), nullptr);
    const std::wstring good = folder + L"\\scene.zev";
    WriteBytes(good, kGoodScene);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::wstring path = folder + L"\\" + c.name;
        MessageBoxWatcher boxes;
        {
            std::unique_ptr<FullDisk> disk;
            if (c.room >= 0) disk.reset(new FullDisk(folder, c.room));
            ASSERT_TRUE(!disk || disk->active());
            Run(1038, path);
        }
        std::vector<std::wstring> files{L"scene.zev", L"taken.zev"};
        if (!c.error && c.name != L"scene.zev") files.push_back(c.name);
        std::sort(files.begin(), files.end());
        EXPECT_EQ(FilesIn(folder), files);
        if (!c.error) {
            EXPECT_TRUE(boxes.shown.empty());
            EXPECT_EQ(readFile(Utf8(path)).compare(0, 20, "//---kovane:dal:7---"), 0);
            EXPECT_TRUE(callback->changedNodes.empty());
            callback->changedNodes.insert(changed);
            if (c.name != L"scene.zev") EXPECT_TRUE(DeleteFileW(path.c_str()));
            continue;
        }
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].caption, L"Error");
        EXPECT_EQ(boxes.shown[0].text, CouldNotWrite(path, c.error));
        EXPECT_EQ(boxes.shown[0].owner, GetCOREInterface()->GetMAXHWnd());
        EXPECT_TRUE(boxes.shown[0].icon);
        EXPECT_EQ(readFile(Utf8(good)), kGoodScene);
        EXPECT_EQ(callback->changedNodes, (std::set<INode*>{changed}));
    }
}

// The frame files' base is the save name less a trailing ".zev" in any
// case; a name without it is the base as it is, in its own folder.
TEST_F(FailedExport, FrameFilesAndScriptAreNamedFromTheSaveName)
{
    KovStandin_SetAnimRange(0, 160);
    const struct {
        const wchar_t* name;
        const wchar_t* base;
    } cases[] = {
        {L"chose", L"chose"}, {L"shot.ZeV", L"shot"},       {L"take.zev.zev", L"take.zev"},
        {L"ab", L"ab"},       {L"clip.zevs", L"clip.zevs"},
    };
    std::vector<std::wstring> expected;
    for (const auto& c : cases) {
        MessageBoxWatcher boxes;
        Run(1040, folder + L"\\" + c.name);
        EXPECT_TRUE(boxes.shown.empty()) << Utf8(c.name);
        for (const wchar_t* suffix : {L"0000.zev", L"0001.zev", L".py"})
            expected.push_back(std::wstring(c.base) + suffix);
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(FilesIn(folder), expected);
}

// A frame file that cannot be written ends the sequence and no script is
// written; a script that cannot be written (a folder of its name, a full
// disk) is told after every frame file stands. Both keep the changed nodes.
TEST_F(FailedExport, FailedFrameOrScriptIsToldAndNoScriptImportsMissingFrames)
{
    KovStandin_SetAnimRange(0, 320);
    // What the three frame files take on the disk, to leave room for them
    // and not for the script.
    Run(1040, folder + L"\\measure.zev");
    long long frameBytes = 0;
    for (const wchar_t* frame : {L"measure0000.zev", L"measure0001.zev", L"measure0002.zev"})
        frameBytes += (long long)readFile(Utf8(folder + L"\\" + frame)).size();
    ASSERT_GT(frameBytes, 0);

    const struct {
        const char* what;
        const wchar_t* blocked;  // a folder of this name, or null
        long long room;          // negative: no full disk
        const wchar_t* failed;   // the file the box names
        DWORD error;
        std::vector<std::wstring> written;
    } cases[] = {
        {"a frame", L"a0001.zev", -1, L"a0001.zev", ERROR_ACCESS_DENIED, {L"a0000.zev", L"a0001.zev"}},
        {"the script in a folder's place",
         L"b.py",
         -1,
         L"b.py",
         ERROR_ACCESS_DENIED,
         {L"b.py", L"b0000.zev", L"b0001.zev", L"b0002.zev"}},
        {"no room for the script",
         nullptr,
         frameBytes + 10,
         L"c.py",
         ERROR_DISK_FULL,
         {L"c.py", L"c0000.zev", L"c0001.zev", L"c0002.zev"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::wstring sub = folder + L"\\" + std::wstring(c.failed).substr(0, 1);
        CreateDirectoryW(sub.c_str(), nullptr);
        if (c.blocked) CreateDirectoryW((sub + L"\\" + c.blocked).c_str(), nullptr);
        callback->changedNodes.insert(changed);
        MessageBoxWatcher boxes;
        {
            std::unique_ptr<FullDisk> disk;
            if (c.room >= 0) disk.reset(new FullDisk(sub, c.room));
            Run(1040, sub + L"\\" + std::wstring(c.failed).substr(0, 1) + L".zev");
        }
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text, CouldNotWrite(sub + L"\\" + c.failed, c.error));
        EXPECT_EQ(FilesIn(sub), c.written);
        EXPECT_EQ(callback->changedNodes, (std::set<INode*>{changed}));
        EXPECT_TRUE(options->transformAnimations);
        EXPECT_TRUE(options->cameraAnimations);
    }
}

// An exception that leaves the export driver (here out of the host's
// SetTime in the frame loop) reaches the action: a box with the action's
// name and the exception's text, the progress bar ended, the changed nodes
// kept, the animation switches back, and nothing for the host.
TEST_F(FailedExport, ExceptionOutOfTheExporterIsShown)
{
    KovStandin_ThrowOnCall(L"SetTime(", "the scene could not be evaluated at that time");
    MessageBoxWatcher boxes;
    Run(1040, folder + L"\\shot.zev");
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].caption, L"Error");
    EXPECT_EQ(boxes.shown[0].text,
              L"\"Export Animation\" failed:\nthe scene could not be evaluated at that time");
    EXPECT_EQ(boxes.shown[0].owner, GetCOREInterface()->GetMAXHWnd());
    EXPECT_EQ(callback->changedNodes, (std::set<INode*>{changed}));
    EXPECT_TRUE(options->transformAnimations);
    EXPECT_TRUE(FilesIn(folder).empty());
}

}  // namespace
}  // namespace kovtest
