// Triangle meshes: the consistency checks and their texts, the order of
// object, material and error line, the geometry parameters, definitions and
// instances, and the byte count.
#include "TriangleObject.h"

#include "Material.h"
#include "NodeCapture.h"
#include "SmartMaterial.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

using kov::TriangleObject;
using kovtest::Bytes;
using kovtest::Capture;

// Three vertices and one triangle: a mesh that passes every check.
void OneTriangle(TriangleObject& mesh)
{
    // The coordinates double as test data: three vertices give nine numbers and the triangle three
    // corner indices, and the counts in the messages and byte sizes below follow from these.
    mesh.addVertex(0, 0, 0);
    mesh.addVertex(1, 0, 0);
    mesh.addVertex(0, 1, 0);
    mesh.addTriangle(0, 1, 2);
}

// Expected text for a mesh on which setMaterial was never called. Such a mesh still writes a
// material, unlike one given a null pointer.
const char kDefaultMaterial[] =
    "material \"default\" {\n"
    "surface \"kov_diffuse\" {\n"
    "\"diffuse\" 0.75 0.5 0.5,\n"
    "}\n"
    "flags 4096\n"
    "}\n";

// One row of the table: fill adds data to an empty mesh, and the other fields say what must
// follow. An empty message means that every check passes and no error line may appear. The two
// results are separate because most failed checks still leave the object in the output.
struct ValidationCase {
    const char* label;
    std::function<void(TriangleObject&)> fill;
    const char* message;  // exact text of the failed checks
    bool objectWritten;
};

class Validation : public ::testing::TestWithParam<ValidationCase> {};

// Runs once for each row. The mesh is written first and its message read afterwards, then the same
// text is looked for in the output, so the stored message and the error line cannot drift apart.
TEST_P(Validation, MessageAndWhatIsWritten)
{
    const ValidationCase& c = GetParam();
    TriangleObject mesh("m");
    c.fill(mesh);
    Capture out;
    mesh.write(out.writer);
    const std::string text = out.text();

    EXPECT_EQ(mesh.message(), c.message);
    // Searching backwards from position 0 can match only at the very start, so this is a "starts
    // with" test. Comparing it with the flag also fails a row where an object appears that should
    // not.
    EXPECT_EQ(text.rfind("object \"m\" {\n", 0) == 0, c.objectWritten) << text;
    const std::string errorLine = std::string("#error \"") + c.message + "\"\n";
    if (*c.message) {
        // An ASSERT, because the sizes are unsigned: with a shorter text the subtraction below
        // would wrap round and substr would throw.
        ASSERT_GE(text.size(), errorLine.size());
        EXPECT_EQ(text.substr(text.size() - errorLine.size()), errorLine) << "the error line comes last";
        // find gives the first match. If that is also where the last line begins, there is no
        // earlier error line.
        EXPECT_EQ(text.find("#error"), text.size() - errorLine.size()) << "one error line only";
    } else {
        EXPECT_EQ(text.find("#error"), std::string::npos) << text;
    }
}

// Rows that start with OneTriangle break one rule at a time on an otherwise valid mesh. The rows
// without triangles are the ones that expect no object.
const ValidationCase kValidationCases[] = {
    {"Empty", [](TriangleObject&) {}, "No triangles defined", false},
    {"OneTriangle", OneTriangle, "", true},
    {"UvPairsNotOnePerVertex",
     [](TriangleObject& m) {
         // The message counts single numbers, not pairs or points: one UV pair is 2, three
         // vertices are 9.
         OneTriangle(m);
         m.addUV(0, 0);
     },
     "Number of uvs(2)  does not match vertex count(9)", true},
    {"NormalsNotOnePerVertex",
     [](TriangleObject& m) {
         // Without normal indices, normals are matched to vertices one to one, so one normal for
         // three vertices fails.
         OneTriangle(m);
         m.addNormal(0, 0, 1);
     },
     "Number of normals does not equal number of vertices", true},
    {"NormalIndicesWithoutNormals",
     [](TriangleObject& m) {
         // Three indices do fit the three corners, so the count is right and only the missing
         // normals are reported.
         OneTriangle(m);
         m.addTriangleNormal(0, 0, 0);
     },
     "No normals defined for index", true},
    {"UvIndicesWithoutUvs",
     [](TriangleObject& m) {
         OneTriangle(m);
         m.addTriangleUV(0, 0, 0);
     },
     "No uvs defined for index", true},
    {"NormalIndicesNotOnePerCorner",
     [](TriangleObject& m) {
         // The normal exists here, which leaves the count as the one fault: two calls add 6
         // indices, while the triangle has 3 corners.
         OneTriangle(m);
         m.addNormal(0, 0, 1);
         m.addTriangleNormal(0, 0, 0);
         m.addTriangleNormal(0, 0, 0);
     },
     "Normals count does not match number of triangles 6 vs 3", true},
    {"UvIndicesNotOnePerCorner",
     [](TriangleObject& m) {
         // The same 6 against 3 for UV indices, but this text carries no numbers.
         OneTriangle(m);
         m.addUV(0, 0);
         m.addTriangleUV(0, 0, 0);
         m.addTriangleUV(0, 0, 0);
     },
     "UV index count does not match triangle count", true},
    {"VertexColorsNotOnePerVertex",
     [](TriangleObject& m) {
         // Colors have no index array in these tests, so their count is held against the vertices:
         // one for three fails.
         OneTriangle(m);
         m.addVertexColor(1, 0, 0);
     },
     "VetexColor count does not match number of vertices", true},
    {"NoTrianglesAndBadNormals",
     [](TriangleObject& m) {
         // Two checks fail at once. Their texts are joined with nothing between them, and the
         // missing triangles keep the object out, which bad normals alone do not.
         m.addVertex(0, 0, 0);
         m.addVertex(1, 0, 0);
         m.addVertex(0, 1, 0);
         m.addNormal(0, 0, 1);
     },
     "Number of normals does not equal number of verticesNo triangles defined", false},
    {"EveryCheckFailsInOrder",
     [](TriangleObject& m) {
         // One vertex with two of everything else fails each per-vertex count: 2 normals, 4 UV
         // numbers against 3 vertex numbers, 2 colors. The expected text fixes the order as
         // normals, UVs, colors, triangles; moving a check changes the message.
         m.addVertex(0, 0, 0);
         m.addNormal(0, 0, 1);
         m.addNormal(0, 0, 1);
         m.addUV(0, 0);
         m.addUV(1, 1);
         m.addVertexColor(1, 0, 0);
         m.addVertexColor(1, 0, 0);
     },
     "Number of normals does not equal number of vertices"
     "Number of uvs(4)  does not match vertex count(3)"
     "VetexColor count does not match number of vertices"
     "No triangles defined",
     false},
    {"PerCornerIndicesNeedNoPerVertexCounts",
     [](TriangleObject& m) {
         // One normal and one UV pair would fail for three vertices, but with an index for each
         // corner all three corners can share entry 0.
         OneTriangle(m);
         m.addNormal(0, 0, 1);
         m.addTriangleNormal(0, 0, 0);
         m.addUV(0, 0);
         m.addTriangleUV(0, 0, 0);
     },
     "", true},
};

INSTANTIATE_TEST_SUITE_P(TriangleObject, Validation, ::testing::ValuesIn(kValidationCases),
                         [](const ::testing::TestParamInfo<ValidationCase>& info) {
                             // The label becomes the last part of the test's name, so gtest needs
                             // it to be unique and made of letters and digits, without spaces.
                             return info.param.label;
                         });

TEST(TriangleObjectWrite, ObjectGeometryAndMaterial)
{
    TriangleObject mesh("m");
    OneTriangle(mesh);
    Capture out;
    mesh.write(out.writer);
    // Numbers within a vertex are parted by spaces and vertices by commas, while triangle indices
    // are a flat list with commas. The material stands inside the object, after the geometry.
    EXPECT_EQ(out.text(), std::string("object \"m\" {\n"
                                      "geometry \"triangles\" {\n"
                                      "\"vertices\" [ 0 0 0,1 0 0,0 1 0 ] ,\n"
                                      "\"triangles\" [ 0,1,2 ] ,\n"
                                      "}\n") +
                              kDefaultMaterial + "}\n");
    EXPECT_EQ(mesh.message(), "");
}

TEST(TriangleObjectWrite, ErrorLineFollowsTheObject)
{
    TriangleObject mesh("m");
    OneTriangle(mesh);
    // Both values are exact in binary, so their printed form has no rounding to allow for. The
    // mismatched UVs are still written in full, and the error line comes after the object's
    // closing brace.
    mesh.addUV(0.5f, 0.25f);
    Capture out;
    mesh.write(out.writer);
    EXPECT_EQ(out.text(), std::string("object \"m\" {\n"
                                      "geometry \"triangles\" {\n"
                                      "\"vertices\" [ 0 0 0,1 0 0,0 1 0 ] ,\n"
                                      "\"triangles\" [ 0,1,2 ] ,\n"
                                      "\"uv_tex\" [ 0.5,0.25 ] ,\n"
                                      "}\n") +
                              kDefaultMaterial +
                              "}\n"
                              "#error \"Number of uvs(2)  does not match vertex count(9)\"\n");
}

TEST(TriangleObjectWrite, WithoutTrianglesOnlyTheErrorLine)
{
    TriangleObject mesh("m");
    Capture out;
    mesh.write(out.writer);
    EXPECT_EQ(out.text(), "#error \"No triangles defined\"\n");
}

TEST(TriangleObjectWrite, EveryArrayInItsPlace)
{
    TriangleObject mesh("m");
    OneTriangle(mesh);
    // Each index array is expected ahead of the data it points into: triangles_uv before uv_tex,
    // triangles_norm before normals. The single normal is valid because all three corners use
    // index 0.
    mesh.addTriangleUV(0, 1, 2);
    mesh.addUV(0, 0);
    mesh.addUV(1, 0);
    mesh.addUV(0, 1);
    mesh.addTriangleNormal(0, 0, 0);
    mesh.addNormal(0, 0, 1);
    mesh.addVertexColor(1, 0, 0);
    mesh.addVertexColor(0, 1, 0);
    mesh.addVertexColor(0, 0, 1);
    // Replaces the default material. Nothing is set on it beyond the name, so the color, lumen and
    // power lines below are its initial values.
    auto material = std::make_shared<kov::AreaLightMaterial>("lamp");
    mesh.setMaterial(material);
    Capture out;
    mesh.write(out.writer);
    EXPECT_EQ(out.text(),
              "object \"m\" {\n"
              "geometry \"triangles\" {\n"
              "\"vertices\" [ 0 0 0,1 0 0,0 1 0 ] ,\n"
              "\"triangles\" [ 0,1,2 ] ,\n"
              "\"triangles_uv\" [ 0,1,2 ] ,\n"
              "\"uv_tex\" [ 0,0,1,0,0,1 ] ,\n"
              "\"triangles_norm\" [ 0,0,0 ] ,\n"
              "\"normals\" [ 0 0 1 ] ,\n"
              "\"vcolors\" [ 1 0 0,0 1 0,0 0 1 ] ,\n"
              "}\n"
              "material \"lamp\" {\n"
              "surface \"kov_mesh_light\" {\n"
              "\"color\" 1 1 1,\n"
              "\"lumen\" off,\n"
              "\"power\" 100,\n"
              "}\n"
              "flags 4096\n"
              "}\n"
              "}\n");
}

// The form a scene file gets: the arrays as binary blocks.
TEST(TriangleObjectWrite, BinaryArrays)
{
    TriangleObject mesh("m");
    OneTriangle(mesh);
    // The argument switches the capture to binary arrays; names, braces and the material stay
    // text.
    Capture out(true);
    mesh.write(out.writer);
    // After the lead bytes and a letter comes a 32-bit count, low byte first, then the values: 9
    // floats in 36 bytes, 3 integers in 12. The count is of values, not bytes or vertices. The
    // literal is split before "c" because a hex escape takes every hex digit that follows, and it
    // goes through Bytes because a plain string conversion would stop at the first zero byte.
    EXPECT_EQ(out.text(), Bytes("object \"m\" {\n"
                                "geometry \"triangles\" {\n"
                                "\"vertices\" [ \x01\x02\x03"
                                "c\x09\0\0\0"
                                "\0\0\0\0\0\0\0\0\0\0\0\0"
                                "\0\0\x80\x3f\0\0\0\0\0\0\0\0"
                                "\0\0\0\0\0\0\x80\x3f\0\0\0\0"
                                "] ,\n"
                                "\"triangles\" [ \x01\x02\x03"
                                "i\x03\0\0\0"
                                "\0\0\0\0\x01\0\0\0\x02\0\0\0"
                                "] ,\n"
                                "}\n") +
                              kDefaultMaterial + "}\n");
}

TEST(TriangleObjectWrite, EmptyMaterialPointerWritesNoMaterial)
{
    TriangleObject mesh("m");
    OneTriangle(mesh);
    // A null pointer takes the default material away instead of restoring it.
    mesh.setMaterial(nullptr);
    Capture out;
    mesh.write(out.writer);
    EXPECT_EQ(out.text(),
              "object \"m\" {\n"
              "geometry \"triangles\" {\n"
              "\"vertices\" [ 0 0 0,1 0 0,0 1 0 ] ,\n"
              "\"triangles\" [ 0,1,2 ] ,\n"
              "}\n"
              "}\n");
}

// Mesh names, material names and texture paths with line breaks, quotes or
// bytes of 0x80 and above reach the scene in the hexadecimal name form.
TEST(TriangleObjectWrite, NamesGoThroughTheNameRule)
{
    // One special byte turns the whole name into hexadecimal, unquoted and after xX: l, i, d, line
    // break, quote, 2, quote give 6c 69 64 0a 22 32 22.
    TriangleObject mesh("lid\n\"2\"");
    OneTriangle(mesh);
    auto material = std::make_shared<kov::SmartMaterial>("\xe9t\xe9");
    // The texture also changes the material's form: the shaders become numbered definitions, the
    // texture first so that shader 2 can refer to it as 1, and the surface line names shader 2.
    material->setDiffuseTexture("C:/\xe9.png");
    mesh.setMaterial(material);
    Capture out;
    mesh.write(out.writer);
    EXPECT_EQ(out.text(),
              "object xX6c69640a223222 {\n"
              "geometry \"triangles\" {\n"
              "\"vertices\" [ 0 0 0,1 0 0,0 1 0 ] ,\n"
              "\"triangles\" [ 0,1,2 ] ,\n"
              "}\n"
              "material xXe974e9 {\n"
              "#define shader 1 texture2_rgb {\n"
              "\"uv_projection\" 4,\n"
              "\"texture\" xX433a2fe92e706e67,\n"
              "\"uv_scale_u\" 1,\n"
              "\"uv_scale_v\" 1,\n"
              "\"blend_color\" off,\n"
              "\"default_color\" 0.75 0.5 0.5,\n"
              "}\n"
              "#define shader 2 kov_diffuse {\n"
              "\"diffuse\" ! 1,\n"
              "\"diffuse\" 0.75 0.5 0.5,\n"
              "}\n"
              "surface 2\n"
              "flags 4096\n"
              "}\n"
              "}\n");
}

TEST(TriangleObjectDefine, DefinitionThenInstances)
{
    TriangleObject mesh("m");
    OneTriangle(mesh);
    Capture out;
    mesh.define(out.writer);
    EXPECT_EQ(out.text(),
              "#define object \"m\" {\n"
              "id 1\n"
              "geometry \"triangles\" {\n"
              "\"vertices\" [ 0 0 0,1 0 0,0 1 0 ] ,\n"
              "\"triangles\" [ 0,1,2 ] ,\n"
              "}\n"
              "}\n")
        << "no material in a definition";
    // From here the mesh is known by its id and counts no array bytes, so the writes that follow
    // refer to the definition and do not repeat the arrays.
    EXPECT_TRUE(mesh.isDefined());
    EXPECT_EQ(mesh.instanceId(), 1);
    EXPECT_EQ(mesh.byteSize(), 0u);

    const std::string instance = std::string(
                                     "object \"m\" {\n"
                                     "geometry \"instance\" {\n"
                                     "\"id\" 1,\n"
                                     "}\n") +
                                 kDefaultMaterial + "}\n";
    // A fresh writer that never saw the definition still gets id 1, since the mesh keeps its own
    // id. The material, absent from the definition, comes with each instance.
    Capture again;
    mesh.write(again.writer);
    mesh.write(again.writer);
    EXPECT_EQ(again.text(), instance + instance);
}

TEST(TriangleObjectDefine, DefinitionsTakeTheWritersNextId)
{
    // Both meshes share one writer. With an id counted by each mesh, the second would also get 1.
    Capture out;
    TriangleObject first("a");
    TriangleObject second("b");
    OneTriangle(first);
    OneTriangle(second);
    first.define(out.writer);
    second.define(out.writer);
    EXPECT_EQ(first.instanceId(), 1);
    EXPECT_EQ(second.instanceId(), 2);
}

TEST(TriangleObjectDefine, DefinedMeshRepeatsTheEarlierMessage)
{
    TriangleObject mesh("m");
    OneTriangle(mesh);
    mesh.addVertexColor(1, 0, 0);
    Capture out;
    // This write has to come before define, after which the arrays no longer count. The later
    // instance must still report the color mismatch found while the data was there.
    mesh.write(out.writer);
    mesh.define(out.writer);
    Capture again;
    mesh.write(again.writer);
    const std::string text = again.text();
    EXPECT_EQ(text.rfind("object \"m\" {\ngeometry \"instance\" {\n", 0), 0u) << text;
    // The leading brace makes the comparison also prove that the error line directly follows the
    // object's end.
    const std::string errorLine = "}\n#error \"VetexColor count does not match number of vertices\"\n";
    EXPECT_EQ(text.substr(text.size() - errorLine.size()), errorLine);
}

TEST(TriangleObject, ByteSizeCountsEveryArray)
{
    TriangleObject mesh("m");
    OneTriangle(mesh);
    mesh.addUV(0, 0);
    mesh.addUV(1, 0);
    mesh.addUV(0, 1);
    // Every number takes four bytes: 9 vertex values, 3 indices and 6 UV values are 18, times 4 is
    // 72.
    EXPECT_EQ(mesh.byteSize(), 72u);

    mesh.addTriangleUV(0, 1, 2);
    mesh.addNormal(0, 0, 1);
    mesh.addTriangleNormal(0, 0, 0);
    mesh.addVertexColor(1, 1, 1);
    // Each of the four calls adds three more values, so 48 bytes on top, 120 in all.
    EXPECT_EQ(mesh.byteSize(), 72u + 4 * (3 + 3 + 3 + 3));
}

}  // namespace
