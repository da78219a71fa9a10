// Hostile scenes exported through the driver into a Zev file: a hierarchy
// deeper than any call stack, a time range at the last tick, numbers that
// are not finite (in meshes, transforms, lights, cameras, curves and
// materials), temperatures without a colour, faces that point outside their
// mesh, Multi/Sub-Object materials wide, nested and looped, and nodes whose
// transform has no inverse. Each file must read back whole (CheckZev), and
// each scene shows what became of its hostile part.
#include <windows.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "ExportTest.h"
#include "ZevCheck.h"
#include "kov_standin_camera.h"
#include "kov_standin_lights.h"
#include "kov_standin_material.h"
#include "kov_standin_mesh.h"
#include "kov_standin_shape.h"

namespace kovtest {
namespace {

const float kNaN = std::nanf("");

struct Face3 {
    int a, b, c;
    MtlID material;
};

Mesh MakeMesh(const std::vector<Point3>& verts, const std::vector<Face3>& faces)
{
    Mesh mesh;
    mesh.setNumVerts(int(verts.size()));
    for (size_t i = 0; i < verts.size(); ++i) mesh.setVert(int(i), verts[i]);
    mesh.setNumFaces(int(faces.size()));
    for (size_t f = 0; f < faces.size(); ++f) {
        mesh.faces[f].setVerts(faces[f].a, faces[f].b, faces[f].c);
        mesh.faces[f].setSmGroup(1);
        mesh.faces[f].setMatID(faces[f].material);
    }
    return mesh;
}

INode* MeshNode(const wchar_t* name, const Mesh& mesh, INode* parent = nullptr)
{
    INode* node = KovStandin_AddNode(name, parent);
    Object* object = KovStandin_AddMeshObject(name);
    KovStandin_SetMesh(object, 0, mesh);
    KovStandin_SetNodeObject(node, object);
    return node;
}

// Two sub-materials, "Red" for material id 0 and "Blue" for id 1.
Mtl* RedAndBlue()
{
    Mtl* multi = KovStandin_AddMaterial(L"Multi", Class_ID(0x200, 0));
    KovStandin_SetSubMaterialCount(multi, 2);
    KovStandin_SetSubMaterial(multi, 0, KovStandin_AddMaterial(L"Red", Class_ID(2, 0)));
    KovStandin_SetSubMaterial(multi, 1, KovStandin_AddMaterial(L"Blue", Class_ID(2, 0)));
    return multi;
}

// A standard material whose diffuse colour is a bitmap on map channel 1.
Mtl* Textured()
{
    Mtl* mtl = KovStandin_AddMaterial(L"Wood", Class_ID(2, 0));
    KovStandin_SetSubTexmap(mtl, 0, L"Diffuse Color", KovStandin_AddBitmapTex(L"WoodMap", L"wood.png", 1),
                            true);
    return mtl;
}

Matrix3 Scale(float s)
{
    return Matrix3(Point3(s, 0.0f, 0.0f), Point3(0.0f, s, 0.0f), Point3(0.0f, 0.0f, s),
                   Point3(0.0f, 0.0f, 0.0f));
}

// A scale by s along x, y and z in turn, at (1, 2, 3).
Matrix3 ScaledAt123(float sx, float sy, float sz)
{
    return Matrix3(Point3(sx, 0.0f, 0.0f), Point3(0.0f, sy, 0.0f), Point3(0.0f, 0.0f, sz),
                   Point3(1.0f, 2.0f, 3.0f));
}

const Point3 kTriangle[3] = {Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 1, 0)};

// A node of one triangle per material id, each triangle with vertices of
// its own.
INode* TrianglesNode(const wchar_t* name, const std::vector<MtlID>& ids)
{
    std::vector<Point3> verts;
    std::vector<Face3> faces;
    for (MtlID id : ids) {
        const int v = int(verts.size());
        const float x = float(v);
        verts.insert(verts.end(),
                     {Point3(x, 0.0f, 0.0f), Point3(x + 1.0f, 0.0f, 0.0f), Point3(x, 1.0f, 0.0f)});
        faces.push_back({v, v + 1, v + 2, id});
    }
    return MeshNode(name, MakeMesh(verts, faces));
}

Mtl* Multi(const wchar_t* name, const std::vector<Mtl*>& subs)
{
    Mtl* multi = KovStandin_AddMaterial(name, Class_ID(0x200, 0));
    KovStandin_SetSubMaterialCount(multi, int(subs.size()));
    for (size_t i = 0; i < subs.size(); ++i) KovStandin_SetSubMaterial(multi, int(i), subs[i]);
    return multi;
}

Mtl* Standard(const wchar_t* name) { return KovStandin_AddMaterial(name, Class_ID(2, 0)); }

// A shape node of the spline-shape class with finite boxes.
Object* ShapeNode(const wchar_t* name)
{
    Object* shape = KovStandin_AddShape(Class_ID(SPLINESHAPE_CLASS_ID, 0));
    KovStandin_SetShapeBoxes(shape, Box3(Point3(0, 0, 0), Point3(1, 1, 1)),
                             Box3(Point3(0, 0, 0), Point3(1, 1, 1)));
    KovStandin_SetNodeObject(KovStandin_AddNode(name), shape);
    return shape;
}
// A node at (1, 2, 3) flattened along z, with a triangle that leaves the
// plane z = 0.
INode* AddFlatNode(const wchar_t* name)
{
    INode* node = MeshNode(name, MakeMesh({kTriangle[0], kTriangle[1], Point3(0, 1, 1)}, {{0, 1, 2, 0}}));
    KovStandin_SetNodeTM(node, 0, ScaledAt123(1, 1, 0));
    return node;
}

// "Grown", a triangle at (1, 2, 3) scaled 0 at frame 0 and 1 from frame 3
// on, its object raised by 1.
void AddGrownNode()
{
    INode* node = MeshNode(L"Grown", MakeMesh({kTriangle[0], kTriangle[1], kTriangle[2]}, {{0, 1, 2, 0}}));
    KovStandin_SetNodeTM(node, 0, ScaledAt123(0, 0, 0));
    KovStandin_SetNodeTM(node, 480, ScaledAt123(1, 1, 1));
    KovStandin_SetObjectOffset(node, Translation(0, 0, 1));
}

// Where the vertices of a scene's one mesh lie in the world at a frame, in
// the order the mesh emits them.
struct WorldAt {
    int frame;
    std::vector<Point3> vertices;
};

// Where the grown node's vertices lie: all at its position while it is
// scaled 0, its raised triangle at full size from frame 3 on.
std::vector<WorldAt> GrownWorld()
{
    return {{0, {Point3(1, 2, 3), Point3(1, 2, 3), Point3(1, 2, 3)}},
            {3, {Point3(1, 2, 4), Point3(2, 2, 4), Point3(1, 3, 4)}}};
}

struct HostileScene {
    const char* name;
    std::function<void(Kov::Options&)> build;
    std::vector<std::string> present;  // in the file
    std::vector<std::string> absent;   // nowhere in the file
    size_t groups;                     // node groups in the file; 0: not counted
    std::vector<std::string> inOrder;  // in the file one after the other
    // For a scene of one mesh node: its name and where its vertices lie,
    // after "Export" and after "Export Animation", and the "#error" line
    // that each frame file of the latter holds (empty: none).
    std::string node;
    std::vector<WorldAt> world;
    std::string frameError;
};

const int kChainDepth = 100000;

std::vector<HostileScene> Scenes()
{
    return {
        // A chain far deeper than the call stack would take, with a camera
        // and a mesh at its end: counted, walked for the cameras, exported.
        {"DeepChain",
         [](Kov::Options& options) {
             options.cameras = true;
             INode* parent = nullptr;
             for (int i = 0; i < kChainDepth; ++i)
                 parent = KovStandin_AddNode((L"Link" + std::to_wstring(i)).c_str(), parent);
             INode* camera = KovStandin_AddNode(L"DeepCam", parent);
             KovStandin_SetNodeObject(camera, KovStandin_AddCamera());
             MeshNode(L"Deepest", MakeMesh({kTriangle[0], kTriangle[1], kTriangle[2]}, {{0, 1, 2, 0}}),
                      parent);
         },
         {"\ncamera \"DeepCam\" {\n", "\ngroup \"Link99999\" {\n", "\nobject \"Deepest\" {\n"},
         {},
         size_t(kChainDepth) + 3},
        // The range ends at the last tick: every frame loop ends, each with
        // its three frames (keys 0, 33 and 66).
        {"LastTick",
         [](Kov::Options& options) {
             options.cameras = true;
             const TimeValue end = INT_MAX;
             const TimeValue start = end - 320;
             KovStandin_SetAnimRange(start, end);
             KovStandin_SetTime(start);
             INode* mover =
                 MeshNode(L"Mover", MakeMesh({kTriangle[0], kTriangle[1], kTriangle[2]}, {{0, 1, 2, 0}}));
             INode* camera = KovStandin_AddNode(L"MovingCam");
             KovStandin_SetNodeObject(camera, KovStandin_AddCamera());
             for (int frame = 0; frame < 3; ++frame) {
                 const TimeValue t = start + 160 * frame;
                 KovStandin_SetNodeTM(mover, t, Translation(float(frame), 0, 0));
                 KovStandin_SetNodeTM(camera, t, Translation(0, float(frame), 0));
             }
             INode* deformer =
                 MeshNode(L"Deformer", MakeMesh({kTriangle[0], kTriangle[1], kTriangle[2]}, {{0, 1, 2, 0}}));
             Object* object = deformer->EvalWorldState(0, TRUE).obj;
             KovStandin_SetMesh(object, start + 160,
                                MakeMesh({kTriangle[0], kTriangle[1], Point3(0, 2, 0)}, {{0, 1, 2, 0}}));
             KovStandin_SetMeshDeformable(object, true);
         },
         {"animation \"fbx_animation\" \"Mover3ds_animation\" {\n",
          "animation \"fbx_animation\" \"3ds_animation\" {\n",
          "animation \"deformable\" \"Deformer_deformable\" {\n", "\nobject \"kov_deform_2\" {\n"},
         {},
         0},
        // Values that are not finite: a mesh position (all three of its
        // coordinates once transformed), a texture coordinate (both)
        // and so every normal of its face; a node transform; a parent of
        // scale 1e-13 (no inverse); an omni light's intensity and colour; a
        // camera's field of view and transform. All come out finite, each
        // object with one line that says what was replaced.
        {"NotFinite",
         [](Kov::Options& options) {
             options.cameras = true;
             Mesh mesh = MakeMesh({kTriangle[0], kTriangle[1], Point3(0.0f, kNaN, 0.0f)}, {{0, 1, 2, 0}});
             mesh.setMapSupport(1);
             mesh.setNumMapVerts(1, 3);
             mesh.mapVerts(1)[0] = Point3(0, 0, 0);
             mesh.mapVerts(1)[1] = Point3(1, 0, 0);
             mesh.mapVerts(1)[2] = Point3(INFINITY, 1.0f, 0.0f);
             mesh.mapFaces(1)[0] = TVFace(0, 1, 2);
             KovStandin_SetNodeMaterial(MeshNode(L"Bad", mesh), Textured());

             INode* nanTM = KovStandin_AddNode(L"NanTM");
             KovStandin_SetNodeObject(nanTM, KovStandin_AddObject(HELPER_CLASS_ID));
             KovStandin_SetNodeTM(nanTM, 0, Translation(kNaN, 0.0f, 0.0f));

             INode* flat = KovStandin_AddNode(L"Flat");
             KovStandin_SetNodeObject(flat, KovStandin_AddObject(HELPER_CLASS_ID));
             KovStandin_SetNodeTM(flat, 0, Scale(1e-13f));
             INode* child = KovStandin_AddNode(L"Child", flat);
             KovStandin_SetNodeObject(child, KovStandin_AddObject(HELPER_CLASS_ID));

             LightscapeLight* omni = KovStandin_AddLight(Class_ID(0x1011, 0), 0);
             KovStandin_SetLightIntensity(omni, 0, INFINITY);
             KovStandin_SetLightColor(omni, Point3(kNaN, 0.0f, 0.0f));
             KovStandin_SetNodeObject(KovStandin_AddNode(L"Omni"), omni);

             Object* cameraObject = KovStandin_AddCamera();
             KovStandin_SetCameraState(cameraObject, 0, kNaN, 1, 10.0f, INFINITY);
             INode* camera = KovStandin_AddNode(L"NanCam");
             KovStandin_SetNodeObject(camera, cameraObject);
             KovStandin_SetNodeTM(camera, 0, Translation(0.0f, 0.0f, kNaN));
         },
         {"#error \"Bad: 3 x normals not finite, set to the face normal or 0 0 1; 3 x vertex coordinates "
          "not finite, set to 0; 2 x texture coordinates not finite, set to 0\"\n",
          "\ngroup \"NanTM\" {\ntransform 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1\n#error \"NanTM: 1 x transform not "
          "finite or under a singular parent, set to the identity\"\n",
          "\ngroup \"Child\" {\ntransform 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1\n#error \"Child: 1 x transform not "
          "finite or under a singular parent, set to the identity\"\n",
          "#error \"Omni: 1 x power not finite, set to the default; 1 x color not finite, set to white\"\n",
          "#error \"NanCam: 1 x transform not finite, set to the identity; 1 x fov not finite, set to the "
          "default; 1 x clipping not finite, left out\"\n",
          "camera \"NanCam\" {\nprojection \"perspective\"\nfov 60\n"},
         {"\nclipping "},
         0},
        // A photometric point light whose temperature has no colour (the
        // chromaticity sum is subnormal at 150 K) shines white.
        {"NoColourTemperature",
         [](Kov::Options&) {
             LightscapeLight* light = KovStandin_AddLight(Class_ID(0x30331006, 0x02454BD3), 532);
             KovStandin_SetLightKelvin(light, 0, 150.0f);
             KovStandin_SetLightIntensity(light, 0, 10.0f);
             KovStandin_SetNodeObject(KovStandin_AddNode(L"Cold"), light);
         },
         {"\"color\" 1 1 1,\n"},
         {},
         0},
        // A face with a vertex outside the mesh (the only one of material
        // "Blue") is left out with its material; a map channel with one
        // face fewer than the mesh gives the last face's corners the origin.
        {"BrokenFaces",
         [](Kov::Options&) {
             KovStandin_SetNodeMaterial(
                 MeshNode(L"Broken",
                          MakeMesh({kTriangle[0], kTriangle[1], kTriangle[2]}, {{0, 1, 9, 1}, {0, 1, 2, 0}})),
                 RedAndBlue());
             Mesh short_ = MakeMesh({kTriangle[0], kTriangle[1], kTriangle[2], Point3(1, 1, 0)},
                                    {{0, 1, 2, 0}, {1, 3, 2, 0}});
             short_.setMapSupport(1);
             short_.setNumMapVerts(1, 3);
             short_.mapVerts(1)[1] = Point3(1, 0, 0);
             short_.mapVerts(1)[2] = Point3(0, 1, 0);
             short_.mapFaces(1)[0] = TVFace(0, 1, 2);
             short_.setNumMapFaces(1, 1, TRUE);
             KovStandin_SetNodeMaterial(MeshNode(L"ShortChannel", short_), Textured());
         },
         {"material \"Red\" {\n", "#error \"Broken: 1 x faces with a vertex outside the mesh, left out\"\n",
          "#error \"ShortChannel: 3 x corners without a texture coordinate, set to the origin\"\n"},
         {"Blue"},
         0},
        // The same in a deformable mesh: the broken face's material makes no
        // entry, so the entry of "Red" is not cut off behind an empty one.
        {"BrokenDeformingFaces",
         [](Kov::Options& options) {
             options.deformable = true;
             INode* node = MeshNode(L"Wobble", MakeMesh({kTriangle[0], kTriangle[1], kTriangle[2]},
                                                        {{0, 1, 9, 1}, {0, 1, 2, 0}}));
             Object* object = node->EvalWorldState(0, TRUE).obj;
             KovStandin_SetMesh(
                 object, 160,
                 MakeMesh({kTriangle[0], kTriangle[1], Point3(0, 2, 0)}, {{0, 1, 9, 1}, {0, 1, 2, 0}}));
             KovStandin_SetMeshDeformable(object, true);
             KovStandin_SetNodeMaterial(node, RedAndBlue());
         },
         {"animation \"deformable\" \"Wobble_deformable\" {\n", "material \"Red\" {\n",
          "#error \"Wobble: 4 x faces with a vertex outside the mesh, left out\"\n"},
         {"Blue"},
         0},
        // A spline with knots and handles that are not finite (7 of its 12
        // point coordinates once interpolated) and a thickness that is not;
        // a hair shape whose radii and root colour are not. Coordinates
        // become 0, the thickness the curve set's radius 1, the hair values
        // their defaults (so the root is grey).
        {"NotFiniteCurves",
         [](Kov::Options& options) {
             options.generalCurves = true;
             Object* spline = ShapeNode(L"Spline");
             int s = KovStandin_AddSpline(spline, false);
             KovStandin_AddKnot(spline, s, Point3(0, 0, 0), Point3(kNaN, 0.0f, 0.0f),
                                Point3(1.0f, INFINITY, 0.0f));
             KovStandin_AddKnot(spline, s, Point3(2, 1, 0), Point3(3.0f, 0.0f, -INFINITY), Point3(0, 0, 0));
             KovStandin_SetShapeThickness(spline, kNaN);

             Object* hair = ShapeNode(L"Hair");
             s = KovStandin_AddSpline(hair, false);
             KovStandin_AddKnot(hair, s, Point3(0, 0, 0), Point3(0, 0, 0), Point3(1, 1, 0));
             KovStandin_AddKnot(hair, s, Point3(2, 1, 0), Point3(3, 0, 0), Point3(0, 0, 0));
             CustAttrib* attrib = KovStandin_AddCustAttrib(hair, L"tessaro_hair_and_fur_data", true);
             KovStandin_SetCustAttribFloat(attrib, 0, kNaN);
             KovStandin_SetCustAttribFloat(attrib, 1, INFINITY);
             KovStandin_SetCustAttribPoint3(attrib, 3, Point3(kNaN, 0.0f, 0.0f));
             KovStandin_SetCustAttribPoint3(attrib, 4, Point3(1, 0, 0));
         },
         {"\"radius\" 1,\n\"order\" 4,\n",
          // 0 0 0, 1 0 0, 2 1 0, 0 0 0
          Bytes("\"p\" [ \x01\x02\x03"
                "c\x0c\x00\x00\x00"
                "\0\0\0\0\0\0\0\0\0\0\0\0"
                "\0\0\x80\x3f\0\0\0\0\0\0\0\0"
                "\0\0\0\x40\0\0\x80\x3f\0\0\0\0"
                "\0\0\0\0\0\0\0\0\0\0\0\0] ,\n"),
          "#error \"Spline: 7 x point coordinates not finite, set to 0; 1 x radius not finite, set to 1\"\n",
          "#error \"Hair: 3 x hair values not finite, set to the default\"\n"},
         {},
         0,
         // The hair's radii all 1; its colours from the grey root to the
         // red tip.
         {"object \"Hair\" {\n", "\"radius\" 0.000173205,\n",
          Bytes("\"pr\" [ \x01\x02\x03"
                "f\x04\x00\x00\x00"
                "\0\0\x80\x3f\0\0\x80\x3f\0\0\x80\x3f\0\0\x80\x3f] ,\n"),
          Bytes("\"pcol\" [ \x01\x02\x03"
                "c\x0c\x00\x00\x00"
                "\xcd\xcc\x4c\x3f\xcd\xcc\x4c\x3f\xcd\xcc\x4c\x3f"),
          Bytes("\0\0\x80\x3f\0\0\0\0\0\0\0\0] ,\n"), "#error \"Hair: "}},
        // A standard material whose diffuse colour and specular level are
        // not finite, and a generic one whose bump strength is not: the
        // smart material's diffuse colour and bump strength stand, and the
        // specular colour is black.
        {"NotFiniteMaterials",
         [](Kov::Options&) {
             Mtl* paint = Standard(L"Paint");
             KovStandin_SetColors(paint, 0, Color(kNaN, 0.5f, 0.5f), Color(1, 1, 1), kNaN);
             Mtl* rough = KovStandin_AddMaterial(L"Rough", Class_ID(0x1234, 0x5678));
             KovStandin_SetColors(rough, 0, Color(0.25f, 0.25f, 0.25f), Color(0, 0, 0), 0.0f);
             IParamBlock2* block = KovStandin_AddParamBlock(rough, 0);
             KovStandin_AddParam(block, 7, L"bump_map_amt", L"Bump amount", TYPE_FLOAT);
             KovStandin_SetParamFloat(block, 7, 0, INFINITY);
             KovStandin_SetNodeMaterial(TrianglesNode(L"Painted", {0, 1}), Multi(L"Both", {paint, rough}));
         },
         {"#error \"Painted: material Paint: 1 x diffuse colour not finite, set to the default; 1 x specular "
          "colour not finite, set to black\"\n",
          "#error \"Painted: material Rough: 1 x bump strength not finite, set to the default\"\n",
          "\"diffuse\" 0.75 0.5 0.5,\n\"specular\" 0 0 0,\n"},
         {},
         0},
        // 200 sub-materials: faces of id 150 wear sub-material 150, not
        // 150 modulo 128.
        {"WideMulti",
         [](Kov::Options&) {
             std::vector<Mtl*> subs;
             for (int i = 0; i < 200; ++i) subs.push_back(Standard((L"sub" + std::to_wstring(i)).c_str()));
             KovStandin_SetNodeMaterial(TrianglesNode(L"Wide", {150, 150}), Multi(L"Wide200", subs));
         },
         {"material \"sub150\" {\n"},
         {"sub22", "Wide200"},
         0},
        // A Multi/Sub-Object in another: its faces wear its sub-material of
        // their id (1: B, 3: A, 5: C), the others the outer one's (0: Red),
        // in the order of their first face.
        {"NestedMulti",
         [](Kov::Options&) {
             Mtl* inner = Multi(L"innermulti", {Standard(L"A"), Standard(L"B"), Standard(L"C")});
             KovStandin_SetNodeMaterial(TrianglesNode(L"Nested", {1, 3, 5, 0, 1}),
                                        Multi(L"outermulti", {Standard(L"Red"), inner}));
         },
         {},
         {"innermulti", "outermulti"},
         0,
         {"material \"B\" {\n", "material \"A\" {\n", "material \"C\" {\n", "material \"Red\" {\n"}},
        // A Multi/Sub-Object that holds itself: faces of id 1 stop at the
        // depth limit and wear it, and its node says so; id 0 wears A.
        {"LoopedMulti",
         [](Kov::Options&) {
             Mtl* loop = Multi(L"Loop", {Standard(L"A"), nullptr});
             KovStandin_SetSubMaterial(loop, 1, loop);
             KovStandin_SetNodeMaterial(TrianglesNode(L"Looped", {0, 1, 1}), loop);
         },
         {"material \"A\" {\n", "material \"Loop\" {\n",
          "#error \"Looped: 2 x faces of material ID 1 wear the Multi/Sub-Object material Loop nested 64 "
          "levels deep: its sub-materials are not used\"\n"},
         {},
         0},
        // A node that grows from scale 0 at frame 0 to 1 at frame 3, its
        // object raised by 1: its mesh keeps its shape, and its written
        // transform, which the keys need the inverse of, is the nearest
        // one with an inverse.
        {"GrownFromZero",
         [](Kov::Options&) { AddGrownNode(); },
         {"#error \"Grown: 1 x transform without an inverse, set to the nearest one with an inverse\"\n",
          "animation \"fbx_animation\" \"Grown3ds_animation\" {\n"},
         {"animation keys not finite"},
         0,
         {},
         "Grown",
         GrownWorld(),
         ""},
        // The same in the layer pass, which writes world transforms.
        {"GrownFromZeroInLayers",
         [](Kov::Options& options) {
             options.layers = true;
             AddGrownNode();
         },
         {"#error \"Grown: 1 x transform without an inverse, set to the nearest one with an inverse\"\n"},
         {"animation keys not finite"},
         0,
         {},
         "Grown",
         GrownWorld(),
         ""},
        // A node flattened along z, its object turned a quarter about x (y
        // onto z), scaled by 2 and moved by 0.5 in x: the translation is
        // applied once, and nothing has to be replaced.
        {"Flattened",
         [](Kov::Options&) {
             INode* node = AddFlatNode(L"Flat");
             KovStandin_SetObjectOffset(
                 node, Matrix3(Point3(2, 0, 0), Point3(0, 0, 2), Point3(0, -2, 0), Point3(0.5f, 0.0f, 0.0f)));
         },
         {},
         {"#error"},
         0,
         {},
         "Flat",
         {{0, {Point3(1.5f, 2.0f, 3.0f), Point3(3.5f, 2.0f, 3.0f), Point3(1.5f, 0.0f, 3.0f)}},
          {3, {Point3(1.5f, 2.0f, 3.0f), Point3(3.5f, 2.0f, 3.0f), Point3(1.5f, 0.0f, 3.0f)}}},
         ""},
        // The same flattened node bound to a space warp: the host gives its
        // vertices in world space, which only an inverse of the written
        // transform takes into the node's space, so that is the nearest one
        // with an inverse in every file.
        {"SpaceWarpedFlat",
         [](Kov::Options&) {
             INode* node = AddFlatNode(L"Warped");
             KovStandin_SetSpaceWarped(node, true);
         },
         {"#error \"Warped: 1 x transform without an inverse, set to the nearest one with an inverse\"\n"},
         {},
         0,
         {},
         "Warped",
         {{0, {Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 1, 1)}},
          {3, {Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 1, 1)}}},
         "#error \"Warped: 1 x transform without an inverse, set to the nearest one with an inverse\"\n"},
    };
}

class HostileScenes : public ExportTest, public testing::WithParamInterface<HostileScene> {
protected:
    void TearDown() override
    {
        KovStandin_ClearScene();
        KovStandin_ClearMeshObjects();
        KovStandin_ClearLights();
        KovStandin_ClearMaterials();
    }
};

// p as a row vector times the 4x4 row-major matrix m (16 values from m0).
Point3 Times(const Point3& p, const double* m)
{
    double out[3];
    for (int j = 0; j < 3; ++j) out[j] = p.x * m[j] + p.y * m[4 + j] + p.z * m[8 + j] + m[12 + j];
    return Point3(out[0], out[1], out[2]);
}

// The 16 values of the transform that the node's group writes.
std::vector<double> WrittenTransform(const std::string& text, const std::string& node)
{
    std::vector<double> values;
    const size_t group = text.find("\ngroup \"" + node + "\" {\n");
    const size_t at = group == std::string::npos ? group : text.find("\ntransform ", group);
    if (at == std::string::npos) return values;
    const char* p = text.c_str() + at + 11;
    for (int i = 0; i < 16; ++i) {
        char* end = nullptr;
        values.push_back(std::strtod(p, &end));
        p = end;
    }
    return values;
}

// Where the vertices of the one mesh of meshText lie in the world at the
// frame, placed by the transform of the node in placeText and, when that
// holds a transform animation, by its key in force at the frame's time (33
// milliseconds a frame).
std::vector<Point3> WorldVertices(const std::string& meshText, const std::string& placeText,
                                  const std::string& node, int frame)
{
    std::vector<Point3> world;
    const auto vertices = ZevArrays(meshText, "vertices");
    const std::vector<double> transform = WrittenTransform(placeText, node);
    if (vertices.size() != 1 || transform.size() != 16) {
        ADD_FAILURE() << vertices.size() << " meshes, a transform of " << transform.size() << " values";
        return world;
    }
    const auto times = ZevArrays(placeText, "timestamps");
    const auto keys = ZevArrays(placeText, "matrices");
    const double* key = nullptr;
    if (!times.empty() && keys.size() == times.size())
        for (size_t k = 0; k < times[0].size() && times[0][k] <= 33.0 * frame; ++k) key = &keys[0][16 * k];
    for (size_t i = 0; i + 2 < vertices[0].size(); i += 3) {
        Point3 p(vertices[0][i], vertices[0][i + 1], vertices[0][i + 2]);
        if (key) p = Times(p, key);
        world.push_back(Times(p, transform.data()));
    }
    return world;
}

void ExpectVertices(const std::vector<Point3>& actual, const WorldAt& expected, const char* how)
{
    ASSERT_EQ(actual.size(), expected.vertices.size()) << how << ", frame " << expected.frame;
    for (size_t i = 0; i < actual.size(); ++i)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(actual[i][c], expected.vertices[i][c], 1e-5)
                << how << ", frame " << expected.frame << ", vertex " << i << ", coordinate " << c;
}

size_t Count(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST_P(HostileScenes, ExportWholeAndSound)
{
    const HostileScene& scene = GetParam();
    scene.build(*options);
    const std::string path = Scratch(std::string(scene.name) + ".zev");
    EXPECT_TRUE(SceneExporter(GetCOREInterface(), KovStandin_RootNode(), options, std::set<INode*>())
                    .Export(path, false, true, false));
    const std::string text = readFile(path);
    for (const std::string& fault : CheckZev(text)) ADD_FAILURE() << fault;
    for (const std::string& part : scene.present)
        EXPECT_NE(text.find(part), std::string::npos) << Escaped(part) << "\nin\n"
                                                      << Escaped(text.substr(0, 20000));
    for (const std::string& part : scene.absent) EXPECT_EQ(text.find(part), std::string::npos) << part;
    if (scene.groups) EXPECT_EQ(Count(text, "\ngroup \""), scene.groups);
    size_t from = 0;
    for (const std::string& part : scene.inOrder) {
        from = text.find(part, from);
        EXPECT_NE(from, std::string::npos) << Escaped(part) << " after the parts before it";
        if (from == std::string::npos) break;
    }
    DeleteFileA(path.c_str());
    if (scene.world.empty()) return;

    for (const WorldAt& at : scene.world)
        ExpectVertices(WorldVertices(text, text, scene.node, at.frame), at, "Export");
    // Each frame file places the mesh of the first one; none has a key.
    const std::string base = Scratch(std::string(scene.name) + "_frame");
    EXPECT_TRUE(SceneExporter(GetCOREInterface(), KovStandin_RootNode(), options, std::set<INode*>())
                    .Export(base + ".zev", false, true, true));
    const std::string first = readFile(base + "0000.zev");
    for (const WorldAt& at : scene.world) {
        char number[8];
        std::snprintf(number, sizeof number, "%04d", at.frame);
        const std::string frame = readFile(base + number + ".zev");
        for (const std::string& fault : CheckZev(frame)) ADD_FAILURE() << number << ": " << fault;
        EXPECT_TRUE(ZevArrays(frame, "matrices").empty()) << number;
        if (scene.frameError.empty())
            EXPECT_EQ(frame.find("#error"), std::string::npos) << number;
        else
            EXPECT_NE(frame.find(scene.frameError), std::string::npos) << number;
        ExpectVertices(WorldVertices(first, frame, scene.node, at.frame), at, "Export Animation");
    }
}

INSTANTIATE_TEST_SUITE_P(Scenes, HostileScenes, testing::ValuesIn(Scenes()),
                         [](const testing::TestParamInfo<HostileScene>& info) {
                             return std::string(info.param.name);
                         });

// A per-frame export whose range ends at the last tick writes its three
// frame files and ends.
TEST_F(ExportTest, PerFrameExportAtTheLastTickEnds)
{
    KovStandin_SetAnimRange(INT_MAX - 320, INT_MAX);
    AddGeometry(L"Box001");
    const std::string base = "export_test\\last";
    for (const char* suffix : {"0000.zev", "0001.zev", "0002.zev", "0003.zev", ".py"})
        DeleteFileA((base + suffix).c_str());
    EXPECT_TRUE(MakeExporter()->Export(base + ".zev", false, true, true));
    EXPECT_EQ(KovStandin_Calls(L"SetTime").size(), 3u);
    for (const char* suffix : {"0000.zev", "0001.zev", "0002.zev"})
        EXPECT_NE(GetFileAttributesA((base + suffix).c_str()), INVALID_FILE_ATTRIBUTES) << suffix;
    EXPECT_EQ(GetFileAttributesA((base + "0003.zev").c_str()), INVALID_FILE_ATTRIBUTES);
}

// A point light keyed from 100 to 900 at frame 2: each frame file of a
// per-frame export holds that frame's power.
TEST_F(ExportTest, PerFrameExportWritesEachFramesLightPower)
{
    KovStandin_SetAnimRange(0, 320);
    LightscapeLight* light = KovStandin_AddLight(Class_ID(0x30331006, 0x02454BD3), 532);
    KovStandin_SetLightIntensity(light, 0, 100.0f);
    KovStandin_SetLightIntensity(light, 320, 900.0f);
    KovStandin_SetNodeObject(KovStandin_AddNode(L"Keyed"), light);
    const std::string base = "export_test\\keyed";
    const char* const suffixes[] = {"0000.zev", "0001.zev", "0002.zev", ".py"};
    for (const char* suffix : suffixes) DeleteFileA((base + suffix).c_str());
    EXPECT_TRUE(SceneExporter(GetCOREInterface(), KovStandin_RootNode(), options, std::set<INode*>())
                    .Export(base + ".zev", false, true, true));
    const struct {
        const char* suffix;
        const char* power;
    } frames[] = {{"0000.zev", "\"power\" 100,\n"}, {"0002.zev", "\"power\" 900,\n"}};
    for (const auto& frame : frames) {
        const std::string text = readFile(base + frame.suffix);
        for (const std::string& fault : CheckZev(text)) ADD_FAILURE() << frame.suffix << ": " << fault;
        EXPECT_NE(text.find(frame.power), std::string::npos) << frame.suffix << "\n" << Escaped(text);
    }
    for (const char* suffix : suffixes) DeleteFileA((base + suffix).c_str());
    KovStandin_ClearLights();
}

// The checker itself finds what it is there to find.
TEST(ZevCheck, FindsBrokenStructure)
{
    const struct {
        const char* what;
        std::string bytes;
        const char* fault;
    } cases[] = {
        {"unclosed group", "group \"a\" {\nflags 0\n", "never closes"},
        {"stray brace", "}\n", "closes nothing open"},
        {"nan token", "group \"a\" {\ntransform nan 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1\n}\n",
         "the number token nan"},
        {"short binary block",
         std::string("\"vertices\" [ \x01\x02\x03"
                     "c\x06\x00\x00\x00",
                     21) +
             "abcd] ,\n",
         "bytes left"},
        {"index past the vertices",
         "geometry \"triangles\" {\n\"vertices\" [ 0 0 0,1 0 0,0 1 0 ] ,\n\"triangles\" [ 0,1,3 ] ,\n}\n",
         "triangle index 3 of 3 vertices"},
        {"normals per vertex",
         "geometry \"triangles\" {\n\"vertices\" [ 0 0 0,1 0 0,0 1 0 ] ,\n\"normals\" [ 0 0 1 ] ,\n}\n",
         "1 normals for 3 vertices"},
    };
    for (const auto& c : cases) {
        const std::vector<std::string> faults = CheckZev(c.bytes);
        ASSERT_FALSE(faults.empty()) << c.what;
        EXPECT_NE(faults[0].find(c.fault), std::string::npos) << c.what << ": " << faults[0];
    }
    EXPECT_TRUE(CheckZev("group \"a\" {\n\"v\" [ 1,2 ] ,\n}\n").empty());
}

}  // namespace
}  // namespace kovtest
