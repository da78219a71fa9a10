// The file factory: the Zev file header, which paths open what, the reports
// and exceptions of outputs that cannot be opened or closed, and the output
// "-", which is exercised in a child process (file_factory_child) so that the
// test runner's own standard output is never redirected.
#include "LightFactory.h"
#include "ZevOutput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>

#include "FileFailures.h"
#include "LiveFixtures.h"
#else
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
extern char** environ;
#endif

namespace {

using namespace std::string_literals;
using kov::LightFileFactory;

const char kHeader[] =
    "//---kovane:dal:7---\n"
    "//---import:dal:1---\n"
    "//---id:1---\n"
    "// This is a Tessaro scene file\n"
    "\n";

// Standard error as the program wrote it: the Windows runtime writes it in
// text mode, which is not what these tests look at.
std::string lines(std::string text)
{
    std::string::size_type at;
    while ((at = text.find('\r')) != std::string::npos) text.erase(at, 1);
    return text;
}

// The report of the runtime's perror form: the prefix, ": ", a non-empty
// system error text and a line feed; returns what follows it.
std::string afterReport(const std::string& text, const std::string& prefix)
{
    const std::string lead = prefix + ": ";
    const std::string::size_type end = text.find('\n');
    EXPECT_EQ(text.compare(0, lead.size(), lead), 0) << kovtest::Escaped(text);
    EXPECT_NE(end, std::string::npos) << kovtest::Escaped(text);
    EXPECT_GT(end, lead.size()) << "no system error text";
    return end == std::string::npos ? std::string() : text.substr(end + 1);
}

bool makeDirectory(const std::string& path)
{
#ifdef _WIN32
    return CreateDirectoryA(path.c_str(), nullptr) != FALSE;
#else
    return mkdir(path.c_str(), 0755) == 0;
#endif
}

std::vector<std::string> filesIn(const std::string& folder);
bool removeFile(const std::string& path);

// An empty folder of the running test, its path ending in a separator; what
// an earlier run of the same name left in it is removed.
std::string makeFolder(const std::string& suffix)
{
#ifdef _WIN32
    const std::string folder = kovtest::scratchPath(suffix) + "\\";
#else
    const std::string folder = kovtest::scratchPath(suffix) + "/";
#endif
    makeDirectory(folder);
    for (const std::string& name : filesIn(folder)) removeFile(folder + name);
    EXPECT_TRUE(filesIn(folder).empty());
    return folder;
}

// The names in a folder, sorted.
std::vector<std::string> filesIn(const std::string& folder)
{
    std::vector<std::string> found;
#ifdef _WIN32
    WIN32_FIND_DATAA entry;
    HANDLE search = FindFirstFileA((folder + "*").c_str(), &entry);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::string name = entry.cFileName;
            if (name != "." && name != "..") found.push_back(name);
        } while (FindNextFileA(search, &entry));
        FindClose(search);
    }
#else
    if (DIR* dir = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") found.push_back(name);
        }
        closedir(dir);
    }
#endif
    std::sort(found.begin(), found.end());
    return found;
}

// For names longer than the 8-bit file functions take, on Windows; the path
// is ASCII.
bool removeFile(const std::string& path)
{
#ifdef _WIN32
    return DeleteFileW(std::wstring(path.begin(), path.end()).c_str()) != FALSE;
#else
    return std::remove(path.c_str()) == 0;
#endif
}

void removeFolder(const std::string& folder)
{
#ifdef _WIN32
    EXPECT_TRUE(RemoveDirectoryA(folder.c_str()));
#else
    EXPECT_EQ(rmdir(folder.c_str()), 0);
#endif
}

TEST(FileFactory, HeaderIsTheFirst88Bytes)
{
    const std::string path = kovtest::scratchPath(".zev");
    {
        LightFileFactory factory(path);
        factory.begin(nullptr);
    }
    const std::string bytes = kovtest::readFile(path);
    EXPECT_EQ(bytes.size(), 88u);
    EXPECT_BYTES(kHeader, bytes);
    // The destructor closed the file: Windows refuses to remove an open one.
    EXPECT_EQ(std::remove(path.c_str()), 0);
}

// The scene goes to a new file beside the target, which takes the target's
// place only when it is closed: until then, and for good after discard,
// the file that was there stays as it was. No other file is left.
TEST(FileFactory, ReplacesAnExistingFileOnlyWhenClosed)
{
    const std::string folder = makeFolder("_replace");
    const std::string path = folder + "scene.zev";
    const std::string old(1000, 'x');
    for (const char* ending : {"close", "destructor", "discard"}) {
        SCOPED_TRACE(ending);
        std::FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fputs(old.c_str(), file);
        std::fclose(file);

        auto factory = std::make_unique<LightFileFactory>(path);
        factory->begin(nullptr);
        EXPECT_BYTES(old, kovtest::readFile(path));
        if (std::string(ending) == "close") factory->close();
        if (std::string(ending) == "discard") factory->discard();
        factory.reset();
        EXPECT_BYTES(std::string(ending) == "discard" ? old : kHeader, kovtest::readFile(path));
        EXPECT_EQ(filesIn(folder), std::vector<std::string>{"scene.zev"});
    }
    EXPECT_EQ(std::remove(path.c_str()), 0);
    removeFolder(folder);
}

// Names up to the longest the folder allows (255 here) are written: the
// file made first beside the target has a short name of its own.
TEST(FileFactory, NamesUpToTheFoldersLongest)
{
    const std::string folder = makeFolder("_names");
    for (const std::size_t length : {254u, 255u}) {
        SCOPED_TRACE(length);
        const std::string name = std::string(length - 4, 'n') + ".zev";
        const std::string path = folder + name;
        {
            LightFileFactory factory(path);
            factory.begin(nullptr);
            factory.close();
        }
        EXPECT_BYTES(kHeader, kovtest::readFile(path));
        EXPECT_EQ(filesIn(folder), std::vector<std::string>{name});
        EXPECT_TRUE(removeFile(path));
    }
    removeFolder(folder);
}

// A file that cannot be put in place (a folder of that name): close throws
// with the system's reason, the temporary file is gone, the folder stays.
TEST(FileFactory, TargetThatCannotBeReplacedIsReportedAndThrown)
{
    const std::string folder = makeFolder("_blocked");
    const std::string path = folder + "scene.zev";
    ASSERT_TRUE(makeDirectory(path));
    LightFileFactory factory(path);
    factory.begin(nullptr);
    testing::internal::CaptureStderr();
    try {
        factory.close();
        FAIL() << "no exception";
    } catch (const kov::FileError& e) {
        EXPECT_STREQ(e.what(), "could not close file");
        EXPECT_FALSE(e.reason().empty());
        EXPECT_EQ(lines(testing::internal::GetCapturedStderr()), "closing file: " + e.reason() + "\n");
    }
    EXPECT_EQ(filesIn(folder), std::vector<std::string>{"scene.zev"});
    removeFolder(path);
    removeFolder(folder);
}

TEST(FileFactory, OnlyTheExactMinusIsStandardOutput)
{
    // Relative names, in the working folder, so that they begin as written.
    for (const char* name : {"-kov_oo_minus.zev", "--", " -"}) {
        SCOPED_TRACE(kovtest::Escaped(name));
        {
            LightFileFactory factory(name);
            factory.begin(nullptr);
        }
        EXPECT_BYTES(kHeader, kovtest::readFile(name));
        EXPECT_EQ(std::remove(name), 0);
    }
}

// A name longer than its folder allows is refused before anything is
// written, with the system's reason.
TEST(FileFactory, UnopenablePathIsReportedAndThrown)
{
#ifdef _WIN32
    const std::string tooLong = kovtest::SystemErrorText(ERROR_FILENAME_EXCED_RANGE);
#else
    const std::string tooLong = std::strerror(ENAMETOOLONG);
#endif
    const std::string folder = makeFolder("_long");
    const struct {
        std::string path;
        std::string reason;  // empty: any
        std::string report;  // empty: any
    } cases[] = {
        {"", "", ""},
        {kovtest::scratchPath("_no_such_folder/scene.zev"), "", "opening file: No such file or directory\n"},
        {folder + std::string(252, 'n') + ".zev", tooLong, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(kovtest::Escaped(c.path));
        testing::internal::CaptureStderr();
        try {
            LightFileFactory factory(c.path);
            FAIL() << "no exception";
        } catch (const kov::FileError& e) {
            EXPECT_EQ(e.what(), "could not open file: \"" + c.path + "\"");
            EXPECT_FALSE(e.reason().empty());
            if (!c.reason.empty()) EXPECT_EQ(e.reason(), c.reason);
        }
        const std::string report = lines(testing::internal::GetCapturedStderr());
        EXPECT_EQ(afterReport(report, "opening file"), "");
        if (!c.report.empty()) EXPECT_EQ(report, c.report);
    }
    EXPECT_TRUE(filesIn(folder).empty());
    removeFolder(folder);
}

TEST(FileFactory, CloseReleasesOnce)
{
    const std::string path = kovtest::scratchPath(".zev");
    auto factory = std::make_unique<LightFileFactory>(path);
    EXPECT_NE(factory->api(), nullptr);
    factory->begin(nullptr);
    factory->close();
    EXPECT_EQ(factory->api(), nullptr);
    EXPECT_BYTES(kHeader, kovtest::readFile(path));
    EXPECT_EQ(std::remove(path.c_str()), 0);

    testing::internal::CaptureStderr();
    factory->close();
    factory.reset();
    EXPECT_BYTES("", testing::internal::GetCapturedStderr());
}

TEST(FileFactory, PathIsUtf8)
{
    // e acute, the euro sign and one character outside the basic plane (a
    // surrogate pair in UTF-16).
    const std::string base = kovtest::scratchPath("");  // ASCII
    const std::string path = base + "_\xc3\xa9t\xc3\xa9_\xe2\x82\xac_\xf0\x9f\x8e\xa8.zev";
    std::remove(path.c_str());  // on Windows, a file under the 8-bit reading of the name
    {
        LightFileFactory factory(path);
        factory.begin(nullptr);
    }
#ifdef _WIN32
    const std::wstring widePath =
        std::wstring(base.begin(), base.end()) + L"_\u00e9t\u00e9_\u20ac_\U0001F3A8.zev";
    std::string bytes;
    if (std::FILE* file = _wfopen(widePath.c_str(), L"rb")) {
        char chunk[256];
        std::size_t n;
        while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.append(chunk, n);
        std::fclose(file);
    }
    EXPECT_BYTES(kHeader, bytes);
    // The UTF-8 bytes read as the 8-bit code page name some other file.
    EXPECT_EQ(kovtest::readFile(path), "");
    EXPECT_EQ(_wremove(widePath.c_str()), 0);
#else
    EXPECT_BYTES(kHeader, kovtest::readFile(path));
    EXPECT_EQ(std::remove(path.c_str()), 0);
#endif
}

// --- the output "-", in a child process ---------------------------------

enum class ChildStdout { File, UnreadPipe, Closed };

struct ChildRun {
    long exitCode = -1;
    std::string out;  // the child's standard output, when it was a file
    std::string err;  // the child's standard error
};

ChildRun runChild(const char* mode, ChildStdout stdoutKind)
{
    const std::string outPath = kovtest::scratchPath(".out");
    const std::string errPath = kovtest::scratchPath(".err");
    ChildRun run;
#ifdef _WIN32
    wchar_t self[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring child(self, length);
    child = child.substr(0, child.find_last_of(L"\\/") + 1) + L"file_factory_child.exe";
    std::wstring command = L"\"" + child + L"\" " + std::wstring(mode, mode + strlen(mode));

    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    auto createFile = [&](const std::string& path) {
        return CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                           CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    };
    HANDLE err = createFile(errPath);
    HANDLE out = INVALID_HANDLE_VALUE;
    if (stdoutKind == ChildStdout::File) {
        out = createFile(outPath);
    } else if (stdoutKind == ChildStdout::UnreadPipe) {
        HANDLE readEnd = nullptr;
        if (CreatePipe(&readEnd, &out, &inherit, 0)) CloseHandle(readEnd);
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = INVALID_HANDLE_VALUE;
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION process{};
    const BOOL started = kovtest::startProcess(child.c_str(), command, TRUE, startup, process);
    if (out != INVALID_HANDLE_VALUE) CloseHandle(out);
    CloseHandle(err);
    EXPECT_TRUE(started) << "could not start the child, error " << GetLastError();
    if (started) {
        WaitForSingleObject(process.hProcess, INFINITE);
        DWORD code = 0;
        GetExitCodeProcess(process.hProcess, &code);
        run.exitCode = static_cast<long>(code);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
#else
    char self[4096];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string child(self, length > 0 ? static_cast<std::size_t>(length) : 0);
    child = child.substr(0, child.rfind('/') + 1) + "file_factory_child";

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    int pipeEnds[2] = {-1, -1};
    if (stdoutKind == ChildStdout::File) {
        posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    } else if (stdoutKind == ChildStdout::UnreadPipe) {
        if (pipe(pipeEnds) == 0) {
            close(pipeEnds[0]);
            fcntl(pipeEnds[1], F_SETFD, FD_CLOEXEC);
            posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
        }
    } else {
        posix_spawn_file_actions_addclose(&actions, 1);
    }
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::string modeText = mode;
    char* arguments[] = {&child[0], &modeText[0], nullptr};
    pid_t pid = 0;
    const int failure = posix_spawn(&pid, child.c_str(), &actions, nullptr, arguments, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (pipeEnds[1] >= 0) close(pipeEnds[1]);
    EXPECT_EQ(failure, 0) << "could not start " << child;
    int status = 0;
    if (failure == 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) {
        run.exitCode = WEXITSTATUS(status);
    }
#endif
    run.out = kovtest::readFile(outPath);
    run.err = kovtest::readFile(errPath);
    std::remove(outPath.c_str());
    std::remove(errPath.c_str());
    return run;
}

TEST(FileFactoryMinus, SceneGoesToFormerStandardOutputAndTheRestToStandardError)
{
    const ChildRun run = runChild("scene", ChildStdout::File);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // Binary: line feeds alone, on Windows too. What was printed before the
    // output was opened stays on standard output, ahead of the scene.
    EXPECT_BYTES("before|"s + kovtest::kZevStart + "id 1\n", run.out);
    EXPECT_BYTES("after|end|", run.err);
}

TEST(FileFactoryMinus, CloseFailureIsReportedOnceAndThrownOnlyByClose)
{
    const struct {
        const char* mode;
        const char* after;  // what the child writes after the report
    } cases[] = {
        {"close", "caught: could not close file\n"},
        {"destroy", "went on\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        const ChildRun run = runChild(c.mode, ChildStdout::UnreadPipe);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_BYTES(c.after, afterReport(lines(run.err), "closing file"));
    }
}

TEST(FileFactoryMinus, UnopenableStandardOutputIsNotRedirected)
{
    const ChildRun run = runChild("no-stdout", ChildStdout::Closed);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_BYTES("caught: could not open file: \"-\"\nnot redirected\n",
                 afterReport(lines(run.err), "opening file"));
}

}  // namespace
