// Byte-exact comparison of written output: one printable form of any bytes
// for failure messages, and one assertion that shows where two byte strings
// part and both sides escaped.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

namespace kovtest {

// C-style escapes (\n, \r, \t, \\, \", \xNN) for every byte outside
// printable ASCII, on one line.
std::string Escaped(const std::string& bytes);

// Success when both are the same bytes; otherwise the offset of the first
// difference and both sides escaped.
testing::AssertionResult SameBytes(const std::string& expected, const std::string& actual);

// A literal with embedded NUL bytes, taken whole.
template <std::size_t N>
std::string Bytes(const char (&literal)[N])
{
    return std::string(literal, N - 1);
}

}  // namespace kovtest

#define EXPECT_BYTES(expected, actual) EXPECT_TRUE(::kovtest::SameBytes((expected), (actual)))
#define ASSERT_BYTES(expected, actual) ASSERT_TRUE(::kovtest::SameBytes((expected), (actual)))
