// Deformable export: frames, times and duration of the sampled range, frames
// that give no mesh, cancelling, animations per material entry, the
// temporary triangle-mesh object of every frame.
#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "DeformableAnimation.h"
#include "ExportDeformable.h"
#include "Material.h"
#include "MeshParts.h"
#include "MeshTestSupport.h"
#include "SceneText.h"
#include "NodeMaterials.h"
#include "SmartMaterial.h"
#include "TriangleObject.h"
#include "VertexNormals.h"

namespace {

using kovtest::MakeMesh;
using kovtest::MeshExportTest;

// A triangle whose top corner is at height `top`, wearing material id `id`;
// with `second`, a second triangle beside it wearing id 1.
Mesh Triangle(float top, bool second = false)
{
    // All four corners are handed over even when only one triangle uses them. Corner 3 then
    // belongs to no face, and the expected texts below list three vertices, so an unused corner is
    // not written.
    std::vector<kovtest::TestFace> faces = {{0, 1, 2, 1, 0}};
    // The second triangle shares the edge between corners 1 and 2 and winds the same way round, so
    // both face +z and lie in one smoothing group.
    if (second) faces.push_back({1, 3, 2, 1, 1});
    return MakeMesh({{0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, top, 0.0f}, {1.0f, top, 0.0f}}, faces);
}

// What one written animation holds, in short: its duration, its timestamps
// and the names of its frame meshes.
struct Summary {
    std::string duration;
    std::string timestamps;
    std::vector<std::string> frames;
};

// Reads the values back out of the written text. A pattern that finds nothing leaves its field
// empty, so a missing array shows up as a failed comparison in the test.
Summary Summarise(const std::string& text)
{
    Summary s;
    std::smatch m;
    // The closing quote after duration keeps this from matching "duration_org", which is written
    // beside it.
    if (std::regex_search(text, m, std::regex("\"duration\" ([^,]*),"))) s.duration = m[1];
    // Long arrays are wrapped: the list without its line breaks and blanks.
    if (std::regex_search(text, m, std::regex("\"timestamps\" \\[([^\\]]*)\\]")))
        for (char c : m[1].str())
            if (c != '\n' && c != ' ') s.timestamps += c;
    // The iterator keeps a pointer to the expression, so it needs a named object that outlives the
    // loop. A minus sign is accepted so that a negative index would show up in the list rather
    // than vanish from it.
    const std::regex name("object \"(kov_deform_-?[0-9]+)\"");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), name); it != std::sregex_iterator(); ++it)
        s.frames.push_back((*it)[1]);
    return s;
}

// Both ends are included: Names(0, 9, 3) gives nine names, 0 to 2 and 4 to 9. The default skip of
// -1 drops nothing from a range that starts at 0 or above.
std::vector<std::string> Names(int from, int to, int skip = -1)
{
    std::vector<std::string> names;
    for (int i = from; i <= to; ++i)
        if (i != skip) names.push_back("kov_deform_" + std::to_string(i));
    return names;
}

class DeformableTest : public MeshExportTest {
protected:
    // A node whose triangle rises by one at every frame of 10 ticks.
    INode* AddRising(const wchar_t* name, int frames, Object** object = nullptr)
    {
        INode* node = AddMeshNode(name, Triangle(1), object);
        // The object is fetched through the node because the caller may pass no pointer to receive
        // it.
        Object* obj = node->EvalWorldState(0, TRUE).obj;
        // Frame f is keyed at f * 10 with its top at 1 + f, so frame 3 lies at time 30 and is 4
        // high. Frame 0 was already set by AddMeshNode.
        for (int f = 1; f < frames; ++f) KovStandin_SetMesh(obj, f * 10, Triangle(1.0f + f));
        return node;
    }

    // Samples the node every 10 ticks, the spacing AddRising uses, and writes each resulting
    // animation into a capture of its own, so that a summary never mixes two animations.
    std::vector<Summary> Run(INode* node, TimeValue start, TimeValue end)
    {
        DeformExportJob job(node, start, end, 0, 10, GetCOREInterface(), options);
        std::vector<Summary> result;
        for (const auto& animation : job.Run()) {
            kovtest::Capture capture;
            animation->write(capture.writer);
            result.push_back(Summarise(capture.text()));
        }
        return result;
    }
};

TEST_F(DeformableTest, TwoFramesWrittenInFull)
{
    // Both ends of the range are sampled: times 0 and 10 give two frames, stamped 0 and 33, and a
    // duration of 2 * 0.033 = 0.066.
    INode* node = AddRising(L"Tri", 2);
    exporter->startTime = 0;
    exporter->endTime = 10;
    exporter->ticksPerFrame = 10;
    EXPECT_TRUE(exporter->ExportDeformable(node));
    EXPECT_BYTES(
        "\ngroup \"Tri\" {\n"
        "flags 16842752\n"
        "animation \"deformable\" \"Tri_deformable\" {\n"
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
        "material \"Tri - EmptyMaterial#0 : 0:0:0\" {...}\n"
        "}\n"
        "object \"kov_deform_1\" {\n"
        "geometry \"triangles\" {\n"
        "\"vertices\" [ 0 0 0,1 0 0,0 2 0 ] ,\n"
        "\"triangles\" [ 0,1,2 ] ,\n"
        "\"normals\" [ 0 0 1,0 0 1,0 0 1 ] ,\n"
        "}\n"
        "material \"Tri - EmptyMaterial#0 : 0:0:0\" {...}\n"
        "}\n"
        "}\n",
        kovtest::MaterialsByName(out.text()));
}

TEST_F(DeformableTest, FramesTimesAndDurationOfTheRange)
{
    INode* node = AddRising(L"Tri", 11);
    // The duration is (end / 10 + 1) * 0.033 with the fraction kept, while sampling stops at the
    // last whole step inside the range. An end of 100 gives 11 * 0.033 = 0.363; an end of 25 gives
    // 3.5 * 0.033 = 0.1155 but samples only 0, 10 and 20.
    const struct {
        TimeValue end;
        const char* duration;
        const char* timestamps;
        int lastFrame;
    } cases[] = {
        {100, "0.363", "0,33,66,99,132,165,198,231,264,297,330", 10},
        // 3.5 frames long, three sampled.
        {25, "0.1155", "0,33,66", 2},
        {0, "0.033", "0", 0},
    };
    for (const auto& c : cases) {
        const std::vector<Summary> animations = Run(node, 0, c.end);
        ASSERT_EQ(animations.size(), 1u) << c.end;
        EXPECT_EQ(animations[0].duration, c.duration) << c.end;
        EXPECT_EQ(animations[0].timestamps, c.timestamps) << c.end;
        EXPECT_EQ(animations[0].frames, Names(0, c.lastFrame)) << c.end;
    }
}

TEST_F(DeformableTest, StartAfterEndSamplesNothing)
{
    // The false result goes with an empty text: not even the group around the animation is opened
    // when there are no frames.
    INode* node = AddRising(L"Tri", 2);
    EXPECT_TRUE(Run(node, 20, 10).empty());
    exporter->startTime = 20;
    exporter->endTime = 10;
    EXPECT_FALSE(exporter->ExportDeformable(node));
    EXPECT_EQ(out.text(), "");
}

TEST_F(DeformableTest, FrameWithoutMeshKeepsTheLaterIndices)
{
    Object* obj = nullptr;
    INode* node = AddRising(L"Tri", 10, &obj);
    // An empty mesh takes the place of frame 3. Its timestamp, 99, and its name drop out together,
    // frame 4 keeps 132 and its own number, and the duration still counts ten frames.
    KovStandin_SetMesh(obj, 30, Mesh());
    const std::vector<Summary> animations = Run(node, 0, 90);
    ASSERT_EQ(animations.size(), 1u);
    EXPECT_EQ(animations[0].timestamps, "0,33,66,132,165,198,231,264,297");
    EXPECT_EQ(animations[0].frames, Names(0, 9, 3));
    EXPECT_EQ(animations[0].duration, "0.33");
}

TEST_F(DeformableTest, CancelKeepsTheFramesGatheredAndTheFullDuration)
{
    INode* node = AddRising(L"Tri", 10);
    // The fourth query cancels and three frames survive, which fits one query per frame, made
    // before that frame is gathered. The duration comes from the requested range, not from the
    // frames kept: 10 * 0.033.
    KovStandin_SetCancelOnQuery(4);
    const std::vector<Summary> animations = Run(node, 0, 90);
    ASSERT_EQ(animations.size(), 1u);
    EXPECT_EQ(animations[0].frames, Names(0, 2));
    EXPECT_EQ(animations[0].timestamps, "0,33,66");
    EXPECT_EQ(animations[0].duration, "0.33");
}

TEST_F(DeformableTest, SecondMaterialFromFrameFiveStartsItsOwnAnimation)
{
    Object* obj = nullptr;
    INode* node = AddRising(L"Tri", 10, &obj);
    // Material id 1 first appears at time 50, when these meshes replace the single triangles of
    // AddRising.
    for (int f = 5; f < 10; ++f) KovStandin_SetMesh(obj, f * 10, Triangle(1.0f + f, true));
    Mtl* multi = KovStandin_AddMaterial(L"Multi", Class_ID(0x200, 0));
    KovStandin_SetSubMaterialCount(multi, 2);
    // Slots follow the faces' material ids: id 0 wears "First" and id 1 wears "Second".
    KovStandin_SetSubMaterial(multi, 0, KovStandin_AddMaterial(L"First", Class_ID(2, 0)));
    KovStandin_SetSubMaterial(multi, 1, KovStandin_AddMaterial(L"Second", Class_ID(2, 0)));
    KovStandin_SetNodeMaterial(node, multi);

    // The job is run by hand here, since Run keeps only summaries and the material names have to
    // be looked up in the full texts.
    DeformExportJob job(node, 0, 90, 0, 10, GetCOREInterface(), options);
    const auto animations = job.Run();
    ASSERT_EQ(animations.size(), 2u);
    std::vector<std::string> texts;
    for (const auto& animation : animations) {
        kovtest::Capture capture;
        animation->write(capture.writer);
        texts.push_back(capture.text());
    }
    EXPECT_EQ(Summarise(texts[0]).frames, Names(0, 9));
    // The later animation keeps the frame numbers and times of the whole range, starting at 5 * 33
    // = 165, and its duration is the full 0.33 rather than the length of its five frames.
    EXPECT_EQ(Summarise(texts[1]).frames, Names(5, 9));
    EXPECT_EQ(Summarise(texts[1]).timestamps, "165,198,231,264,297");
    EXPECT_EQ(Summarise(texts[1]).duration, "0.33");
    EXPECT_NE(texts[0].find("material \"First\""), std::string::npos);
    EXPECT_NE(texts[1].find("material \"Second\""), std::string::npos);
    EXPECT_EQ(texts[1].find("material \"First\""), std::string::npos);
}

TEST_F(DeformableTest, EveryFramesTemporaryMeshIsDeleted)
{
    Object* obj = nullptr;
    INode* node = AddRising(L"Tri", 3, &obj);
    KovStandin_SetConversion(obj, KOVSTANDIN_CONVERT_TEMPORARY);
    // Cleared after the setup, so that the log holds only the calls of the export.
    KovStandin_ClearCalls();
    ASSERT_EQ(Run(node, 0, 20).size(), 1u);
    EXPECT_EQ(KovStandin_Calls(L"ConvertToType"),
              (std::vector<std::wstring>{L"ConvertToType(\"Tri\", 0)", L"ConvertToType(\"Tri\", 10)",
                                         L"ConvertToType(\"Tri\", 20)"}));
    // Three conversions need three deletions; the count of living objects then shows that each
    // temporary mesh was among them.
    EXPECT_EQ(KovStandin_Calls(L"DeleteMe").size(), 3u);
    EXPECT_EQ(KovStandin_TemporaryObjectsAlive(), 0);
}

TEST_F(DeformableTest, EntryMeshIsTempWithoutAMaterialOfItsOwn)
{
    Mesh mesh = Triangle(1);
    INode* node = AddMeshNode(L"Tri", mesh);
    auto materials = NodeMaterials::Create(mesh, node, 0);
    const std::vector<VertexNormal> normals = ComputeVertexNormals(mesh);
    // The table has one bucket per mesh vertex, so its size must come from the same mesh the part
    // is built from.
    SplitVertexTable table(std::uint32_t(mesh.getNumVerts()));
    DeformExportJob job(node, 0, 0, 0, 10, GetCOREInterface(), options);

    const auto part = job.BuildEntryMesh(mesh, 0, *materials, table, normals, kovtest::Translation(0, 0, 5));
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->name(), "temp");
    // The plain diffuse every triangle object starts with, not the entry's:
    // the animation gives the material.
    EXPECT_NE(dynamic_cast<kov::Diffuse*>(part->material().get()), nullptr);
    EXPECT_EQ(part->material()->shaderType(), "kov_diffuse");
    // BuildEntryMesh leaves its records in the table, unlike ExportMeshPart, which hands it back
    // empty. Whoever calls it for several entries has to clear the table in between.
    EXPECT_NE(table.Bucket(0), nullptr) << "the run clears the table";
    table.Clear();
    // The node has no material and the faces all carry id 0, so there is nothing to build for
    // entry 1 and the result is null.
    EXPECT_EQ(job.BuildEntryMesh(mesh, 1, *materials, table, normals, kovtest::Translation(0, 0, 5)),
              nullptr);
    EXPECT_EQ(out.text(), "") << "nothing is written";
}

TEST_F(DeformableTest, EachFrameInTheNodesOwnSpace)
{
    // The node moves between the frames; its object sits 1 above it.
    INode* node = AddRising(L"Tri", 2);
    // The node moves by 5 in x between the frames, and that must not reach the vertices; the
    // object offset of 1 in z must.
    KovStandin_SetNodeTM(node, 0, kovtest::Translation(0, 0, 0));
    KovStandin_SetNodeTM(node, 10, kovtest::Translation(5, 0, 0));
    KovStandin_SetObjectOffset(node, kovtest::Translation(0, 0, 1));

    DeformExportJob job(node, 0, 10, 0, 10, GetCOREInterface(), options);
    const auto animations = job.Run();
    ASSERT_EQ(animations.size(), 1u);
    kovtest::Capture capture;
    animations[0]->write(capture.writer);
    const std::string text = capture.text();
    // The x values stay at 0 and 1 in both frames and z is 1. Only the height of the top corner, 1
    // and then 2, tells the frames apart, which lets the order be checked.
    const size_t first = text.find("\"vertices\" [ 0 0 1,1 0 1,0 1 1 ] ,");
    const size_t second = text.find("\"vertices\" [ 0 0 1,1 0 1,0 2 1 ] ,");
    EXPECT_TRUE(first != std::string::npos && second != std::string::npos && first < second) << text;
}

TEST_F(DeformableTest, ObjectsThatGiveNoFrames)
{
    const Class_ID bone(0x28BF6E8D, 0x2ECCA840);
    // Bones are switched on in the first and last rows so that the bone option cannot be what
    // rejects the object: the superclass does it in one, the class id in the other.
    const struct {
        const char* label;
        SClass_ID superClass;
        Class_ID classId;
        bool bones;
        size_t animations;
    } cases[] = {
        {"not geometry", HELPER_CLASS_ID, triObjectClassID, true, 0},
        {"bone while bones are off", GEOMOBJECT_CLASS_ID, bone, false, 0},
        {"bone while bones are on", GEOMOBJECT_CLASS_ID, bone, true, 1},
        {"always skipped class", GEOMOBJECT_CLASS_ID, Class_ID(0x608B1C8F, 0x2F0B0D2D), true, 0},
    };
    for (const auto& c : cases) {
        INode* node = KovStandin_AddNode(L"Tri");
        Object* obj = KovStandin_AddMeshObject(L"Tri", c.superClass, c.classId);
        KovStandin_SetMesh(obj, 0, Triangle(1));
        KovStandin_SetNodeObject(node, obj);
        // The job shares this options object, so the flag has to be set before Run. The lone mesh
        // at time 0 serves all three sampled times, and they still make one animation.
        options->bones = c.bones;
        EXPECT_EQ(Run(node, 0, 20).size(), c.animations) << c.label;
    }
}

TEST_F(DeformableTest, UpdateModeSkipsUnchangedNodes)
{
    INode* node = AddRising(L"Tri", 2);
    // Nothing was added to changedNodes, so the node counts as unchanged although its mesh does
    // vary over time.
    exporter->updateMode = true;
    EXPECT_FALSE(exporter->ExportDeformable(node));
    EXPECT_EQ(out.text(), "");
}

}  // namespace
