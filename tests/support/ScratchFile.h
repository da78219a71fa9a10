// Scratch files: an anonymous read-write binary file that is removed when
// it is closed and what has been written to it, a file name of the running
// test in the temporary folder, and a whole file's bytes. The runtime's
// tmpfile() under Wine picks names that test programs running side by side
// can both take, so on Windows the name is made unique here (process id, a
// counter) and opened exclusively.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#ifdef _WIN32
#include <windows.h>

#include <atomic>
#else
#include <unistd.h>
#endif

namespace kovtest {

inline std::FILE* OpenScratchFile()
{
#ifdef _WIN32
    static std::atomic<unsigned> counter{0};
    wchar_t folder[MAX_PATH + 1];
    const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
    if (length == 0 || length > MAX_PATH) return nullptr;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::wstring path = std::wstring(folder) + L"kovtest-" +
                                  std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(counter++) +
                                  L".tmp";
        // x: fail when the name exists; D: delete the file when it is closed.
        std::FILE* file = _wfopen(path.c_str(), L"w+bxD");
        if (file != nullptr) return file;
    }
    return nullptr;
#else
    return std::tmpfile();
#endif
}

// Everything written so far to a file open for reading and writing; the
// position is left at the end, where the next write goes.
inline std::string ScratchContents(std::FILE* file)
{
    std::string out;
    if (file == nullptr) return out;
    std::fflush(file);
    std::fseek(file, 0, SEEK_SET);
    char chunk[65536];
    std::size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) out.append(chunk, n);
    std::fseek(file, 0, SEEK_END);
    return out;
}

// The whole file, byte for byte; empty when it cannot be read.
inline std::string readFile(const std::string& path)
{
    std::string bytes;
    if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
        char chunk[4096];
        std::size_t n;
        while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.append(chunk, n);
        std::fclose(file);
    }
    return bytes;
}

// A file name in the temporary folder that no other test uses, also not
// the same test of another run beside this one (another build's): the
// process id is part of it.
inline std::string scratchPath(const std::string& suffix)
{
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
#ifdef _WIN32
    const unsigned long pid = GetCurrentProcessId();
#else
    const unsigned long pid = static_cast<unsigned long>(getpid());
#endif
    std::string name = "kov_" + std::to_string(pid) + "_" + test->test_suite_name() + "_" + test->name();
    for (char& c : name) {
        if (c == '/') c = '_';  // parameterised test names
    }
    return testing::TempDir() + name + suffix;
}

}  // namespace kovtest
