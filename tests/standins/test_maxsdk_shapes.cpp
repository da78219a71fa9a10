// Splines, shapes, custom attributes and cameras of the host SDK stand-in:
// what the curve and camera export rely on being right.
#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

#include <ICustAttribContainer.h>
#include <plugapi.h>
#include <gencam.h>
#include <shape.h>
#include <spline3d.h>
#include <splshape.h>

#include "kov_standin_camera.h"
#include "kov_standin_host.h"
#include "kov_standin_shape.h"

namespace {

// The release's one form of Spline3D::Segments.
#if MAX_RELEASE >= 24000
static_assert(std::is_same<decltype(&Spline3D::Segments), int (Spline3D::*)() const>::value,
              "Segments is const in 2022");
#else
static_assert(std::is_same<decltype(&Spline3D::Segments), int (Spline3D::*)()>::value,
              "Segments is non-const up to 2021");
#endif

Spline3D MakeSpline(int knots, bool closed)
{
    Spline3D spline;
    for (int i = 0; i < knots; ++i)
        spline.AddKnot(SplineKnot(KTYPE_BEZIER, LTYPE_CURVE, Point3(float(i * 3), 0.0f, 0.0f),
                                  Point3(float(i * 3 - 1), 0.0f, 0.0f),
                                  Point3(float(i * 3 + 1), 3.0f, 0.0f)));
    spline.SetClosed(closed ? 1 : 0);
    return spline;
}

TEST(Spline3D, SegmentsOfOpenAndClosedSplines)
{
    struct Case {
        int knots;
        bool closed;
        int segments;
    };
    for (const Case& c : {Case{0, false, 0}, Case{1, false, 0}, Case{1, true, 0}, Case{2, false, 1},
                          Case{3, false, 2}, Case{3, true, 3}}) {
        Spline3D spline = MakeSpline(c.knots, c.closed);
        EXPECT_EQ(spline.Segments(), c.segments) << c.knots << (c.closed ? " closed" : " open");
    }
}

// The cubic Bezier curve over knot, out handle, next in handle, next knot;
// the closed spline's last segment ends on knot 0; a segment out of range
// gives the origin.
TEST(Spline3D, InterpBezier3D)
{
    Spline3D spline = MakeSpline(2, true);
    EXPECT_EQ(spline.InterpBezier3D(0, 0.0f), Point3(0, 0, 0));
    EXPECT_EQ(spline.InterpBezier3D(0, 1.0f), Point3(3, 0, 0));
    // (0 + 3 x 1 + 3 x 2 + 3) / 8 in x, (3 x 3 + 0) / 8 in y.
    EXPECT_EQ(spline.InterpBezier3D(0, 0.5f), Point3(1.5f, 1.125f, 0.0f));
    EXPECT_EQ(spline.InterpBezier3D(1, 1.0f), Point3(0, 0, 0));
    EXPECT_EQ(spline.GetOutVec(1), Point3(4, 3, 0));
    EXPECT_EQ(spline.GetInVec(0), Point3(-1, 0, 0));
    EXPECT_EQ(spline.InterpBezier3D(2, 0.0f), Point3(0, 0, 0));
    EXPECT_EQ(spline.GetInVec(5), Point3(0, 0, 0));
}

// A shape of another class converts to a new spline shape with its splines,
// which DeleteMe frees; a spline shape gives itself and stays after DeleteMe.
TEST(Shapes, ConversionToASplineShape)
{
    KovStandin_Reset();
    Object* circle = KovStandin_AddShape(Class_ID(0x1234, 0));
    KovStandin_AddKnot(circle, KovStandin_AddSpline(circle, true), Point3(), Point3(1, 0, 0), Point3());
    ASSERT_TRUE(circle->CanConvertToType(splineShapeClassID));
    Object* converted = circle->ConvertToType(5, splineShapeClassID);
    ASSERT_NE(converted, circle);
    EXPECT_EQ(KovStandin_LiveConvertedShapes(), 1);
    BezierShape bezier;
    static_cast<ShapeObject*>(converted)->MakeBezier(5, bezier);
    ASSERT_EQ(bezier.SplineCount(), 1);
    EXPECT_EQ(bezier.GetSpline(0)->GetKnotPoint(0), Point3(1, 0, 0));
    EXPECT_EQ(bezier.GetSpline(1), nullptr);
    converted->DeleteMe();
    EXPECT_EQ(KovStandin_LiveConvertedShapes(), 0);

    Object* spline = KovStandin_AddShape(splineShapeClassID);
    EXPECT_EQ(spline->ConvertToType(0, splineShapeClassID), spline);
    spline->DeleteMe();
    EXPECT_EQ(spline->SuperClassID(), ULONG(SHAPE_CLASS_ID));
    EXPECT_FALSE(spline->CanConvertToType(Class_ID(9, 0)));
}

// Attributes in the order added; a parameter reads only as the type it was
// set with; an attribute may have no block; an object without attributes
// has no container.
TEST(Shapes, CustomAttributes)
{
    Object* shape = KovStandin_AddShape(splineShapeClassID);
    EXPECT_EQ(shape->GetCustAttribContainer(), nullptr);
    CustAttrib* first = KovStandin_AddCustAttrib(shape, L"first", true);
    KovStandin_AddCustAttrib(shape, L"second", false);
    KovStandin_SetCustAttribFloat(first, 0, 2.5f);
    KovStandin_SetCustAttribPoint3(first, 3, Point3(1, 2, 3));

    ICustAttribContainer* container = shape->GetCustAttribContainer();
    ASSERT_NE(container, nullptr);
    ASSERT_EQ(container->GetNumCustAttribs(), 2);
#if MAX_RELEASE >= 24000
    EXPECT_STREQ(container->GetCustAttrib(0)->GetName(false), L"first");
#else
    EXPECT_STREQ(container->GetCustAttrib(0)->GetName(), L"first");
#endif
    EXPECT_EQ(container->GetCustAttrib(1)->GetParamBlock(0), nullptr);
    EXPECT_EQ(container->GetCustAttrib(2), nullptr);

    IParamBlock2* block = container->GetCustAttrib(0)->GetParamBlock(0);
    ASSERT_NE(block, nullptr);
    Interval valid = FOREVER;
    float f = -1.0f;
    Point3 p;
    EXPECT_TRUE(block->GetValue(0, 0, f, valid));
    EXPECT_EQ(f, 2.5f);
    EXPECT_TRUE(block->GetValue(3, 0, p, valid));
    EXPECT_EQ(p, Point3(1, 2, 3));
    f = -1.0f;
    EXPECT_FALSE(block->GetValue(3, 0, f, valid));
    EXPECT_FALSE(block->GetValue(1, 0, f, valid));
    EXPECT_EQ(f, -1.0f);
}

// The camera state of the key in force, the interval between the keys, and
// nothing filled for a record whose size field is wrong.
TEST(Cameras, StatePerTime)
{
    KovStandin_Reset();
    Object* obj = KovStandin_AddCamera();
    ASSERT_EQ(obj->SuperClassID(), ULONG(CAMERA_CLASS_ID));
    KovStandin_SetCameraState(obj, 0, 0.5f, 1, 2.0f, 20.0f);
    KovStandin_SetCameraState(obj, 100, 1.0f, 0, 3.0f, 30.0f);
    CameraObject* camera = static_cast<CameraObject*>(obj);

    CameraState state = {};
    state.cbStruct = sizeof(CameraState);
    Interval valid = FOREVER;
    EXPECT_EQ(camera->EvalCameraState(50, valid, &state), RefResult(REF_SUCCEED));
    EXPECT_EQ(state.fov, 0.5f);
    EXPECT_EQ(state.manualClip, 1);
    EXPECT_EQ(state.hither, 2.0f);
    EXPECT_EQ(state.yon, 20.0f);
    EXPECT_EQ(valid, Interval(TIME_NegInfinity, 99));

    CameraState wrong = {};
    wrong.cbStruct = sizeof(CameraState) - 4;
    EXPECT_EQ(camera->EvalCameraState(150, valid, &wrong), RefResult(REF_FAIL));
    EXPECT_EQ(wrong.fov, 0.0f);
    EXPECT_EQ(KovStandin_Calls(L"EvalCameraState"),
              (std::vector<std::wstring>{L"EvalCameraState(50, 1, 1)", L"EvalCameraState(150, 0, 1)"}));
}

}  // namespace
