// The host conversions: texts, matrices and units.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>

#include "Bytes.h"
#include "Utilities.h"
#include "kov_standin_host.h"

namespace {

struct NarrowCase {
    const char* name;
    std::wstring wide;
    std::string narrow;
};

class WideToNarrowCases : public ::testing::TestWithParam<NarrowCase> {};

// Latin-1 texts keep one byte per character, as the files and the renderer
// expect; a text with any character above U+00FF is UTF-8 throughout, so
// that distinct names stay distinct and whole.
TEST_P(WideToNarrowCases, Latin1ByteForByteAnyOtherTextAsUtf8)
{
    const std::string actual = WideToNarrow(GetParam().wide.c_str());
    EXPECT_EQ(actual.size(), GetParam().narrow.size());
    EXPECT_EQ(kovtest::Escaped(actual), kovtest::Escaped(GetParam().narrow));
}

const NarrowCase kNarrowCases[] = {
    {"Empty", L"", ""},
    {"Ascii", L"Box001", "Box001"},
    {"Latin1", L"Caf\u00e9 \u00ff\u0080", "Caf\xe9 \xff\x80"},
    {"CutAfter1023", std::wstring(2000, L'x'), std::string(1023, 'x')},
    {"Exactly1023", std::wstring(1023, L'y'), std::string(1023, 'y')},
    // Once the high byte was dropped: all three were "-".
    {"Cjk", L"\u4e2d", "\xe4\xb8\xad"},
    {"OtherCjk", L"\u592d", "\xe5\xa4\xad"},
    {"CjkOnceACarriageReturn", L"\u4e0d", "\xe4\xb8\x8d"},
    // Once these ended the text.
    {"LowByteZero", L"abcde\u0100f", "abcde\xc4\x80" "f"},
    {"Emoji", L"a\U0001F600b",
     "a\xf0\x9f\x98\x80"
     "b"},
    // Latin-1 characters of a UTF-8 text take two bytes.
    {"LatinWithOthers", L"\u00e9\u0141\u20ac", "\xc3\xa9\xc5\x81\xe2\x82\xac"},
    {"CombiningMark", L"e\u0301", "e\xcc\x81"},
    {"LoneSurrogates",
     L"a\xd83d"
     L"b\xde00",
     "a\xef\xbf\xbd"
     "b\xef\xbf\xbd"},
    {"CutAfter1023Characters", std::wstring(1000, L'z') + std::wstring(30, L'\u4e2d'),
     std::string(1000, 'z') +
         [] {
             std::string cjk;
             for (int i = 0; i < 23; ++i) cjk += "\xe4\xb8\xad";
             return cjk;
         }()},
    // A pair counts as one character and is never split.
    {"PairAtTheCut", std::wstring(1022, L'p') + L"\U0001F600\U0001F600",
     std::string(1022, 'p') + "\xf0\x9f\x98\x80"},
};

INSTANTIATE_TEST_SUITE_P(Texts, WideToNarrowCases, ::testing::ValuesIn(kNarrowCases),
                         [](const ::testing::TestParamInfo<NarrowCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(Matrix3ToRowMajor, RowsAxesThenTranslationWithTheLastColumnZeroZeroZeroOne)
{
    using M = std::array<double, 16>;
    const Matrix3 identity = IdentityMatrix3();
    EXPECT_EQ(Matrix3ToRowMajor(identity), (M{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}));

    Matrix3 moved = identity;
    moved.SetTrans(Point3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(Matrix3ToRowMajor(moved), (M{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1}));

    // Every element in its place, each float widened exactly.
    const Matrix3 full(Point3(0.1f, 2.0f, 3.0f), Point3(4.0f, 5.0f, 6.0f), Point3(7.0f, 8.0f, 9.0f),
                       Point3(-10.5f, 11.0f, 1e-7f));
    EXPECT_EQ(Matrix3ToRowMajor(full),
              (M{double(0.1f), 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, -10.5, 11, double(1e-7f), 1}));
}

TEST(GetMeterScale, HostUnitsPerMetreForEveryUnitType)
{
    const struct {
        int type;
        float scale;
    } cases[] = {{0, 39.37008f}, {1, 3.28084f}, {2, 0.000621371f}, {3, 1000.0f}, {4, 100.0f},
                 {5, 1.0f},      {6, 0.001f},   {7, 1.0f},         {-1, 1.0f},   {100, 1.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        KovStandin_Reset();
        // The unit's own scale factor must not change the answer.
        KovStandin_SetUnits(c.type, 2.54f);
        EXPECT_EQ(GetMeterScale(), c.scale);
    }
}

}  // namespace
