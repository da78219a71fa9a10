// Helpers for tests that compare written scene files byte for byte.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace kovtest {

// What a Zev file written through a file factory and an object-level writer
// starts with: the four header lines, the banner and the version line.
inline const char kZevStart[] =
    "//---kovane:dal:7---\n"
    "//---import:dal:1---\n"
    "//---id:1---\n"
    "// This is a Tessaro scene file\n"
    "\n"
    "#print \"Tessaro SceneApi oo 10.2.101  (built Wed Apr 21 06:34:08 2021)\"\n"
    "version 9\n"
    "\n";

// C-style escapes for every byte outside printable ASCII, for messages.
inline std::string escaped(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        if (c == '\\' || c == '"') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c >= 0x20 && c < 0x7f) {
            out += static_cast<char>(c);
        } else {
            out += "\\x";
            out += digits[c >> 4];
            out += digits[c & 15];
        }
    }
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

// A file name in the temporary folder that no other test uses.
inline std::string scratchPath(const std::string& suffix)
{
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string("kov_") + test->test_suite_name() + "_" + test->name();
    for (char& c : name) {
        if (c == '/') c = '_';  // parameterised test names
    }
    return testing::TempDir() + name + suffix;
}

}  // namespace kovtest

// gtest prints both sides escaped, with a line diff, when they differ.
#define EXPECT_BYTES(expected, actual) EXPECT_EQ(std::string(expected), std::string(actual))
