// The host SDK stand-in: what later conversions rely on being right.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <max.h>

#include <cmath>
#include <cstring>

#include "../../plugin/ReleaseSupport.h"
#include "kov_standin_host.h"

using ::testing::ElementsAre;

namespace {

// The release table writes out each release's version word; its upper 16
// bits are the release number and the next 8 the API number.
TEST(MaxVersion, ReleaseApiAndVersionWordOfTheVariant)
{
    const unsigned word = KOV_EXPECTED_VERSION_WORD;
    EXPECT_EQ(unsigned(MAX_RELEASE), word >> 16);
    // The mask drops the release bits, which are still above the API byte after the shift by 8.
    EXPECT_EQ(unsigned(MAX_API_NUM), (word >> 8) & 0xFF);
    EXPECT_EQ(MAX_SDK_REV, 0);
    // Comparing the whole word also covers its low 8 bits, which both shifts above discard.
    EXPECT_EQ(unsigned(VERSION_3DSMAX), word);
}

// ---- math

void ExpectNear(const Point3& actual, const Point3& expected)
{
    // The tolerance is absolute and applies per component. The checks are non-fatal, so one wrong
    // component does not hide the others.
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

// A rotation of 90 degrees about Z (X goes to Y), scaled by 2, moved.
const Matrix3 kTurn(Point3(0.0f, 2.0f, 0.0f), Point3(-2.0f, 0.0f, 0.0f), Point3(0.0f, 0.0f, 2.0f),
                    Point3(10.0f, 20.0f, 30.0f));

TEST(Matrix3, ConstructionOfTheVariant)
{
    const Matrix3 identity = IdentityMatrix3();
    EXPECT_EQ(MatrixRow(identity, 0), Point3(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(MatrixRow(identity, 1), Point3(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(MatrixRow(identity, 2), Point3(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(MatrixRow(identity, 3), Point3(0.0f, 0.0f, 0.0f));
#if MAX_RELEASE < 24000
    // Up to 2021 a default-constructed matrix is unset (zero here).
    EXPECT_EQ(Matrix3(), Matrix3(Point3(), Point3(), Point3(), Point3()));
    EXPECT_EQ(Matrix3(1), identity);
#endif
}

TEST(Matrix3, PointsAreRowVectorsAndProductsApplyTheLeftMatrixFirst)
{
    const Point3 p(1.0f, 0.0f, 0.0f);
    // Worked through: x = 1 picks row 0, (0,2,0), and the translation row (10,20,30) is added,
    // giving (10,22,30). VectorTransform leaves the translation out, so a direction stays (0,2,0).
    ExpectNear(p * kTurn, Point3(10.0f, 22.0f, 30.0f));
    ExpectNear(VectorTransform(kTurn, p), Point3(0.0f, 2.0f, 0.0f));

    Matrix3 move = IdentityMatrix3();
    move.SetTrans(Point3(1.0f, 0.0f, 0.0f));
    // Move first, then turn: (2,0,0) -> (0,4,0) + (10,20,30).
    ExpectNear(p * (move * kTurn), Point3(10.0f, 24.0f, 30.0f));
    // Turn first, then move.
    ExpectNear(p * (kTurn * move), Point3(11.0f, 22.0f, 30.0f));
}

TEST(Matrix3, InverseUndoesTheMatrix)
{
    const Matrix3 inverse = Inverse(kTurn);
    const Point3 p(3.0f, -4.0f, 5.0f);
    ExpectNear((p * kTurn) * inverse, p);
    // One point returning to its place does not pin down the whole inverse, so the product is also
    // compared with the identity in all four rows, translation included.
    const Matrix3 both = kTurn * inverse;
    for (int i = 0; i < 4; ++i) ExpectNear(MatrixRow(both, i), MatrixRow(IdentityMatrix3(), i));
    // A singular matrix has no inverse: the identity stands in.
    const Matrix3 flat(Point3(1.0f, 0.0f, 0.0f), Point3(2.0f, 0.0f, 0.0f), Point3(0.0f, 0.0f, 1.0f),
                       Point3(5.0f, 5.0f, 5.0f));
    // Row 1 of flat is twice row 0, so the determinant is 0. The result is the full identity: the
    // translation (5,5,5) is not carried over.
    EXPECT_EQ(Inverse(flat), IdentityMatrix3());
}

TEST(Matrix3, OrthogonalizeKeepsXAndTheAxisLengthsAndTheTranslation)
{
    Matrix3 skewed(Point3(2.0f, 0.0f, 0.0f), Point3(1.0f, 3.0f, 0.0f), Point3(1.0f, 1.0f, 1.0f),
                   Point3(7.0f, 8.0f, 9.0f));
    // Row 1 (1,3,0) loses its part along X, leaving the Y direction, and is scaled back to its old
    // length, sqrt(1 + 9). Row 2 (1,1,1) loses its X and Y parts and keeps the length sqrt(3).
    skewed.Orthogonalize();
    ExpectNear(MatrixRow(skewed, 0), Point3(2.0f, 0.0f, 0.0f));
    ExpectNear(MatrixRow(skewed, 1), Point3(0.0f, std::sqrt(10.0f), 0.0f));
    ExpectNear(MatrixRow(skewed, 2), Point3(0.0f, 0.0f, std::sqrt(3.0f)));
    EXPECT_EQ(MatrixRow(skewed, 3), Point3(7.0f, 8.0f, 9.0f));
}

TEST(Point3, CrossDotLengthAndNormalize)
{
    const Point3 x(1.0f, 0.0f, 0.0f), y(0.0f, 1.0f, 0.0f);
    EXPECT_EQ(CrossProd(x, y), Point3(0.0f, 0.0f, 1.0f));
    // On points ^ is the cross product, yet it keeps the low precedence of the built-in operator,
    // so it needs parentheses beside + or ==.
    EXPECT_EQ(x ^ y, Point3(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(DotProd(Point3(1.0f, 2.0f, 3.0f), Point3(4.0f, 5.0f, 6.0f)), 32.0f);
    EXPECT_EQ(Point3(3.0f, 4.0f, 0.0f).FLength(), 5.0f);
    EXPECT_EQ(Length(Point3(0.0f, 3.0f, 4.0f)), 5.0f);
    ExpectNear(Point3(0.0f, 3.0f, 4.0f).Normalize(), Point3(0.0f, 0.6f, 0.8f));
    // A zero vector has to come back as zero. Dividing by its length would give NaN, which
    // compares unequal even to itself.
    EXPECT_EQ(Normalize(Point3()), Point3());
}

TEST(Box3, StartsEmptyAndGrows)
{
    Box3 box;
    EXPECT_TRUE(box.IsEmpty());
    // An empty box must add nothing to a union, whether the target is empty, as here, or already
    // filled, as further down.
    box += Box3();
    EXPECT_TRUE(box.IsEmpty());
    const Box3 other(Point3(-1.0f, 0.0f, 2.0f), Point3(1.0f, 1.0f, 3.0f));
    box += other;
    EXPECT_EQ(box.Min(), other.pmin);
    EXPECT_EQ(box.Max(), other.pmax);
    // The point lowers the minimum y to -5 and raises the maximum x to 5; its z of 2.5 is already
    // inside 2 to 3.
    box += Point3(5.0f, -5.0f, 2.5f);
    box += Box3();
    EXPECT_EQ(box.Min(), Point3(-1.0f, -5.0f, 2.0f));
    EXPECT_EQ(box.Max(), Point3(5.0f, 1.0f, 3.0f));
}

TEST(Interval, IntersectionAndTheWholeTimeLine)
{
    // Written as a subtraction because 2147483648 does not fit an int, so the lowest int has no
    // literal of its own.
    EXPECT_EQ(FOREVER.Start(), -2147483647 - 1);
    EXPECT_EQ(FOREVER.End(), 2147483647);
    Interval valid = FOREVER;
    valid &= Interval(0, 100);
    valid &= Interval(50, 200);
    EXPECT_EQ(valid, Interval(50, 100));
    // 50 to 100 and 101 to 300 share no tick: the overlap would start at 101, after its end at
    // 100.
    valid &= Interval(101, 300);
    EXPECT_TRUE(valid.Empty());
}

// ---- strings

TEST(Strings, CopiesConcatenationAndTheHostsNarrowing)
{
    WStr name(L"Box");
    WStr copy = name;
    // Appending to name must not reach copy, which was made from it beforehand.
    name += WStr(L"001");
    EXPECT_STREQ(name.data(), L"Box001");
    EXPECT_STREQ(copy.data(), L"Box");
    // Self-assignment must keep the text; an assignment that released its buffer before copying
    // would lose it.
    copy = copy;
    EXPECT_STREQ(copy.data(), L"Box");
    EXPECT_TRUE(WStr(L"a") < WStr(L"b"));
    EXPECT_EQ(WStr(L"a") + WStr(L"b"), WStr(L"ab"));

    // EXPECT_STREQ tells a null pointer from "", so data() must give a real empty string even
    // where isNull() is true.
    EXPECT_STREQ(WStr().data(), L"");
    EXPECT_TRUE(WStr().isNull());
    EXPECT_STREQ(WStr().ToCStr().data(), "");
    // The system code page of the Wine prefix is 1252.
    EXPECT_STREQ(WStr(L"C:\\caf\u00e9.zev").ToCStr().data(), "C:\\caf\xe9.zev");
    // The euro sign is a single byte in code page 1252, so three characters stay three bytes;
    // UTF-8 would need five.
    EXPECT_EQ(WStr(L"x\u20acy").ToCStr().Length(), 3);
}

// ---- the stand-in host

DWORD WINAPI Work(LPVOID arg)
{
    // The argument must point to an int that is still alive when the host runs this function.
    ++*static_cast<int*>(arg);
    return 0;
}

TEST(StandinHost, RecordsProgressTimeAndCancelInOrder)
{
    KovStandin_Reset();
    Interface* ip = GetCOREInterface();
    EXPECT_EQ(static_cast<Interface*>(GetCOREInterface8()), ip);
    EXPECT_STREQ(ip->GetDir(APP_PLUGCFG_DIR), L"");
    EXPECT_EQ(ip->GetAnimRange(), Interval(0, 16000));
    // At 160 ticks a frame, the range of 16000 ticks spans 100 frames, and the SetTime(320) below
    // lands on frame 2.
    EXPECT_EQ(GetTicksPerFrame(), 160);

    int calls = 0;
    // The count covers GetCancel calls alone: the first answers 0, the second and every later one
    // 1, whatever other calls come between.
    KovStandin_SetCancelOnQuery(2);
    ip->ProgressStart(L"Export ZEV File.", TRUE, Work, &calls);
    ip->ProgressUpdate(42, FALSE, L"Box001");
    ip->GetCancel();
    ip->SetTime(320, TRUE);
    ip->GetCancel();
    ip->GetCancel();
    ip->ProgressEnd();

    EXPECT_EQ(calls, 1);
    EXPECT_EQ(ip->GetTime(), 320);
    // ElementsAre demands the exact list, so this also shows that the GetDir, GetAnimRange and
    // GetTime queries above leave no entry.
    EXPECT_THAT(KovStandin_Calls(),
                ElementsAre(L"ProgressStart(\"Export ZEV File.\", 1, 0)",
                            L"ProgressUpdate(42, 0, \"Box001\")", L"GetCancel() = 0", L"SetTime(320, 1)",
                            L"GetCancel() = 1", L"GetCancel() = 1", L"ProgressEnd()"));

    // SetCancel overrides the count; Reset clears everything.
    ip->SetCancel(FALSE);
    EXPECT_FALSE(ip->GetCancel());
    KovStandin_SetDir(APP_PLUGCFG_DIR, L"C:\\cfg");
    KovStandin_SetTime(99);
    // Reset clears the state behind the interface, not the interface itself: ip is still used
    // afterwards.
    KovStandin_Reset();
    EXPECT_STREQ(ip->GetDir(APP_PLUGCFG_DIR), L"");
    EXPECT_EQ(ip->GetTime(), 0);
    EXPECT_EQ(KovStandin_CallCount(), 0);
}

TEST(StandinHost, SystemUnitQueryOfTheVariant)
{
    KovStandin_Reset();
    KovStandin_SetUnits(UNITS_CENTIMETERS, 2.5f);
    // Both start values differ from the expected ones, so a query that fills in nothing fails the
    // test.
    int type = -1;
    float scale = 0.0f;
#if MAX_RELEASE >= 24000
    GetSystemUnitInfo(&type, &scale);
#else
    GetMasterUnitInfo(&type, &scale);
#endif
    EXPECT_EQ(type, UNITS_CENTIMETERS);
    EXPECT_EQ(scale, 2.5f);
}

}  // namespace
