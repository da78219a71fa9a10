// Node export: the object dispatch by super class and the transform
// animation with its key rules.
#include <windows.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "ExportTest.h"
#include "NodeTransforms.h"
#include "Utilities.h"
#include "SceneText.h"

namespace kovtest {
namespace {

using kovtest::readFile;
using namespace std::string_literals;

// Each kind of object reaches its conversion; target, camera and helper
// objects and nodes without an object reach none. Deforming geometry goes
// to the deformable export only while its validity does not span the range
// and the switch is on; the kind is always decided at time 0.
TEST_F(ExportTest, ObjectDispatchBySuperClass)
{
    auto add = [&](const wchar_t* name, SClass_ID superClass, Class_ID classId) {
        Object* obj = KovStandin_AddObject(superClass, classId);
        KovStandin_SetNodeObject(KovStandin_AddNode(name), obj);
        return obj;
    };
    add(L"Shape01", SHAPE_CLASS_ID, Class_ID(0xa, 0));
    add(L"Light01", LIGHT_CLASS_ID, Class_ID(0x1011, 0));
    add(L"Box01", GEOMOBJECT_CLASS_ID, Class_ID(9, 0));
    add(L"Target01", GEOMOBJECT_CLASS_ID, Class_ID(TARGET_CLASS_ID, 0));
    add(L"Camera01", CAMERA_CLASS_ID, Class_ID(0x1001, 0));
    add(L"Helper01", HELPER_CLASS_ID, Class_ID(0x876234, 0));
    KovStandin_AddNode(L"Empty01");
    Object* deforming = add(L"Deform01", GEOMOBJECT_CLASS_ID, Class_ID(9, 0));
    KovStandin_SetDeformable(deforming, true);
    KovStandin_SetObjectValidity(deforming, Interval(0, 159));
    Object* stillDeformable = add(L"Still01", GEOMOBJECT_CLASS_ID, Class_ID(9, 0));
    KovStandin_SetDeformable(stillDeformable, true);
    Object* changing = add(L"Changing01", GEOMOBJECT_CLASS_ID, Class_ID(9, 0));
    KovStandin_SetObjectValidity(changing, Interval(0, 0));

    KovStandin_SetTime(160);
    auto exporter = MakeExporter();
    exporter->Export(Scratch("dispatch.zev"), false, true, false);
    EXPECT_EQ(exporter->conversions,
              (std::vector<std::string>{"shape Shape01", "light Light01", "mesh Box01", "deformable Deform01",
                                        "mesh Still01", "mesh Changing01"}));
    for (const std::wstring& call : KovStandin_Calls(L"EvalWorldState"))
        EXPECT_NE(call.find(L"\", 0, 1)"), std::wstring::npos) << call;

    options->deformable = false;
    exporter = MakeExporter();
    exporter->Export(Scratch("dispatch.zev"), false, true, false);
    EXPECT_EQ(exporter->conversions[3], "mesh Deform01");
}

// During a per-frame export the hierarchy pass sends deforming geometry to
// the mesh export; the layer pass still to the deformable export.
TEST_F(ExportTest, PerFrameExportBarsTheDeformableWayInTheHierarchyOnly)
{
    Object* deforming = KovStandin_AddObject(GEOMOBJECT_CLASS_ID, Class_ID(9, 0));
    KovStandin_SetDeformable(deforming, true);
    KovStandin_SetObjectValidity(deforming, Interval(0, 0));
    KovStandin_SetAnimRange(0, 160);
    KovStandin_SetNodeObject(KovStandin_AddNode(L"Deform01"), deforming);

    auto exporter = MakeExporter();
    exporter->Export(Scratch("frames.zev"), false, true, true);
    EXPECT_EQ(exporter->conversions, (std::vector<std::string>{"mesh Deform01", "mesh Deform01"}));

    options->layers = true;
    exporter = MakeExporter();
    exporter->Export(Scratch("frames.zev"), false, true, true);
    EXPECT_EQ(exporter->conversions,
              (std::vector<std::string>{"deformable Deform01", "deformable Deform01"}));
}

// Over the range 0 to 480 (four frames): a static node writes no animation;
// a node that moves from the second frame on gets the identity at 0 and a key
// where its transform changes (frame 2, 66 ms), written after its transform;
// a child that follows its parent has no motion of its own; a node that
// exports nothing writes no animation.
TEST_F(ExportTest, TransformAnimationKeys)
{
    INode* still = AddGeometry(L"Static01");
    KovStandin_SetNodeTM(still, 0, Translation(4, 0, 0));
    INode* mover = AddGeometry(L"Mover01");
    KovStandin_SetNodeTM(mover, 0, Translation(0, 0, 0));
    KovStandin_SetNodeTM(mover, 320, Translation(0, 0, 5));
    INode* child = AddGeometry(L"Child01", mover);
    KovStandin_SetNodeTM(child, 0, Translation(1, 0, 0));
    KovStandin_SetNodeTM(child, 320, Translation(1, 0, 5));
    INode* silent = AddGeometry(L"Silent01");
    KovStandin_SetNodeTM(silent, 0, Translation(0, 0, 0));
    KovStandin_SetNodeTM(silent, 160, Translation(0, 1, 0));

    const std::string path = Scratch("animation.zev");
    auto exporter = MakeExporter();
    exporter->exportsNothing.insert(L"Silent01");
    exporter->Export(path, false, true, false);
    EXPECT_BYTES(
        FileStart() +
            "\n"
            "group \"object\" {\n"
            "flags 0\n"
            "\n"
            "group \"Static01\" {\n"
            "#print \"mesh Static01\"\n"
            "transform 1 0 0 0 0 1 0 0 0 0 1 0 4 0 0 1\n"
            "}\n"
            "\n"
            "group \"Mover01\" {\n"
            "\n"
            "group \"Child01\" {\n"
            "#print \"mesh Child01\"\n"
            "transform 1 0 0 0 0 1 0 0 0 0 1 0 1 0 0 1\n"
            "}\n"
            "#print \"mesh Mover01\"\n"
            "transform 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1\n" +
            AnimationText("Mover013ds_animation", 0.0f, 0.132f, {{0, Moved(0, 0, 0)}, {66, Moved(0, 0, 5)}}) +
            "}\n"
            "\n"
            "group \"Silent01\" {\n"
            "#print \"mesh Silent01\"\n"
            "transform 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1\n"
            "}\n"
            "}\n",
        readFile(path));

    // The switch off: no animation at all.
    options->transformAnimations = false;
    MakeExporter()->Export(path, false, true, false);
    EXPECT_EQ(readFile(path).find("fbx_animation"), std::string::npos);
}

// With the current time inside the range the transform written is the one
// at that time, and the key of that frame is the identity; the first key
// differs from the identity. In the layer pass the keys are world keys.
TEST_F(ExportTest, CurrentTimeInsideTheRange)
{
    KovStandin_SetAnimRange(0, 320);
    INode* parent = KovStandin_AddNode(L"Parent01");
    KovStandin_SetNodeTM(parent, 0, Translation(0, 0, 7));
    INode* mover = AddGeometry(L"Mover02", parent);
    KovStandin_SetNodeTM(mover, 0, Translation(0, 0, 7));
    KovStandin_SetNodeTM(mover, 160, Translation(1, 0, 7));
    KovStandin_SetNodeTM(mover, 320, Translation(2, 0, 7));
    KovStandin_SetTime(160);

    const std::string animation =
        AnimationText("Mover023ds_animation", 0.0f, 0.099f,
                      {{0, Moved(-1, 0, 0)}, {33, Moved(0, 0, 0)}, {66, Moved(1, 0, 0)}});
    const std::string path = Scratch("inside.zev");
    MakeExporter()->Export(path, false, true, false);
    EXPECT_BYTES(FileStart() +
                     "\n"
                     "group \"object\" {\n"
                     "flags 0\n"
                     "\n"
                     "group \"Parent01\" {\n"
                     "\n"
                     "group \"Mover02\" {\n"
                     "#print \"mesh Mover02\"\n"
                     "transform 1 0 0 0 0 1 0 0 0 0 1 0 1 0 0 1\n" +
                     animation +
                     "}\n"
                     "}\n"
                     "}\n",
                 readFile(path));

    options->layers = true;
    MakeExporter()->Export(path, false, true, false);
    EXPECT_BYTES(FileStart() +
                     "\n"
                     "group \"object\" {\n"
                     "flags 1\n"
                     "\n"
                     "group \"0\" {\n"
                     "flags 1\n"
                     "\n"
                     "group \"Parent01\" {\n"
                     "flags 1\n"
                     "}\n"
                     "\n"
                     "group \"Mover02\" {\n"
                     "flags 1\n"
                     "#print \"mesh Mover02\"\n"
                     "transform 1 0 0 0 0 1 0 0 0 0 1 0 1 0 7 1\n" +
                     animation +
                     "}\n"
                     "}\n"
                     "}\n",
                 readFile(path));
}

// The first key is marked only by a difference from the identity strictly
// greater than 1e-5 (in either direction); later keys by any difference from
// the key before. A key that is not finite is the identity, so a NaN in
// between marks nothing (and no animation is written, none replaced in the
// file). With the current time
// after the range, every key of a node that does not move inside the range
// equals the first, so the first key alone decides.
TEST_F(ExportTest, KeyRulesAtTheThresholdAndForNaN)
{
    KovStandin_SetAnimRange(0, 320);
    const float threshold = 1e-5f;
    const float above = std::nextafter(threshold, 1.0f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    auto add = [&](const wchar_t* name, float x) {
        INode* node = AddGeometry(name);
        KovStandin_SetNodeTM(node, 0, Translation(x, 0, 0));
        KovStandin_SetNodeTM(node, 480, Translation(0, 0, 0));
        return node;
    };
    add(L"AtThreshold", threshold);
    add(L"Above", above);
    add(L"BelowMinus", -above);
    INode* nanNode = add(L"NaNLater", 0);
    KovStandin_SetNodeTM(nanNode, 160, Translation(nan, 0, 0));
    KovStandin_SetTime(480);

    const std::string path = Scratch("threshold.zev");
    MakeExporter()->Export(path, false, true, false);
    const std::string text = readFile(path);
    struct Case {
        const char* animation;
        std::string timestamps;  // empty: not written
    };
    const Case cases[] = {
        {"AtThreshold3ds_animation", ""},
        {"Above3ds_animation", "\"timestamps\" [ \x01\x02\x03i\x01\0\0\0\0\0\0\0] ,\n"s},
        {"BelowMinus3ds_animation", "\"timestamps\" [ \x01\x02\x03i\x01\0\0\0\0\0\0\0] ,\n"s},
        {"NaNLater3ds_animation", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.animation);
        const size_t at = text.find(std::string("\"") + c.animation + "\"");
        if (c.timestamps.empty()) {
            EXPECT_EQ(at, std::string::npos);
            continue;
        }
        ASSERT_NE(at, std::string::npos) << kovtest::Escaped(text);
        EXPECT_EQ(text.find(c.timestamps, at), text.find("\"timestamps\"", at)) << kovtest::Escaped(text);
    }
}

// The nearest transform with an inverse: a matrix that has one stays as it
// is; an axis that is gone, or whose part outside the others is, comes back
// 2^-20 of the longest axis (or of 1) long, in its own direction where it
// has one, and else at a right angle to the others, turning as x, y and z
// do; the translation stays.
TEST(NearestInvertible, RestoresTheLostAxesOnly)
{
    const float e = 9.5367431640625e-07f;  // 2^-20
    const Point3 o(0.0f, 0.0f, 0.0f), x(1.0f, 0.0f, 0.0f), y(0.0f, 1.0f, 0.0f), z(0.0f, 0.0f, 1.0f);
    const Point3 t(1.0f, 2.0f, 3.0f);
    const struct {
        const char* what;
        Matrix3 m, nearest;
    } cases[] = {
        {"invertible", Matrix3(x * 2.0f, y * 2.0f, z * 0.5f, t), Matrix3(x * 2.0f, y * 2.0f, z * 0.5f, t)},
        {"scaled to 0", Matrix3(o, o, o, t), Matrix3(x * e, y * e, z * e, t)},
        {"flattened along z", Matrix3(x, y, o, t), Matrix3(x, y, z * e, t)},
        {"turned and flattened", Matrix3(y, -x, o, t), Matrix3(y, -x, z * e, t)},
        {"flattened onto a line 3 long", Matrix3(x * 3.0f, o, o, t),
         Matrix3(x * 3.0f, y * (3 * e), z * (3 * e), t)},
        {"mirrored, nearly flat", Matrix3(x, y, z * -1e-39f, t), Matrix3(x, y, z * -e, t)},
        {"two axes alike", Matrix3(x, x, z, t), Matrix3(x, x + y * e, z, t)},
        {"the third axis along the first", Matrix3(x, y, x, t), Matrix3(x, y, x + z * e, t)},
    };
    for (const auto& c : cases) {
        const Matrix3 nearest = NearestInvertible(c.m);
        EXPECT_TRUE(IsInvertible(nearest)) << c.what;
        for (int i = 0; i < 4; ++i) {
            const Point3 actual = MatrixRow(nearest, i), expected = MatrixRow(c.nearest, i);
            EXPECT_TRUE(actual == expected)
                << c.what << ", row " << i << ": " << actual.x << " " << actual.y << " " << actual.z
                << " instead of " << expected.x << " " << expected.y << " " << expected.z;
        }
    }
}

}  // namespace
}  // namespace kovtest
