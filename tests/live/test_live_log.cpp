// The log file: line format, the 20 MiB rule, the open failure report and
// statements that write nothing. The log stream opens once per process, so
// every case runs this executable again as a child (LogChild.WriteLines)
// against its own registry sandbox and resource folder.
#include <gtest/gtest.h>

#include <memory>
#include <regex>

#include "Log.h"
#include "LiveFixtures.h"

using namespace kovtest;

namespace {

// The child's command line holds just the test filter, so its parameters travel in these two
// variables.
const wchar_t* const kFolderVariable = L"KOV_LOG_CHILD_FOLDER";  // "-": no installation
const wchar_t* const kReportVariable = L"KOV_LOG_CHILD_REPORT";

std::wstring environmentValue(const wchar_t* name)
{
    wchar_t buffer[2048];
    DWORD n = GetEnvironmentVariableW(name, buffer, 2048);
    // On success n counts the characters without the ending zero, at most 2047. For a longer value
    // it is the size needed, which is above 2048, so a value that does not fit comes back empty,
    // like a missing one.
    return n > 0 && n < 2048 ? std::wstring(buffer, n) : std::wstring();
}

// The child's part: three statements, and a report of the line of the first
// written one and of how often the message parts were evaluated.
TEST(LogChild, WriteLines)
{
    std::wstring folder = environmentValue(kFolderVariable);
    if (folder.empty()) GTEST_SKIP() << "runs only as a child of the log tests";
    // Declared outside the block so that the sandbox lives until the log statements have run.
    std::unique_ptr<RegistrySandbox> registry;
    if (folder != L"-") {
        registry.reset(new RegistrySandbox);
        registry->install(HKEY_LOCAL_MACHINE, 9, standinRendererPath(), folder);
    }
    int evaluated = 0;
    // Returns an empty text, so counting the evaluations does not change what is logged.
    auto part = [&evaluated]() {
        ++evaluated;
        return "";
    };
    FILE_LOG(logNONE) << "never" << part();
    // The two statements below must follow directly, one line each, with no comment or blank line
    // between: the parent expects them at this number and the next.
    const int line = __LINE__ + 1;  // the line of the next statement
    FILE_LOG(logDEBUG) << "abc" << part();
    FILE_LOG(logWARNING) << "100% sure, %s %d";
    // The report holds the line and the count with a blank between, for example "40 1". The parent
    // splits it at that blank.
    writeFile(environmentValue(kReportVariable), std::to_string(line) + " " + std::to_string(evaluated));
}

struct ChildResult {
    // Starts as a failure, so a child that could not be started does not pass for one that
    // succeeded.
    DWORD exitCode = 1;
    std::string report, errors, output;
};

ChildResult runChild(const std::wstring& resourceFolder)
{
    ScratchFolder scratch;
    ChildResult result;
    // The child can use the two file handles only if they are inheritable and the process is
    // started with inheritance on.
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    const std::wstring errorsPath = scratch.file(L"stderr.txt");
    const std::wstring outputPath = scratch.file(L"stdout.txt");
    // Files instead of pipes: the child can write any amount without waiting for this process to
    // read it.
    HANDLE errors = CreateFileW(errorsPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    HANDLE output = CreateFileW(outputPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    wchar_t self[MAX_PATH + 1];
    DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH + 1);
    std::wstring exe(self, n);
    // The quotes keep a path with blanks together as the program name. The filter limits the child
    // to its one test, so it starts no children of its own.
    std::wstring command = L"\"" + exe + L"\" --gtest_filter=LogChild.WriteLines";
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = output;
    startup.hStdError = errors;
    PROCESS_INFORMATION info = {};
    {
        // The child takes its copy of the environment when it starts, so both variables must be
        // set before startProcess.
        ScopedEnvironment folder(kFolderVariable, resourceFolder);
        ScopedEnvironment report(kReportVariable, scratch.file(L"report.txt"));
        if (startProcess(exe.c_str(), command, TRUE, startup, info)) {
            // A child that hangs for 60 seconds is ended with code 9, which the callers' check for
            // 0 then reports.
            if (WaitForSingleObject(info.hProcess, 60000) == WAIT_TIMEOUT) TerminateProcess(info.hProcess, 9);
            GetExitCodeProcess(info.hProcess, &result.exitCode);
            CloseHandle(info.hThread);
            CloseHandle(info.hProcess);
        }
    }
    // Closed before the files are read, since an open write handle can make opening them for
    // reading fail.
    CloseHandle(errors);
    CloseHandle(output);
    result.report = readFile(scratch.file(L"report.txt"));
    result.errors = readFile(errorsPath);
    result.output = readFile(outputPath);
    return result;
}

// The two lines of the child, as the file holds them (text mode: CR LF).
std::string expectedLines(const std::string& report)
{
    // stoi stops at the blank, so "40 1" gives 40. It throws on an empty report, and callers check
    // the exit code first.
    int line = std::stoi(report);
    const std::string time = "[0-2][0-9]:[0-5][0-9]:[0-5][0-9]\\.[0-9]{3}";
    return "test_live_log\\.cpp:" + std::to_string(line) + " - " + time + " DEBUG:  abc\r\n" +
           "test_live_log\\.cpp:" + std::to_string(line + 1) + " - " + time +
           " WARNING:  100% sure, %s %d\r\n";
}

TEST(Log, LineFormatAndLazyMessages)
{
    ScratchFolder resources;
    ChildResult child = runChild(resources.path());
    ASSERT_EQ(child.exitCode, 0u) << child.output;
    // The message parts of the NONE statement were never evaluated.
    ASSERT_EQ(child.report.substr(child.report.find(' ')), " 1");
    std::string log = readFile(resources.file(L"sceneapi.log"));
    // The whole file must match, so a line written by the NONE statement would fail here.
    EXPECT_TRUE(std::regex_match(log, std::regex(expectedLines(child.report)))) << "actual: " << Escaped(log);
    EXPECT_EQ(child.errors, "");
}

TEST(Log, NoInstallationWritesAndReportsNothing)
{
    ChildResult child = runChild(L"-");
    ASSERT_EQ(child.exitCode, 0u) << child.output;
    // Without a log to write to, even the DEBUG statement leaves its message parts unevaluated.
    EXPECT_EQ(child.report.substr(child.report.find(' ')), " 0");
    EXPECT_EQ(child.errors, "");
}

TEST(Log, TwentyMebibyteRule)
{
    // The limit is 20 * 1024 * 1024 = 20971520 bytes. A file of exactly that size already counts
    // as too large.
    struct Case {
        const char* what;
        long long size;  // -1: no file
        bool kept;
    } cases[] = {
        {"missing file is created", -1, false},
        {"one byte below the limit is appended to", 20971519, true},
        {"at the limit it is emptied", 20971520, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchFolder resources;
        const std::wstring path = resources.file(L"sceneapi.log");
        if (c.size >= 0) writeFile(path, std::string(static_cast<std::size_t>(c.size), 'x'));
        ChildResult child = runChild(resources.path());
        ASSERT_EQ(child.exitCode, 0u) << child.output;
        std::string log = readFile(path);
        std::size_t kept = c.kept ? static_cast<std::size_t>(c.size) : 0;
        // Checked first because substr throws when its start lies beyond the end.
        ASSERT_GE(log.size(), kept);
        // The new lines begin with "test_live_log", so the first character other than x marks
        // where the old content ends: at 20971519 when it was kept, at 0 when it was emptied.
        EXPECT_EQ(log.find_first_not_of('x'), kept);
        EXPECT_TRUE(std::regex_match(log.substr(kept), std::regex(expectedLines(child.report))))
            << "actual: " << Escaped(log.substr(kept));
    }
}

TEST(Log, OpenFailureIsReportedAtEveryStatement)
{
    ScratchFolder resources;
    // A folder in the place of the file cannot be opened as a file.
    ASSERT_TRUE(CreateDirectoryW(resources.file(L"sceneapi.log").c_str(), nullptr));
    ChildResult child = runChild(resources.path());
    ASSERT_EQ(child.exitCode, 0u) << child.output;
    EXPECT_EQ(child.report.substr(child.report.find(' ')), " 0");
    // The pattern is used twice, once for each of the DEBUG and WARNING statements; NONE reports
    // nothing. The reason is the system's own text, so any nonempty line will do.
    const std::string report = "could not open log file:\r?\nopening log: [^\r\n]+\r?\n";
    EXPECT_TRUE(std::regex_match(child.errors, std::regex(report + report)))
        << "actual: " << Escaped(child.errors);
}

// One statement is one line, whatever its texts hold; other bytes stay.
TEST(Log, ControlCharactersAreEscaped)
{
    // Newline, carriage return and tab get short names, other control bytes two hex digits. The
    // length 14 is given because the text holds a zero byte. A backslash stays as it is, so a
    // logged \\n may stand for a newline or for those two characters.
    struct Case {
        std::string message, logged;
    } cases[] = {
        {"a\nb\r\nc", "a\\nb\\r\\nc"},
        {"tab\there", "tab\\there"},
        {std::string("nul\0bell\a del\x7f", 14), "nul\\x00bell\\x07 del\\x7f"},
        {"100% C:\\path \xe9\x80", "100% C:\\path \xe9\x80"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(LogEscape(c.message), c.logged) << Escaped(c.message);
}

TEST(Log, LevelNames)
{
    // The level's value is the index, so the names must keep the order of the enumeration, from
    // ERROR at 0 to NONE at 8. A new level needs its name here at the same place.
    const char* expected[] = {"ERROR",  "WARNING", "INFO",   "DEBUG", "DEBUG1",
                              "DEBUG2", "DEBUG3",  "DEBUG4", "NONE"};
    for (int level = logERROR; level <= logNONE; ++level) {
        EXPECT_STREQ(FILELog::levelName(static_cast<LogLevel>(level)), expected[level]);
    }
}

}  // namespace
