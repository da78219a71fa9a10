// Camera export: the search for cameras, field of view and clipping, the
// fixed transform or the per-frame animation, the sky image as a viewset,
// and the cameras' place in a scene file.
#include <windows.h>

#include <array>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "CapturedExportTest.h"
#include "SceneText.h"
#include "LightConverter.h"
#include "kov_standin_camera.h"
#include "kov_standin_lights.h"
#include "kov_standin_mesh.h"

namespace kovtest {
namespace {

using kovtest::readFile;

const char kEnvironment[] =
    "reflection map \"kov_envmap\" {\n"
    "\"texture\" \"startup.hdr\",\n"
    "\"format\" 3,\n"
    "\"radius\" 25,\n"
    "}\n"
    "position 0 0 0\n"
    "direction 0 0 -1\n"
    "up 0 1 0\n";

class CameraExportTest : public CapturedExportTest {
protected:
    void SetUp() override
    {
        CapturedExportTest::SetUp();
        KovStandin_SetAnimRange(0, 1600);  // frames 0 to 10
        NewExporter();
    }

    static INode* AddCamera(const wchar_t* name, INode* parent = nullptr)
    {
        INode* node = KovStandin_AddNode(name, parent);
        KovStandin_SetNodeObject(node, KovStandin_AddCamera());
        return node;
    }

    static Object* CameraOf(INode* node) { return node->EvalWorldState(0, TRUE).obj; }
};

// Depth first, a node before its children, hidden cameras and cameras under
// other objects included; nodes without a camera write nothing. The changed
// nodes of update mode do not filter cameras.
TEST_F(CameraExportTest, SearchFindsEveryCameraInOrder)
{
    exporter->updateMode = true;
    INode* first = AddCamera(L"Cam01");
    INode* hidden = AddCamera(L"Cam02", first);
    KovStandin_SetHidden(hidden, true);
    INode* box = AddGeometry(L"Box01");
    AddCamera(L"Cam03", box);
    KovStandin_AddNode(L"Empty01", box);
    AddCamera(L"Cam04");

    exporter->ExportCameras(KovStandin_RootNode());
    const std::string text = Written();
    std::vector<size_t> at;
    for (const char* name : {"Cam01", "Cam02", "Cam03", "Cam04"}) {
        at.push_back(text.find(std::string("\ncamera \"") + name + "\" {\n"));
        EXPECT_NE(at.back(), std::string::npos) << name;
    }
    EXPECT_LT(at[0], at[1]);
    EXPECT_LT(at[1], at[2]);
    EXPECT_LT(at[2], at[3]);
    EXPECT_EQ(text.find("Box01"), std::string::npos);
    EXPECT_EQ(text.find("Empty01"), std::string::npos);

    // A scene without cameras writes nothing.
    KovStandin_ClearScene();
    AddGeometry(L"Box01");
    NewExporter();
    exporter->ExportCameras(KovStandin_RootNode());
    EXPECT_EQ(Written(), "");
}

// A static camera: the orthogonalised transform (the skewed Y axis made
// perpendicular, keeping its length), the field of view in degrees, the
// camera's own frame; the object is taken at the range start, the state and
// the transform at the current time, the state record sized and zeroed.
TEST_F(CameraExportTest, StaticCamera)
{
    KovStandin_SetAnimRange(160, 1600);
    KovStandin_SetTime(320);
    INode* node = AddCamera(L"Cam01");
    KovStandin_SetNodeTM(node, 0,
                         Matrix3(Point3(1, 0, 0), Point3(1, 1, 0), Point3(0, 0, 1), Point3(5, 6, 7)));
    KovStandin_SetCameraState(CameraOf(node), 0, 1.0471976f, 0, 0.0f, 0.0f);
    NewExporter();
    KovStandin_ClearCalls();

    exporter->ExportCamera(node);
    EXPECT_BYTES(std::string("\ncamera \"Cam01\" {\n"
                             "projection \"perspective\"\n"
                             "fov 60\n") +
                     kEnvironment +
                     "transform 1 0 0 0 0 1.41421 0 0 0 0 1 0 5 6 7 1\n"
                     "}\n",
                 Written());
    EXPECT_EQ(KovStandin_Calls(L""), (std::vector<std::wstring>{L"EvalWorldState(\"Cam01\", 160, 1)",
                                                                L"EvalCameraState(320, 1, 1)"}));
}

// Clipping is written only for manual clipping with a near distance above 1.
TEST_F(CameraExportTest, ManualClipping)
{
    struct Case {
        int manualClip;
        float nearClip, farClip;
        const char* line;  // nullptr: no clipping
    };
    const Case cases[] = {
        {1, 10.0f, 1000.0f, "clipping 10 1000\n"},
        {1, 0.5f, 1000.0f, nullptr},
        {1, 1.0f, 1000.0f, nullptr},
        {0, 10.0f, 1000.0f, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nearClip);
        SetUp();
        INode* node = AddCamera(L"Cam01");
        KovStandin_SetCameraState(CameraOf(node), 0, 0.78539819f, c.manualClip, c.nearClip, c.farClip);
        exporter->ExportCamera(node);
        EXPECT_BYTES(std::string("\ncamera \"Cam01\" {\n"
                                 "projection \"perspective\"\n"
                                 "fov 45\n") +
                         kEnvironment + (c.line ? c.line : "") +
                         "transform 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1\n"
                         "}\n",
                     Written());
    }
}

// A moving camera with camera animations on: a key at every frame of the
// range, whether or not the transform changed, and no transform. With the
// switch off, or a camera that does not move, only the transform.
TEST_F(CameraExportTest, AnimatedCamera)
{
    KovStandin_SetTime(480);
    INode* node = AddCamera(L"Cam01");
    KovStandin_SetNodeTM(node, 0, Translation(0, 0, 0));
    KovStandin_SetNodeTM(node, 800, Translation(0, 0, 5));
    NewExporter();

    exporter->ExportCamera(node);
    // A key every 33 ms from 0 to 330; the camera has moved from frame 5.
    std::vector<AnimationKey> keys;
    for (int frame = 0; frame <= 10; ++frame) keys.push_back({33 * frame, Moved(0, 0, frame < 5 ? 0 : 5)});
    EXPECT_BYTES(std::string("\ncamera \"Cam01\" {\n"
                             "projection \"perspective\"\n"
                             "fov 45\n") +
                     kEnvironment + AnimationText("3ds_animation", 0.0f, 0.363f, keys, false) + "}\n",
                 Written());

    const std::string fixed = std::string(
                                  "\ncamera \"Cam01\" {\n"
                                  "projection \"perspective\"\n"
                                  "fov 45\n") +
                              kEnvironment +
                              "transform 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1\n"
                              "}\n";
    options->cameraAnimations = false;
    NewExporter();
    exporter->ExportCamera(node);
    EXPECT_BYTES(fixed, Written());

    options->cameraAnimations = true;
    INode* still2 = AddCamera(L"Cam02");
    KovStandin_SetNodeTM(still2, 0, Translation(0, 0, 0));
    NewExporter();
    exporter->ExportCamera(still2);
    EXPECT_NE(Written().find("transform 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1\n}\n"), std::string::npos);
    EXPECT_EQ(Written().find("animation"), std::string::npos);
}

// Motion is judged against the animation range (frames 1 to 5 here): a
// camera that moves inside it is sampled from the range start, keys counted
// from there, each key as the host gives it; one that moves only after the
// range end, or exactly at its start, is not animated and takes its
// transform at the current time, orthogonalised (the skewed Y axis).
TEST_F(CameraExportTest, MotionWithinTheAnimationRange)
{
    const std::string head = std::string(
                                 "\ncamera \"Cam01\" {\n"
                                 "projection \"perspective\"\n"
                                 "fov 45\n") +
                             kEnvironment;
    const std::string still = "1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1";
    const std::string moved = "1 0 0 0 0 1.41421 0 0 0 0 1 0 0 0 5 1";
    const std::array<double, 16> movedKey = {1, 0, 0, 0, 1, 1, 0, 0, 0, 0, 1, 0, 0, 0, 5, 1};
    struct Case {
        const char* what;
        TimeValue moveAt;
        bool animations;
        std::string body;
    };
    const Case cases[] = {
        {"moves inside the range", 400, true,
         AnimationText(
             "3ds_animation", 0.0f, 0.165f,
             {{0, Moved(0, 0, 0)}, {33, Moved(0, 0, 0)}, {66, movedKey}, {99, movedKey}, {132, movedKey}},
             false)},
        {"moves after the range end", 1600, true, "transform " + still + "\n"},
        {"moves at the range start", 160, true, "transform " + moved + "\n"},
        {"camera animations off", 400, false, "transform " + moved + "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        KovStandin_SetAnimRange(160, 800);
        KovStandin_SetTime(480);
        INode* node = AddCamera(L"Cam01");
        KovStandin_SetNodeTM(node, 0, Translation(0, 0, 0));
        KovStandin_SetNodeTM(node, c.moveAt,
                             Matrix3(Point3(1, 0, 0), Point3(1, 1, 0), Point3(0, 0, 1), Point3(0, 0, 5)));
        options->cameraAnimations = c.animations;
        NewExporter();
        exporter->ExportCamera(node);
        EXPECT_BYTES(head + c.body + "}\n", Written());
    }
}

// A sky light reaches every camera of an exported scene: each camera is a
// viewset over the sky's image, its radius 4 times the diagonal of what the
// pass exports (cut to whole units before it is multiplied; 0 without
// bounds), although the cameras stand before the sky light's node and the
// meshes in the file.
TEST_F(CameraExportTest, SkyLightMakesEveryCameraAViewset)
{
    struct Case {
        const char* what;
        bool mesh;
        Point3 corner;  // the mesh's far corner, from the origin
        std::int32_t radius;
    };
    const Case cases[] = {
        {"diagonal 50", true, Point3(30.0f, 40.0f, 0.5f), 200},
        {"diagonal 1.41421", true, Point3(1.0f, 1.0f, 0.0f), 4},
        {"no bounds", false, Point3(0, 0, 0), 0},
    };
    options->cameras = true;
    options->skyLights = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KovStandin_ClearScene();
        AddCamera(L"Cam01");
        AddCamera(L"Cam02");
        if (c.mesh) {
            Mesh mesh;
            mesh.setNumVerts(3);
            mesh.setVert(0, Point3(0, 0, 0));
            mesh.setVert(1, c.corner);
            mesh.setVert(2, Point3(0.0f, c.corner.y, 0.0f));
            mesh.setNumFaces(1);
            mesh.faces[0].setVerts(0, 1, 2);
            Object* object = KovStandin_AddMeshObject(L"Ground");
            KovStandin_SetMesh(object, 0, mesh);
            KovStandin_SetNodeObject(KovStandin_AddNode(L"Ground"), object);
        }
        IParamBlock2* block = KovStandin_NewLightParamBlock(0);
        KovStandin_SetLightParamTexmap(
            block, 2, KovStandin_NewSkyMap(Class_ID(0x240, 0), L"C:\\maps\\sky.hdr", L"C:\\maps\\sky.hdr"));
        LightscapeLight* sky = KovStandin_AddLight(Class_ID(0x7BF61478, 0x522E4705), 0);
        KovStandin_AddLightReference(sky, KovStandin_ParamBlockTarget(block));
        KovStandin_SetNodeObject(KovStandin_AddNode(L"Sky"), sky);

        const std::string path = Scratch("sky.zev");
        SceneExporter(GetCOREInterface(), KovStandin_RootNode(), options, std::set<INode*>())
            .Export(path, false, true, false);
        const std::string text = readFile(path);
        const std::string skyGroup = "\ngroup \"Sky\" {\n";
        ASSERT_NE(text.find(skyGroup), std::string::npos);
        for (const char* camera : {"Cam01", "Cam02"}) {
            const std::string viewset = kovtest::ViewsetStart(camera, 45.0f, "C:\\maps\\sky.hdr", c.radius);
            const size_t at = text.find(viewset);
            EXPECT_NE(at, std::string::npos) << camera << "\n" << Escaped(text);
            EXPECT_LT(at, text.find(skyGroup)) << camera;
        }
        DeleteFileA(path.c_str());
    }
}

// In a scene file the cameras stand at the start of the root group, after
// its flags, before the node groups, which carry the camera nodes' own
// transforms; with the cameras switch off there are none.
TEST_F(CameraExportTest, CamerasOpenTheRootGroupOfAFile)
{
    INode* node = AddCamera(L"Cam01");
    KovStandin_SetNodeTM(node, 0, Translation(1, 2, 3));
    options->cameras = true;
    const std::string path = Scratch("cameras.zev");
    SceneExporter(GetCOREInterface(), KovStandin_RootNode(), options, std::set<INode*>())
        .Export(path, false, true, false);
    EXPECT_BYTES(FileStart() +
                     "\n"
                     "group \"object\" {\n"
                     "flags 0\n"
                     "\n"
                     "camera \"Cam01\" {\n"
                     "projection \"perspective\"\n"
                     "fov 45\n" +
                     kEnvironment +
                     "transform 1 0 0 0 0 1 0 0 0 0 1 0 1 2 3 1\n"
                     "}\n"
                     "\n"
                     "group \"Cam01\" {\n"
                     "transform 1 0 0 0 0 1 0 0 0 0 1 0 1 2 3 1\n"
                     "}\n"
                     "}\n",
                 readFile(path));

    options->cameras = false;
    SceneExporter(GetCOREInterface(), KovStandin_RootNode(), options, std::set<INode*>())
        .Export(path, false, true, false);
    EXPECT_EQ(readFile(path).find("camera \"Cam01\""), std::string::npos);
}

}  // namespace
}  // namespace kovtest
