/*
 * Turns bytes into one-line printable text and compares two byte strings, so that a failed check
 * gives the first differing offset and shows both sides escaped alike.
 */
#include "Bytes.h"

namespace kovtest {

std::string Escaped(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    // Unsigned, because a negative char would index outside digits; 0xE9 gives \xe9.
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

testing::AssertionResult SameBytes(const std::string& expected, const std::string& actual)
{
    if (expected == actual) return testing::AssertionSuccess();
    // If one string is the start of the other, this stops at the shorter length: "ab" against
    // "abc" gives 2.
    std::size_t at = 0;
    while (at < expected.size() && at < actual.size() && expected[at] == actual[at]) ++at;
    auto shown = [](const std::string& s) {
        // The cut is made before escaping, so no escape is split; a difference beyond 4000 bytes
        // shows only in the offset.
        return s.size() > 4000 ? Escaped(s.substr(0, 4000)) + "...(" + std::to_string(s.size()) + " bytes)"
                               : Escaped(s);
    };
    return testing::AssertionFailure() << "first difference at byte " << at << "\n  expected: \""
                                       << shown(expected) << "\"\n  actual:   \"" << shown(actual) << "\"";
}

}  // namespace kovtest
