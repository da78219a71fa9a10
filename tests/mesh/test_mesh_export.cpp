// Mesh export: the written parts of small meshes, byte for byte; vertex
// sharing by normal and texture coordinate; texture channels; the filters
// that leave a node out; the temporary triangle-mesh object.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>

#include "MeshNormalSpec.h"
#include "MeshParts.h"
#include "MeshTestSupport.h"
#include "SceneText.h"
#include "NodeMaterials.h"
#include "SmartMaterial.h"
#include "VertexNormals.h"
#include "kovSceneapi_oo.h"

namespace {

using kovtest::AddChannel;
using kovtest::Cube;
using kovtest::MakeMesh;
using kovtest::MeshExportTest;
using kovtest::Quad;
using kovtest::TexturedMaterial;
using kovtest::Translation;
using kovtest::VertexCounts;

TEST_F(MeshExportTest, QuadWithoutMaterialInTheNodesOwnSpace)
{
    INode* node = AddMeshNode(L"Quad", Quad());
    KovStandin_SetWireColor(node, 0x000080FF);  // 255, 128, 0
    // The node sits at x = 10; its object is offset by 1 in z: only the
    // offset reaches the vertices.
    KovStandin_SetNodeTM(node, 0, Translation(10, 0, 0));
    KovStandin_SetObjectOffset(node, Translation(0, 0, 1));

    EXPECT_TRUE(exporter->ExportMesh(node));
    EXPECT_BYTES(
        "object \"Quad\" {\n"
        "geometry \"triangles\" {\n"
        "\"vertices\" [ 0 0 1,1 0 1,1 1 1,0 1 1 ] ,\n"
        "\"triangles\" [ 0,1,2,0,2,3 ] ,\n"
        "\"normals\" [ 0 0 1,0 0 1,0 0 1,0 0 1 ] ,\n"
        "}\n"
        "material \"Quad - EmptyMaterial#0 : 255:128:0\" {...}\n"
        "}\n",
        kovtest::MaterialsByName(out.text()));
}

// The triangle object's mesh gives its specified normals; a copy of it
// carries none.
TEST_F(MeshExportTest, SpecifiedNormalsOfTheObjectsMesh)
{
    Mesh quad = Quad();
    MeshNormalSpec* spec = kovtest::SpecifyNormals(quad, {Point3(0, 2, 0)});
    spec->SetNormalExplicit(0, true);
    for (int f = 0; f < 2; ++f)
        for (int k = 0; k < 3; ++k) spec->SetNormalIndex(f, k, 0);
    INode* node = AddMeshNode(L"Given", quad);

    EXPECT_TRUE(exporter->ExportMesh(node));
    const std::string text = out.text();
    EXPECT_NE(text.find("\"normals\" [ 0 1 0,0 1 0,0 1 0,0 1 0 ] ,\n"), std::string::npos) << text;
}

TEST_F(MeshExportTest, ObjectOffsetTurnsTheNormalsWithoutItsTranslation)
{
    INode* node = AddMeshNode(L"Turned", Quad());
    KovStandin_SetNodeTM(node, 0, Translation(10, 0, 0));
    // Turned a quarter about x (y onto z), scaled by 2, raised by 1.
    KovStandin_SetObjectOffset(node,
                               Matrix3(Point3(2, 0, 0), Point3(0, 0, 2), Point3(0, -2, 0), Point3(0, 0, 1)));

    EXPECT_TRUE(exporter->ExportMesh(node));
    EXPECT_BYTES(
        "object \"Turned\" {\n"
        "geometry \"triangles\" {\n"
        "\"vertices\" [ 0 0 1,2 0 1,2 0 3,0 0 3 ] ,\n"
        "\"triangles\" [ 0,1,2,0,2,3 ] ,\n"
        "\"normals\" [ 0 -1 0,0 -1 0,0 -1 0,0 -1 0 ] ,\n"
        "}\n"
        "material \"Turned - EmptyMaterial#0 : 0:0:0\" {...}\n"
        "}\n",
        kovtest::MaterialsByName(out.text()));
}

TEST_F(MeshExportTest, FaceNamingAVertexOutsideTheMeshIsLeftOut)
{
    INode* node = AddMeshNode(L"Broken", MakeMesh({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}},
                                                  {{0, 1, 2, 1, 0}, {0, 2, 9, 1, 0}, {0, 2, 3, 1, 0}}));
    EXPECT_TRUE(exporter->ExportMesh(node));
    const std::string text = out.text();
    EXPECT_NE(text.find("\"vertices\" [ 0 0 0,1 0 0,1 1 0,0 1 0 ] ,\n"
                        "\"triangles\" [ 0,1,2,0,2,3 ] ,\n"
                        "\"normals\" [ 0 0 1,0 0 1,0 0 1,0 0 1 ] ,\n"),
              std::string::npos)
        << text;
}

TEST_F(MeshExportTest, OnePartPerSubMaterialInEntryOrder)
{
    // Two triangles sharing an edge; the first face wears sub-material 1,
    // so that entry 0 is "Green".
    Mesh mesh = MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {{0, 1, 2, 1, 1}, {1, 3, 2, 1, 0}});
    INode* node = AddMeshNode(L"Pair", mesh);
    Mtl* multi = KovStandin_AddMaterial(L"Multi", Class_ID(0x200, 0));
    Mtl* red = KovStandin_AddMaterial(L"Red", Class_ID(2, 0));
    Mtl* green = KovStandin_AddMaterial(L"Green", Class_ID(2, 0));
    KovStandin_SetColors(red, 0, Color(1, 0, 0), Color(0, 0, 0), 0);
    KovStandin_SetColors(green, 0, Color(0, 1, 0), Color(0, 0, 0), 0);
    KovStandin_SetSubMaterialCount(multi, 2);
    KovStandin_SetSubMaterial(multi, 0, red);
    KovStandin_SetSubMaterial(multi, 1, green);
    KovStandin_SetNodeMaterial(node, multi);

    EXPECT_TRUE(exporter->ExportMesh(node));
    // Each part numbers its vertices from 0; the shared edge is emitted in
    // both.
    EXPECT_BYTES(
        "object \"Pair\" {\n"
        "geometry \"triangles\" {\n"
        "\"vertices\" [ 0 0 0,1 0 0,0 1 0 ] ,\n"
        "\"triangles\" [ 0,1,2 ] ,\n"
        "\"normals\" [ 0 0 1,0 0 1,0 0 1 ] ,\n"
        "}\n"
        "material \"Green\" {...}\n"
        "}\n"
        "object \"Pair\" {\n"
        "geometry \"triangles\" {\n"
        "\"vertices\" [ 1 0 0,1 1 0,0 1 0 ] ,\n"
        "\"triangles\" [ 0,1,2 ] ,\n"
        "\"normals\" [ 0 0 1,0 0 1,0 0 1 ] ,\n"
        "}\n"
        "material \"Red\" {...}\n"
        "}\n",
        kovtest::MaterialsByName(out.text()));
}

TEST_F(MeshExportTest, ThreeSubMaterialsGiveThreePartsNamedLikeTheNode)
{
    // Material ids 0 to 5 over three sub-materials: ids 3 to 5 reuse slots
    // 0 to 2.
    std::vector<kovtest::TestFace> faces;
    std::vector<Point3> verts;
    for (int i = 0; i < 6; ++i) {
        verts.insert(verts.end(), {Point3(float(i), 0.0f, 0.0f), Point3(i + 1.0f, 0.0f, 0.0f),
                                   Point3(float(i), 1.0f, 0.0f)});
        faces.push_back({3 * i, 3 * i + 1, 3 * i + 2, 1, MtlID(i)});
    }
    INode* node = AddMeshNode(L"Strip", MakeMesh(verts, faces));
    Mtl* multi = KovStandin_AddMaterial(L"Multi", Class_ID(0x200, 0));
    KovStandin_SetSubMaterialCount(multi, 3);
    const wchar_t* names[] = {L"A", L"B", L"C"};
    for (int i = 0; i < 3; ++i)
        KovStandin_SetSubMaterial(multi, i, KovStandin_AddMaterial(names[i], Class_ID(2, 0)));
    KovStandin_SetNodeMaterial(node, multi);

    EXPECT_TRUE(exporter->ExportMesh(node));
    const std::string text = out.text();
    EXPECT_EQ(VertexCounts(text), (std::vector<int>{6, 6, 6}));
    const size_t a = text.find("material \"A\""), b = text.find("material \"B\""),
                 c = text.find("material \"C\"");
    EXPECT_TRUE(a != std::string::npos && a < b && b < c && c != std::string::npos) << text;
    size_t objects = 0;
    for (size_t at = text.find("object \"Strip\" {"); at != std::string::npos;
         at = text.find("object \"Strip\" {", at + 1))
        ++objects;
    EXPECT_EQ(objects, 3u);
}

struct SplitCase {
    const char* label;
    std::vector<DWORD> sideGroups;
    int vertices;
};

class CubeSplit : public MeshExportTest, public testing::WithParamInterface<SplitCase> {};

TEST_P(CubeSplit, EmittedVertices)
{
    INode* node = AddMeshNode(L"Cube", Cube(GetParam().sideGroups));
    EXPECT_TRUE(exporter->ExportMesh(node));
    EXPECT_EQ(VertexCounts(out.text()), std::vector<int>{GetParam().vertices}) << out.text();
}

INSTANTIATE_TEST_SUITE_P(MeshExport, CubeSplit,
                         testing::Values(SplitCase{"SideGroupsOfTheirOwn", {1, 2, 4, 8, 16, 32}, 24},
                                         SplitCase{"OneGroup", {1, 1, 1, 1, 1, 1}, 8},
                                         // Flat sides: each keeps its own normal.
                                         SplitCase{"NoGroups", {0, 0, 0, 0, 0, 0}, 24},
                                         // Top and bottom flat, the four walls smooth around.
                                         SplitCase{"FlatCaps", {0, 0, 1, 1, 1, 1}, 16}),
                         [](const testing::TestParamInfo<SplitCase>& info) {
                             return std::string(info.param.label);
                         });

TEST_F(MeshExportTest, FacesWithoutSmoothingGroupsKeepTheirOwnNormals)
{
    // Two faces of different slope share an edge, neither smoothed: each
    // corner carries its own face's normal.
    Mesh mesh = MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 1}}, {{0, 1, 2, 0, 0}, {1, 3, 2, 0, 0}});
    INode* node = AddMeshNode(L"Fold", mesh);
    EXPECT_TRUE(exporter->ExportMesh(node));
    const std::string text = out.text();
    EXPECT_NE(text.find("\"vertices\" [ 0 0 0,1 0 0,0 1 0,1 0 0,1 1 1,0 1 0 ] ,\n"
                        "\"triangles\" [ 0,1,2,3,4,5 ] ,\n"
                        "\"normals\" [ 0 0 1,0 0 1,0 0 1,-0.57735 -0.57735 0.57735,-0.57735 -0.57735 "
                        "0.57735,-0.57735 -0.57735 0.57735 ] ,\n"),
              std::string::npos)
        << text;
}

// Texture coordinates: the table of the node without a material, given a
// channel and a UV transform by hand, and one part built from it.
class MeshPartUV : public MeshExportTest {
protected:
    // Two triangles sharing vertices 1 and 2; on channel 1 the shared
    // corners of the second face get texture vertices 3 and 4.
    Mesh SharedEdge(float secondU)
    {
        Mesh mesh =
            MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {{0, 1, 2, 1, 0}, {1, 3, 2, 1, 0}});
        AddChannel(mesh, 1,
                   {{0.0f, 0.0f, 0.0f},
                    {0.25f, 0.0f, 0.0f},
                    {0.0f, 0.5f, 0.0f},
                    {secondU, 0.0f, 0.0f},
                    {0.0f, 0.5f, 0.0f},
                    {1.0f, 1.0f, 0.0f}},
                   {TVFace(0, 1, 2), TVFace(3, 5, 4)});
        return mesh;
    }

    std::string ExportPart(Mesh& mesh, std::array<std::int32_t, 4> channels, const Matrix3& uvTransform)
    {
        INode* node = AddMeshNode(L"Part", mesh);
        auto materials = NodeMaterials::Create(mesh, node, 0);
        materials->entries[0]->uvChannel = channels;
        materials->entries[0]->uvTransform = uvTransform;
        const std::vector<VertexNormal> normals = ComputeVertexNormals(mesh);
        SplitVertexTable table(std::uint32_t(mesh.getNumVerts()));
        EXPECT_TRUE(exporter->ExportMeshPart(node, mesh, table, 0, normals, *materials));
        EXPECT_FALSE(exporter->ExportMeshPart(node, mesh, table, 1, normals, *materials));
        for (std::uint32_t v = 0; v < table.count; ++v) EXPECT_EQ(table.Bucket(v), nullptr) << "left empty";
        const std::string text = out.text();
        const size_t from = text.find("\"vertices\"");
        return text.substr(from, text.find("}\n") - from);
    }
};

TEST_F(MeshPartUV, CoordinatesAfterTheUVTransform)
{
    Mesh mesh = SharedEdge(0.25f);
    // u doubled, v moved up by 1.
    const Matrix3 uv(Point3(2, 0, 0), Point3(0, 1, 0), Point3(0, 0, 1), Point3(0, 1, 0));
    EXPECT_BYTES(
        "\"vertices\" [ 0 0 0,1 0 0,0 1 0,1 1 0 ] ,\n"
        "\"triangles\" [ 0,1,2,1,3,2 ] ,\n"
        "\"uv_tex\" [ 0,1,0.5,1,0,1.5,2,2 ] ,\n"
        "\"normals\" [ 0 0 1,0 0 1,0 0 1,0 0 1 ] ,\n",
        ExportPart(mesh, {1, -1, -1, -1}, uv));
}

struct ChannelCase {
    const char* label;
    float secondU;                         // u of the second face at vertex 1
    std::array<std::int32_t, 4> channels;  // diffuse, opacity, bump, specular
    bool hasUV;
    int vertices;
};

class UVSplit : public MeshPartUV, public testing::WithParamInterface<ChannelCase> {};

TEST_P(UVSplit, ChannelAndSharing)
{
    const ChannelCase& c = GetParam();
    Mesh mesh = SharedEdge(c.secondU);
    const std::string part = ExportPart(mesh, c.channels, kovtest::Translation(0, 0, 0));
    EXPECT_EQ(part.find("\"uv_tex\"") != std::string::npos, c.hasUV) << part;
    EXPECT_EQ(VertexCounts(part), std::vector<int>{c.vertices}) << part;
}

INSTANTIATE_TEST_SUITE_P(
    MeshExport, UVSplit,
    testing::Values(
        // 2^-24 apart: one vertex; 2^-22 apart: two.
        ChannelCase{"WithinEpsilonShares", 0.25f + 5.9604645e-8f, {1, -1, -1, -1}, true, 4},
        ChannelCase{"BeyondEpsilonSplits", 0.25f + 2.3841858e-7f, {1, -1, -1, -1}, true, 5},
        // A difference that is not a number does not tell them apart.
        ChannelCase{"NotANumberShares", std::numeric_limits<float>::quiet_NaN(), {1, -1, -1, -1}, true, 4},
        ChannelCase{"OpacityChannelWhenNoDiffuse", 0.75f, {-1, 1, 2, -1}, true, 5},
        ChannelCase{"BumpChannelLast", 0.75f, {-1, -1, 1, -1}, true, 5},
        ChannelCase{"SpecularChannelNeverUsed", 0.75f, {-1, -1, -1, 1}, false, 4},
        ChannelCase{"ChannelTheMeshLacks", 0.75f, {7, -1, -1, -1}, false, 4}),
    [](const testing::TestParamInfo<ChannelCase>& info) { return std::string(info.param.label); });

TEST_F(MeshPartUV, FirstMatchingRecordOfTheBucketWins)
{
    // Three faces fan around vertex 0 in one plane. There the second face's
    // u is 1.5 epsilon away from the first's (a vertex of its own) and the
    // third's lies within epsilon of both: it takes the earlier vertex, 0.
    const float e = 1.1920929e-7f;
    Mesh mesh = MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}},
                         {{0, 1, 2, 1, 0}, {0, 2, 3, 1, 0}, {0, 3, 4, 1, 0}});
    AddChannel(mesh, 1,
               {{0.0f, 0.0f, 0.0f},
                {1.5f * e, 0.0f, 0.0f},
                {0.75f * e, 0.0f, 0.0f},
                {1.0f, 0.0f, 0.0f},
                {0.0f, 1.0f, 0.0f},
                {1.0f, 1.0f, 0.0f},
                {0.5f, 0.5f, 0.0f}},
               {TVFace(0, 3, 4), TVFace(1, 4, 5), TVFace(2, 5, 6)});
    const std::string part = ExportPart(mesh, {1, -1, -1, -1}, kovtest::Translation(0, 0, 0));
    EXPECT_NE(part.find("\"triangles\" [ 0,1,2,3,2,4,0,4,5 "), std::string::npos) << part;
}

// A bucket long enough to be indexed still answers like a walk from its
// head: the first record that agrees wins, whichever cell either lies in, a
// normal that is not a number agrees with every candidate, and a lookup of
// the other kind (with texture coordinates or without) sees every record.
SplitVertex Key(float x, float y, float u = 0.0f)
{
    SplitVertex key;
    key.normal = Point3(x, y, 0.0f);
    key.u = u;
    return key;
}

struct LongBucket {
    explicit LongBucket(bool uv) : hasUV(uv)
    {
        // Forty records far apart from each other.
        for (int i = 0; i < 40; ++i)
            records.push_back(Add(uv ? Key(0.1f, 0.1f, 0.01f * i) : Key(0.01f * i, 0.3f)));
    }
    SplitVertex* Add(const SplitVertex& key)
    {
        bool added = false;
        SplitVertex* record = table.Lookup(0, key, hasUV, added);
        EXPECT_TRUE(added);
        return record;
    }
    SplitVertex* Find(const SplitVertex& key, bool uv)
    {
        bool added = true;
        SplitVertex* record = table.Lookup(0, key, uv, added);
        EXPECT_FALSE(added);
        return record;
    }
    bool hasUV;
    SplitVertexTable table{1};
    std::vector<SplitVertex*> records;
};

TEST(SplitVertexTable, LongBucketAnswersLikeAWalkFromItsHead)
{
    // Cell borders lie at multiples of 1/512 in a normal component and of
    // 2^-19 in u.
    const float border = 359.0f / 512.0f;
    LongBucket normals(false);
    SplitVertex* above = normals.Add(Key(border + 2.5e-4f, 0.9f));  // the upper cell, first
    SplitVertex* below = normals.Add(Key(border - 2.5e-4f, 0.9f));  // the lower cell
    EXPECT_EQ(normals.Find(Key(border + 1e-5f, 0.9f), false), above) << "both agree: the earlier wins";
    EXPECT_EQ(normals.Find(Key(border - 5e-5f, 0.9f), false), above) << "across the border";
    EXPECT_EQ(normals.Find(Key(border - 4.9e-4f, 0.9f), false), below);
    EXPECT_EQ(normals.Find(Key(0.05f + 1e-4f, 0.3f), false), normals.records[5]);
    // Too large for the cells: compared with every candidate, and looked up
    // by a walk.
    SplitVertex* huge = normals.Add(Key(1e30f, 0.0f));
    EXPECT_EQ(normals.Find(Key(1e30f, 0.0f), false), huge);

    const float uBorder = 262144.0f / 524288.0f;
    LongBucket uvs(true);
    SplitVertex* u = uvs.Add(Key(0.1f, 0.1f, uBorder - 4e-8f));
    EXPECT_EQ(uvs.Find(Key(0.1f, 0.1f, uBorder + 6e-8f), true), u) << "across a border in u";
    // A u that is not a number agrees with every u.
    SplitVertex* nan = uvs.Add(Key(0.9f, -0.5f, std::numeric_limits<float>::quiet_NaN()));
    EXPECT_EQ(uvs.Find(Key(0.9f, -0.5f, 0.3f), true), nan);
    EXPECT_EQ(uvs.Find(Key(0.1f, 0.1f, 0.55f), false), uvs.records[0]) << "without coordinates";
}

TEST_F(MeshPartUV, TextureVertexOutsideTheChannelIsTheOrigin)
{
    Mesh mesh = SharedEdge(0.25f);
    mesh.mapFaces(1)[1] = TVFace(3, 99, 4);
    const std::string part = ExportPart(mesh, {1, -1, -1, -1}, kovtest::Translation(0, 0, 0));
    EXPECT_NE(part.find("\"uv_tex\" [ 0,0,0.25,0,0,0.5,0,0 ] ,"), std::string::npos) << part;
}

// Meshes whose parts must keep the exact bytes they have always been
// written with (binary arrays, as in a Zev file, each material cut down to
// its name; fixtures/*.zevpart): a
// bumpy grid of flat faces with a texture and two sub-materials, where every
// corner is a vertex of its own, and fans of flat faces around one vertex,
// with and without a texture, that give that vertex so many vertices that
// its bucket is indexed; the last faces of a fan repeat its first ones, so
// that their corners find the earlier vertices through the index.
Mesh FlatGrid()
{
    std::vector<Point3> verts;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) verts.push_back(Point3(float(x), float(y), float((x * y) % 3) * 0.25f));
    std::vector<kovtest::TestFace> faces;
    std::vector<TVFace> tfaces;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) {
            const int a = y * 4 + x, b = a + 1, c = a + 5, d = a + 4;
            const MtlID id = MtlID(y < 2 ? 0 : 1);
            faces.push_back({a, b, c, 0, id});
            faces.push_back({a, c, d, 0, id});
            tfaces.push_back(TVFace(DWORD(a), DWORD(b), DWORD(c)));
            tfaces.push_back(TVFace(DWORD(a), DWORD(c), DWORD(d)));
        }
    Mesh mesh = MakeMesh(verts, faces);
    std::vector<Point3> tverts;
    for (const Point3& v : verts) tverts.push_back(Point3(v.x / 3.0f, v.y / 3.0f, 0.0f));
    AddChannel(mesh, 1, tverts, tfaces);
    return mesh;
}

Mesh Fan(bool textured)
{
    const int rim = 40, repeated = 4;
    std::vector<Point3> verts = {Point3(0.0f, 0.0f, 0.0f)};
    std::vector<Point3> tverts = {Point3(0.5f, 0.5f, 0.0f)};
    for (int i = 0; i < rim; ++i) {
        const double angle = 6.283185307179586 * i / rim;
        const float r = 1.0f + float(i % 3) * 0.25f;
        verts.push_back(
            Point3(float(std::cos(angle)) * r, float(std::sin(angle)) * r, float(i % 4) * 0.2f - 0.3f));
        tverts.push_back(
            Point3(float(std::cos(angle)) * 0.5f + 0.5f, float(std::sin(angle)) * 0.5f + 0.5f, 0.0f));
    }
    std::vector<kovtest::TestFace> faces;
    std::vector<TVFace> tfaces;
    for (int f = 0; f < rim + repeated; ++f) {
        const int i = f % rim;
        faces.push_back({0, i + 1, (i + 1) % rim + 1, 0, 0});
        tfaces.push_back(TVFace(0, DWORD(i + 1), DWORD((i + 1) % rim + 1)));
    }
    Mesh mesh = MakeMesh(verts, faces);
    if (textured) AddChannel(mesh, 1, tverts, tfaces);
    return mesh;
}

struct KeptBytesCase {
    const char* label;
    Mesh (*mesh)();
    void (*dress)(INode*);
    const char* fixture;
};

class MeshKeepsItsBytes : public MeshExportTest, public testing::WithParamInterface<KeptBytesCase> {
protected:
    void ExportAndCompare()
    {
        kovtest::Capture binary(true);
        exporter->sceneApi = &binary.writer;
        INode* node = AddMeshNode(L"Kept", GetParam().mesh());
        KovStandin_SetNodeTM(node, 0, Translation(10, 0, 0));
        KovStandin_SetObjectOffset(node, Translation(0, 0.5f, 1));
        GetParam().dress(node);

        EXPECT_TRUE(exporter->ExportMesh(node));
        exporter->sceneApi = &out.writer;
        const std::string expected =
            kovtest::readFile(std::string(KOV_MESH_FIXTURES "/") + GetParam().fixture);
        ASSERT_FALSE(expected.empty()) << GetParam().fixture;
        EXPECT_BYTES(expected, kovtest::MaterialsByName(binary.text()));
    }
};

TEST_P(MeshKeepsItsBytes, AsBinaryArrays) { ExportAndCompare(); }

// The same bytes when the mesh is shared out among workers, each with a range
// of vertices of its own (the fans' centre in the first).
TEST_P(MeshKeepsItsBytes, AsBinaryArraysSharedOutAmongWorkers)
{
    for (unsigned workers : {2u, 3u, 11u, 17u}) {
        SCOPED_TRACE(workers);
        const kovtest::SharedOutAmong shared(workers);
        ExportAndCompare();
    }
}

INSTANTIATE_TEST_SUITE_P(
    MeshExport, MeshKeepsItsBytes,
    testing::Values(KeptBytesCase{"FlatGridTwoSubMaterials", FlatGrid,
                                  [](INode* node) {
                                      Mtl* multi = KovStandin_AddMaterial(L"Multi", Class_ID(0x200, 0));
                                      KovStandin_SetSubMaterialCount(multi, 2);
                                      KovStandin_SetSubMaterial(multi, 0, TexturedMaterial(L"Low"));
                                      KovStandin_SetSubMaterial(multi, 1, TexturedMaterial(L"High"));
                                      KovStandin_SetNodeMaterial(node, multi);
                                  },
                                  "flat_grid.zevpart"},
                    KeptBytesCase{"FanOfFlatFaces", [] { return Fan(false); }, [](INode*) {}, "fan.zevpart"},
                    KeptBytesCase{
                        "TexturedFanOfFlatFaces", [] { return Fan(true); },
                        [](INode* node) { KovStandin_SetNodeMaterial(node, TexturedMaterial(L"Fan")); },
                        "textured_fan.zevpart"}),
    [](const testing::TestParamInfo<KeptBytesCase>& info) { return std::string(info.param.label); });

// A writer that fails when the first part reaches it, as a lost connection
// does.
class FailingWriter : public kov::kovSceneapi_oo {
public:
    using kov::kovSceneapi_oo::kovSceneapi_oo;
    kovScene_api* api() override { throw std::runtime_error("connection lost"); }
};

TEST_F(MeshExportTest, TemporaryMeshIsDeletedWhenTheExportIsLeftByAnException)
{
    Object* obj = nullptr;
    INode* node = AddMeshNode(L"Quad", Quad(), &obj);
    KovStandin_SetConversion(obj, KOVSTANDIN_CONVERT_TEMPORARY);
    FailingWriter failing(&out.factory);
    exporter->sceneApi = &failing;
    KovStandin_ClearCalls();

    EXPECT_THROW(exporter->ExportMesh(node), std::runtime_error);
    EXPECT_EQ(KovStandin_Calls(L"DeleteMe").size(), 1u);
    EXPECT_EQ(KovStandin_TemporaryObjectsAlive(), 0);
}

// What leaves a node out: the result, whether anything was written, and
// whether the scene bounds took the object's box.
struct FilterCase {
    const char* label;
    std::function<void(INode*, Object*, SceneExporter&, Kov::Options&)> setUp;
    bool exported;
    bool widensBounds;
};

class MeshFilter : public MeshExportTest, public testing::WithParamInterface<FilterCase> {};

TEST_P(MeshFilter, ResultOutputAndBounds)
{
    Object* obj = nullptr;
    INode* node = AddMeshNode(L"Box", Quad(), &obj);
    GetParam().setUp(node, obj, *exporter, *options);
    KovStandin_ClearCalls();

    EXPECT_EQ(exporter->ExportMesh(node), GetParam().exported);
    EXPECT_EQ(out.text().empty(), !GetParam().exported) << out.text();
    EXPECT_EQ(!exporter->sceneBounds.IsEmpty(), GetParam().widensBounds);
    if (GetParam().widensBounds) {
        EXPECT_EQ(exporter->sceneBounds.Min(), Point3(0, 0, 0));
        EXPECT_EQ(exporter->sceneBounds.Max(), Point3(1, 1, 0));
        EXPECT_EQ(KovStandin_Calls(L"GetWorldBoundBox"),
                  std::vector<std::wstring>{L"GetWorldBoundBox(\"Box\", 0, \"Box\", active viewport)"});
    }
    EXPECT_EQ(KovStandin_TemporaryObjectsAlive(), 0);
}

Object* Retyped(INode* node, SClass_ID superClass, Class_ID classId)
{
    Object* obj = KovStandin_AddMeshObject(L"Box", superClass, classId);
    KovStandin_SetMesh(obj, 0, Quad());
    KovStandin_SetNodeObject(node, obj);
    return obj;
}

const Class_ID kBone(0x28BF6E8D, 0x2ECCA840);

INSTANTIATE_TEST_SUITE_P(
    MeshExport, MeshFilter,
    testing::Values(FilterCase{"Exported", [](INode*, Object*, SceneExporter&, Kov::Options&) {}, true, true},
                    FilterCase{"UpdateModeNodeNotChanged",
                               [](INode*, Object*, SceneExporter& e, Kov::Options&) { e.updateMode = true; },
                               false, false},
                    FilterCase{"UpdateModeNodeChanged",
                               [](INode* n, Object*, SceneExporter& e, Kov::Options&) {
                                   e.updateMode = true;
                                   e.changedNodes.insert(n);
                               },
                               true, true},
                    FilterCase{"NoObject",
                               [](INode* n, Object*, SceneExporter&, Kov::Options&) {
                                   KovStandin_SetNodeObject(n, nullptr);
                               },
                               false, false},
                    FilterCase{"NotGeometry",
                               [](INode* n, Object*, SceneExporter&, Kov::Options&) {
                                   Retyped(n, HELPER_CLASS_ID, triObjectClassID);
                               },
                               false, false},
                    FilterCase{"BoneWhileBonesOff",
                               [](INode* n, Object*, SceneExporter&, Kov::Options&) {
                                   Retyped(n, GEOMOBJECT_CLASS_ID, kBone);
                               },
                               false, true},
                    FilterCase{"BoneWhileBonesOn",
                               [](INode* n, Object*, SceneExporter&, Kov::Options& o) {
                                   o.bones = true;
                                   Retyped(n, GEOMOBJECT_CLASS_ID, kBone);
                               },
                               true, true},
                    FilterCase{"AlwaysSkippedClass",
                               [](INode* n, Object*, SceneExporter&, Kov::Options& o) {
                                   o.bones = true;
                                   Retyped(n, GEOMOBJECT_CLASS_ID, Class_ID(0x608B1C8F, 0x2F0B0D2D));
                               },
                               false, true},
                    FilterCase{"CannotConvert",
                               [](INode*, Object* obj, SceneExporter&, Kov::Options&) {
                                   KovStandin_SetConversion(obj, KOVSTANDIN_CONVERT_NONE);
                               },
                               false, true},
                    FilterCase{"ConversionGivesNull",
                               [](INode*, Object* obj, SceneExporter&, Kov::Options&) {
                                   KovStandin_SetConversion(obj, KOVSTANDIN_CONVERT_NULL);
                               },
                               false, true},
                    FilterCase{"TemporaryTriangleMesh",
                               [](INode*, Object* obj, SceneExporter&, Kov::Options&) {
                                   KovStandin_SetConversion(obj, KOVSTANDIN_CONVERT_TEMPORARY);
                               },
                               true, true}),
    [](const testing::TestParamInfo<FilterCase>& info) { return std::string(info.param.label); });

TEST_F(MeshExportTest, TemporaryMeshIsDeletedAlsoWhenItHasNoFaces)
{
    Object* obj = nullptr;
    Mesh pointsOnly = MakeMesh({{0, 0, 0}, {1, 0, 0}}, {});
    INode* node = AddMeshNode(L"Points", pointsOnly, &obj);
    KovStandin_SetConversion(obj, KOVSTANDIN_CONVERT_TEMPORARY);
    KovStandin_ClearCalls();

    EXPECT_FALSE(exporter->ExportMesh(node));
    EXPECT_EQ(out.text(), "");
    EXPECT_EQ(KovStandin_Calls(L"DeleteMe").size(), 1u);
    EXPECT_EQ(KovStandin_TemporaryObjectsAlive(), 0);
}

TEST_F(MeshExportTest, TheEvaluatedObjectItselfIsNeverDeleted)
{
    INode* node = AddMeshNode(L"Quad", Quad());
    KovStandin_ClearCalls();
    EXPECT_TRUE(exporter->ExportMesh(node));
    EXPECT_TRUE(KovStandin_Calls(L"DeleteMe").empty());
    EXPECT_EQ(KovStandin_Calls(L"ConvertToType"), std::vector<std::wstring>{L"ConvertToType(\"Quad\", 0)"});
}

TEST(ScopeGuard, RunsWhenTheScopeIsLeftByAnException)
{
    int runs = 0;
    try {
        ScopeGuard guard([&runs]() { ++runs; });
        throw std::runtime_error("left");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(runs, 1);
    {
        ScopeGuard guard([&runs]() { ++runs; });
        guard.dismissed = true;
    }
    EXPECT_EQ(runs, 1) << "a dismissed guard does nothing";
}

// Per-frame export: a static mesh only in the first frame file, a mesh that
// changes at a frame in that frame's file.
TEST_F(MeshExportTest, PerFrameExportWritesAMeshWhenItChanges)
{
    Object* changing = nullptr;
    INode* still = AddMeshNode(L"Still", Quad());
    INode* moving = AddMeshNode(L"Moving", Quad(), &changing);
    KovStandin_SetMesh(changing, 160, Quad(2));
    exporter->animationMode = true;

    const struct {
        TimeValue t;
        bool still, moving;
    } frames[] = {{0, true, true}, {160, false, true}, {320, false, false}};
    for (const auto& frame : frames) {
        exporter->currentTime = frame.t;
        EXPECT_EQ(exporter->ExportMesh(still), frame.still) << frame.t;
        EXPECT_EQ(exporter->ExportMesh(moving), frame.moving) << frame.t;
    }
}

}  // namespace

namespace {

// The node export hands a static mesh to the mesh export and a deforming
// one to the deformable export; each writes inside its node's group, before
// the node's transform.
TEST_F(MeshExportTest, HierarchyPassWritesMeshAndDeformableInTheirGroups)
{
    KovStandin_SetAnimRange(0, 160);
    exporter = std::make_unique<SceneExporter>(GetCOREInterface(), KovStandin_RootNode(), options,
                                               std::set<INode*>());
    exporter->sceneApi = &out.writer;
    options->deformable = true;
    options->transformAnimations = false;

    INode* quad = AddMeshNode(L"Quad", Quad());
    KovStandin_SetNodeTM(quad, 0, Translation(10, 0, 0));
    Object* wave = nullptr;
    AddMeshNode(L"Wave", MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2, 1, 0}}), &wave);
    KovStandin_SetMesh(wave, 160, MakeMesh({{0, 0, 0}, {2, 0, 0}, {0, 1, 0}}, {{0, 1, 2, 1, 0}}));
    KovStandin_SetMeshDeformable(wave, true);

    EXPECT_TRUE(exporter->ExportHierarchy(KovStandin_RootNode(), false));
    EXPECT_BYTES(
        "\n"
        "group \"Quad\" {\n"
        "object \"Quad\" {\n"
        "geometry \"triangles\" {\n"
        "\"vertices\" [ 0 0 0,1 0 0,1 1 0,0 1 0 ] ,\n"
        "\"triangles\" [ 0,1,2,0,2,3 ] ,\n"
        "\"normals\" [ 0 0 1,0 0 1,0 0 1,0 0 1 ] ,\n"
        "}\n"
        "material \"Quad - EmptyMaterial#0 : 0:0:0\" {...}\n"
        "}\n"
        "transform 1 0 0 0 0 1 0 0 0 0 1 0 10 0 0 1\n"
        "}\n"
        "\n"
        "group \"Wave\" {\n"
        "\n"
        "group \"Wave\" {\n"
        "flags 16842752\n"
        "animation \"deformable\" \"Wave_deformable\" {\n"
        "\"start_time\" 0,\n"
        "\"duration\" 0.066,\n"
        "\"duration_org\" 0.066,\n"
        "\"timestamps\" [ 0,33 ] ,\n"
        "}\n"
        "object \"kov_deform_0\" {\n"
        "geometry \"triangles\" {\n"
        "\"vertices\" [ 0 0 0,1 0 0,0 1 0 ] ,\n"
        "\"triangles\" [ 0,1,2 ] ,\n"
        "\"normals\" [ 0 0 1,0 0 1,0 0 1 ] ,\n"
        "}\n"
        "material \"Wave - EmptyMaterial#0 : 0:0:0\" {...}\n"
        "}\n"
        "object \"kov_deform_1\" {\n"
        "geometry \"triangles\" {\n"
        "\"vertices\" [ 0 0 0,2 0 0,0 1 0 ] ,\n"
        "\"triangles\" [ 0,1,2 ] ,\n"
        "\"normals\" [ 0 0 1,0 0 1,0 0 1 ] ,\n"
        "}\n"
        "material \"Wave - EmptyMaterial#0 : 0:0:0\" {...}\n"
        "}\n"
        "}\n"
        "transform 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1\n"
        "}\n",
        kovtest::MaterialsByName(out.text()));
}

}  // namespace
