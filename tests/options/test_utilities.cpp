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

TEST_P(WideToNarrowCases, KeepsTheLowByteOfEachUnit)
{
    const std::string actual = WideToNarrow(GetParam().wide.c_str());
    EXPECT_EQ(actual.size(), GetParam().narrow.size());
    EXPECT_EQ(kovtest::Escaped(actual), kovtest::Escaped(GetParam().narrow));
}

const NarrowCase kNarrowCases[] = {
    {"Empty", L"", ""},
    {"Ascii", L"Box001", "Box001"},
    {"Latin1", L"Caf\u00e9 \u00ff", "Caf\xe9 \xff"},
    {"HighByteDropped", L"a\u0141b\u20ac", "aAb\xac"},
    {"LowByteZeroEnds", L"abcde\u0100f", "abcde"},
    {"CutAfter1023", std::wstring(2000, L'x'), std::string(1023, 'x')},
    {"Exactly1023", std::wstring(1023, L'y'), std::string(1023, 'y')},
    {"EndsBeforeTheCut", std::wstring(1022, L'z') + L"\u0200" + L"zz", std::string(1022, 'z')},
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
