// Helpers of the text writer tests: a writer over a temporary file whose
// bytes can be read back at any point, and a byte comparison that prints
// both sides escaped.
#pragma once

#include "ScratchFile.h"
#include "kovScene_api_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

namespace writer_test {

inline std::string Escaped(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        switch (c) {
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '"':
                out += "\\\"";
                break;
            default:
                if (c < 0x20 || c >= 0x7F) {
                    out += "\\x";
                    out += digits[c >> 4];
                    out += digits[c & 0x0F];
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    return out;
}

inline ::testing::AssertionResult SameBytes(const std::string& expected, const std::string& actual)
{
    if (expected == actual) return ::testing::AssertionSuccess();
    std::size_t at = 0;
    while (at < expected.size() && at < actual.size() && expected[at] == actual[at]) ++at;
    auto shown = [](const std::string& s) {
        return s.size() > 4000 ? Escaped(s.substr(0, 4000)) + "...(" + std::to_string(s.size()) + " bytes)"
                               : Escaped(s);
    };
    return ::testing::AssertionFailure() << "first difference at byte " << at << "\n  expected: \""
                                         << shown(expected) << "\"\n  actual:   \"" << shown(actual) << "\"";
}

// A text writer over a temporary binary file.
class Captured {
public:
    explicit Captured(bool binaryArrays = false)
        : file(kovtest::OpenScratchFile()), writer(new kovScene_api_file(file, binaryArrays))
    {
    }
    ~Captured()
    {
        writer.reset();
        if (file != nullptr) std::fclose(file);
    }
    Captured(const Captured&) = delete;
    Captured& operator=(const Captured&) = delete;

    kovScene_api_file* operator->() { return writer.get(); }
    kovScene_api_file& api() { return *writer; }

    // Everything written so far.
    std::string bytes() { return kovtest::ScratchContents(file); }

    // What was written since the last call of taken().
    std::string taken()
    {
        std::string all = bytes();
        std::string fresh = all.substr(seen);
        seen = all.size();
        return fresh;
    }

private:
    std::FILE* file;
    std::unique_ptr<kovScene_api_file> writer;
    std::size_t seen = 0;
};

}  // namespace writer_test
