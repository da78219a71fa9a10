// Curves from shapes and hair: control points of open and closed splines,
// the hair attribute's radii, colours and material, the filters of general
// shapes, the temporary spline shape, and the base radius.
#include <windows.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "CapturedExportTest.h"
#include "Material.h"
#include "SceneText.h"
#include "kov_standin_shape.h"

namespace kovtest {
namespace {

const wchar_t kHair[] = L"tessaro_hair_and_fur_data";

class ShapeExportTest : public CapturedExportTest {
protected:
    void SetUp() override
    {
        CapturedExportTest::SetUp();
        options->generalCurves = true;
    }

    // A node showing a shape of the class; the world box (-1,-2,-3)-(4,5,6).
    Object* AddShapeNode(const wchar_t* name, Class_ID classId = Class_ID(SPLINESHAPE_CLASS_ID, 0))
    {
        Object* shape = KovStandin_AddShape(classId);
        KovStandin_SetShapeBoxes(shape, Box3(Point3(0, 0, 0), Point3(1, 1, 1)),
                                 Box3(Point3(-1, -2, -3), Point3(4, 5, 6)));
        node = KovStandin_AddNode(name);
        KovStandin_SetNodeObject(node, shape);
        return shape;
    }

    // An open spline of two knots: knot 0 at the origin with its out handle
    // at (1, 1, 0), knot 1 at (3, 0, 0) with its in handle at (2, 1, 0); the
    // other two handles must not be used.
    static void AddOpenSpline(Object* shape)
    {
        const int s = KovStandin_AddSpline(shape, false);
        KovStandin_AddKnot(shape, s, Point3(-9, -9, -9), Point3(0, 0, 0), Point3(1, 1, 0));
        KovStandin_AddKnot(shape, s, Point3(2, 1, 0), Point3(3, 0, 0), Point3(9, 9, 9));
    }

    INode* node = nullptr;
};

// The material of curves of one colour: a diffuse "curve" of that colour.
std::string DiffuseCurve(float r, float g, float b)
{
    kov::Diffuse material("curve");
    material.setColor(r, g, b);
    return WrittenText(material);
}

// The material of curves whose colour runs from root to tip: the vertex
// colours, randomised by hue and value.
std::string VertexColorCurve(float hue, float value)
{
    kov::CurveMaterial material("curve");
    material.setUseVertexColor(true);
    material.setHue(hue);
    material.setValue(value);
    return WrittenText(material);
}

const std::string kGreyCurve = DiffuseCurve(0.8f, 0.8f, 0.8f);

// A general spline: knot, out handle, in handle, knot; the default radii and
// grey; the thickness times the multiplier as the base radius; the grey
// diffuse "curve". The spline shape is its own conversion and is not deleted.
TEST_F(ShapeExportTest, GeneralOpenSplineOfTwoKnots)
{
    Object* shape = AddShapeNode(L"Line01");
    AddOpenSpline(shape);
    KovStandin_SetShapeThickness(shape, 1.0f);
    options->curveRadiusMultiplier = 2.0f;
    KovStandin_SetTime(160);
    NewExporter();
    KovStandin_ClearCalls();

    EXPECT_TRUE(exporter->ExportShape(node));
    EXPECT_BYTES(std::string("object \"Line01\" {\n"
                             "geometry \"kov_curves\" {\n"
                             "\"radius\" 2,\n"
                             "\"order\" 4,\n"
                             "\"fitToCubic\" off,\n"
                             "\"p\" [ 0 0 0,1 1 0,2 1 0,3 0 0 ] ,\n"
                             "\"nvertices\" [ 4 ] ,\n"
                             "\"pr\" [ 1,1,1,1 ] ,\n"
                             "\"pcol\" [ 0.8 0.8 0.8,0.8 0.8 0.8,0.8 0.8 0.8,0.8 0.8 0.8 ] ,\n"
                             "}\n") +
                     kGreyCurve + "}\n",
                 Written());
    EXPECT_EQ(
        KovStandin_Calls(L""),
        (std::vector<std::wstring>{L"EvalWorldState(\"Line01\", 160, 1)", L"GetWorldBoundBox(160, viewport)",
                                   L"ConvertToType(160, 10, 0) = self", L"MakeBezier(160)",
                                   L"GetThickness(160, -2147483648, 2147483647)"}));
    EXPECT_EQ(exporter->sceneBounds.pmin, Point3(-1, -2, -3));
    EXPECT_EQ(exporter->sceneBounds.pmax, Point3(4, 5, 6));
}

// Hair: a closed spline of three knots (ten points, the last segment over
// knot 0's in handle back to knot 0), radii falling from 2 to 0.5 and
// colours from red to blue along the curve, the curve material with the
// default hue and value (their parameters cannot be read), and the local
// box's diagonal (200) times the multiplier x 0.0001 as the base radius. It
// is written with general curves off, not renderable and, in update mode,
// not changed; the shape of another class converts to a new spline shape,
// which is deleted.
TEST_F(ShapeExportTest, HairClosedSplineOfThreeKnots)
{
    Object* shape = AddShapeNode(L"Fur01", Class_ID(0x1234, 0x5678));
    KovStandin_SetShapeBoxes(shape, Box3(Point3(0, 0, 0), Point3(120, 160, 0)), Box3());
    const int s = KovStandin_AddSpline(shape, true);
    KovStandin_AddKnot(shape, s, Point3(-1, 1, 0), Point3(0, 0, 0), Point3(1, -1, 0));
    KovStandin_AddKnot(shape, s, Point3(3, -1, 0), Point3(4, 0, 0), Point3(5, 1, 0));
    KovStandin_AddKnot(shape, s, Point3(5, 3, 0), Point3(4, 4, 0), Point3(3, 5, 0));
    KovStandin_SetShapeRenderable(shape, false);
    CustAttrib* attrib = KovStandin_AddCustAttrib(shape, kHair, true);
    KovStandin_SetCustAttribFloat(attrib, 0, 2.0f);
    KovStandin_SetCustAttribFloat(attrib, 1, 0.5f);
    KovStandin_SetCustAttribPoint3(attrib, 3, Point3(1, 0, 0));
    KovStandin_SetCustAttribPoint3(attrib, 4, Point3(0, 0, 1));
    options->generalCurves = false;
    exporter->updateMode = true;

    EXPECT_TRUE(exporter->ExportShape(node));
    EXPECT_BYTES(
        "object \"Fur01\" {\n"
        "geometry \"kov_curves\" {\n"
        "\"radius\" 0.02,\n"
        "\"order\" 4,\n"
        "\"fitToCubic\" off,\n"
        "\"p\" [ 0 0 0,1 -1 0,3 -1 0,4 0 0,5 1 0,5 3 0,4 4 0,3 5 0,-1 1 0,\n"
        "0 0 0 ] ,\n"
        "\"nvertices\" [ 10 ] ,\n"
        "\"pr\" [ 2,1.83333,1.66667,1.5,1.33333,1.16667,1,0.833333,0.666667,\n"
        "0.5 ] ,\n"
        "\"pcol\" [ 1 0 0,0.888889 0 0.111111,0.777778 0 0.222222,0.666667 0 0.333333,"
        "0.555556 0 0.444444,0.444444 0 0.555556,0.333333 0 0.666667,0.222222 0 0.777778,"
        "0.111111 0 0.888889,\n"
        "0 0 1 ] ,\n"
        "}\n" +
            VertexColorCurve(0.01f, 0.5f) + "}\n",
        Written());
    const std::vector<std::wstring> conversions = KovStandin_Calls(L"ConvertToType");
    ASSERT_EQ(conversions.size(), 1u);
    const std::wstring handle = conversions[0].substr(conversions[0].find(L"new ") + 4);
    EXPECT_EQ(KovStandin_Calls(L"DeleteMe"), std::vector<std::wstring>{L"DeleteMe(" + handle + L")"});
    EXPECT_EQ(KovStandin_LiveConvertedShapes(), 0);
    EXPECT_TRUE(KovStandin_Calls(L"GetThickness").empty());
}

// General shapes left out: nothing written, false, the world box still in
// the scene bounds, and a temporary spline shape deleted on that path too.
TEST_F(ShapeExportTest, GeneralShapesLeftOut)
{
    struct Case {
        const char* what;
        std::function<void(Object*)> arrange;
    };
    const Case cases[] = {
        {"general curves off", [this](Object*) { options->generalCurves = false; }},
        {"update mode, not changed", [this](Object*) { exporter->updateMode = true; }},
        {"not renderable", [](Object* s) { KovStandin_SetShapeRenderable(s, false); }},
        {"no conversion", [](Object* s) { KovStandin_SetShapeConversion(s, 0); }},
        {"conversion gives null", [](Object* s) { KovStandin_SetShapeConversion(s, 3); }},
        {"not renderable after a new conversion",
         [](Object* s) {
             KovStandin_SetShapeConversion(s, 2);
             KovStandin_SetShapeRenderable(s, false);
         }},
        {"another attribute name",
         [this](Object* s) {
             options->generalCurves = false;
             KovStandin_AddCustAttrib(s, L"tessaro_hair_and_fur_data2", true);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        Object* shape = AddShapeNode(L"Line01");
        AddOpenSpline(shape);
        c.arrange(shape);
        EXPECT_FALSE(exporter->ExportShape(node));
        EXPECT_EQ(Written(), "");
        EXPECT_EQ(exporter->sceneBounds.pmax, Point3(4, 5, 6));
        EXPECT_EQ(KovStandin_LiveConvertedShapes(), 0);
        size_t made = 0;
        for (const std::wstring& call : KovStandin_Calls(L"ConvertToType"))
            if (call.find(L"= new ") != std::wstring::npos) ++made;
        EXPECT_EQ(KovStandin_Calls(L"DeleteMe").size(), made);
    }
}

// In update mode a changed general shape is written.
TEST_F(ShapeExportTest, ChangedGeneralShapeInUpdateMode)
{
    AddOpenSpline(AddShapeNode(L"Line01"));
    exporter->updateMode = true;
    exporter->changedNodes.insert(node);
    EXPECT_TRUE(exporter->ExportShape(node));
    EXPECT_NE(Written().find("object \"Line01\" {\n"), std::string::npos);
}

// A shape without a Bezier form still writes its curve set (no curves, the
// base radius and order 4). A spline without segments has no control points
// and is left out, so the declared counts match the points.
TEST_F(ShapeExportTest, NoBezierFormAndSplinesWithoutSegments)
{
    Object* shape = AddShapeNode(L"Empty01");
    AddOpenSpline(shape);
    KovStandin_SetShapeCanMakeBezier(shape, false);
    KovStandin_SetShapeThickness(shape, 0.5f);
    EXPECT_TRUE(exporter->ExportShape(node));
    EXPECT_BYTES(std::string("object \"Empty01\" {\n"
                             "geometry \"kov_curves\" {\n"
                             "\"radius\" 0.5,\n"
                             "\"order\" 4,\n"
                             "\"fitToCubic\" off,\n"
                             "\"p\" [ ] ,\n"
                             "\"nvertices\" [ ] ,\n"
                             "}\n") +
                     kGreyCurve + "}\n",
                 Written());

    SetUp();
    shape = AddShapeNode(L"Dots01");
    const int single = KovStandin_AddSpline(shape, false);
    KovStandin_AddKnot(shape, single, Point3(5, 5, 5), Point3(6, 6, 6), Point3(7, 7, 7));
    KovStandin_AddSpline(shape, true);
    AddOpenSpline(shape);
    EXPECT_TRUE(exporter->ExportShape(node));
    EXPECT_NE(Written().find("\"p\" [ 0 0 0,1 1 0,2 1 0,3 0 0 ] ,\n"
                             "\"nvertices\" [ 4 ] ,\n"
                             "\"pr\" [ 1,1,1,1 ] ,\n"),
              std::string::npos)
        << Written();
}

// The attribute's values: equal root and tip colours give a diffuse
// "curve" of that colour with the per-point colours still added; with
// several hair attributes the last one's values stand, a parameter it
// cannot read at its default; all read at the current time.
TEST_F(ShapeExportTest, HairAttributeValues)
{
    Object* shape = AddShapeNode(L"Fur01");
    AddOpenSpline(shape);
    CustAttrib* first = KovStandin_AddCustAttrib(shape, kHair, true);
    KovStandin_SetCustAttribFloat(first, 0, 5.0f);
    KovStandin_SetCustAttribFloat(first, 1, 5.0f);
    KovStandin_AddCustAttrib(shape, L"other", true);
    CustAttrib* last = KovStandin_AddCustAttrib(shape, kHair, true);
    KovStandin_SetCustAttribFloat(last, 0, 3.0f);
    KovStandin_SetCustAttribPoint3(last, 3, Point3(0.25f, 0.5f, 1.5f));
    KovStandin_SetCustAttribPoint3(last, 4, Point3(0.25f, 0.5f, 1.5f));
    KovStandin_SetTime(320);
    NewExporter();

    EXPECT_TRUE(exporter->ExportShape(node));
    const std::string text = Written();
    EXPECT_NE(text.find("\"pr\" [ 3,2.33333,1.66667,1 ] ,\n"
                        "\"pcol\" [ 0.25 0.5 1.5,0.25 0.5 1.5,0.25 0.5 1.5,0.25 0.5 1.5 ] ,\n"
                        "}\n" +
                        DiffuseCurve(0.25f, 0.5f, 1.5f)),
              std::string::npos)
        << text;
    const std::vector<std::wstring> reads = KovStandin_Calls(L"GetValue");
    ASSERT_EQ(reads.size(), 12u);
    for (const std::wstring& read : reads) EXPECT_NE(read.find(L", 320) = "), std::wstring::npos) << read;

    // An attribute without a parameter block marks hair with every default.
    SetUp();
    shape = AddShapeNode(L"Fur02");
    AddOpenSpline(shape);
    KovStandin_AddCustAttrib(shape, kHair, false);
    options->generalCurves = false;
    EXPECT_TRUE(exporter->ExportShape(node));
    EXPECT_NE(Written().find("\"pr\" [ 1,1,1,1 ] ,\n"), std::string::npos) << Written();
    EXPECT_NE(Written().find(kGreyCurve), std::string::npos) << Written();

    // Hue and value from their own parameters, scaled by 0.001 and 0.01; the
    // hair's base radius scales with the multiplier too.
    SetUp();
    shape = AddShapeNode(L"Fur03");
    KovStandin_SetShapeBoxes(shape, Box3(Point3(0, 0, 0), Point3(120, 160, 0)), Box3());
    AddOpenSpline(shape);
    CustAttrib* tinted = KovStandin_AddCustAttrib(shape, kHair, true);
    KovStandin_SetCustAttribPoint3(tinted, 3, Point3(1, 1, 1));
    KovStandin_SetCustAttribFloat(tinted, 5, 20.0f);
    KovStandin_SetCustAttribFloat(tinted, 6, 30.0f);
    options->curveRadiusMultiplier = 2.0f;
    EXPECT_TRUE(exporter->ExportShape(node));
    EXPECT_NE(Written().find("\"radius\" 0.04,\n"), std::string::npos) << Written();
    EXPECT_NE(Written().find("\"hue\" 0.02,\n"
                             "\"value\" 0.3,\n"),
              std::string::npos)
        << Written();
}

}  // namespace
}  // namespace kovtest
