// Materials: the shader text of each kind, the define-or-reference protocol
// and the clamping of colours.
#include "Material.h"

#include "NodeCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>

namespace {

using kovtest::Capture;

// A case holds a function that builds its material instead of the material itself. The table is
// static and shared, so each run gets a fresh object, and setters called inside the function
// cannot leak into another case.
struct ShaderCase {
    const char* label;
    std::function<std::shared_ptr<kov::Material>()> make;
    const char* shaderType;
    const char* text;  // the whole material block, written in place
};

class MaterialShader : public ::testing::TestWithParam<ShaderCase> {};

// Both the reported shader type and the complete captured output are compared, so a stray
// character or a missing newline fails the case. The last check pins that write alone leaves the
// material undefined; define is what changes that, as the protocol tests below show.
TEST_P(MaterialShader, WritesItsBlock)
{
    const ShaderCase& c = GetParam();
    std::shared_ptr<kov::Material> material = c.make();
    EXPECT_EQ(material->shaderType(), c.shaderType);
    Capture out;
    material->write(out.writer);
    EXPECT_EQ(out.text(), c.text);
    EXPECT_FALSE(material->isDefined());
}

// The expected texts are whole blocks, so order counts: parameters, the closing brace of the
// surface, then the flags line. In the curve blocks the shaders come before their use, because "!
// 2" and "surface 3" refer to ids that the preceding #define lines introduce.
const ShaderCase kShaderCases[] = {
    {"Diffuse", [] { return std::make_shared<kov::Diffuse>("d"); }, "kov_diffuse",
     "material \"d\" {\n"
     "surface \"kov_diffuse\" {\n"
     "\"diffuse\" 0.75 0.5 0.5,\n"
     "}\n"
     "flags 4096\n"
     "}\n"},
    {"DiffuseColorIsClamped",
     [] {
         auto m = std::make_shared<kov::Diffuse>("d");
         // One channel below the range, one above and one inside: -0.5 becomes 0, 2.0 becomes 1
         // and 0.3 passes through unchanged.
         m->setColor(-0.5f, 2.0f, 0.3f);
         return m;
     },
     "kov_diffuse",
     "material \"d\" {\n"
     "surface \"kov_diffuse\" {\n"
     "\"diffuse\" 0 1 0.3,\n"
     "}\n"
     "flags 4096\n"
     "}\n"},
    {"DiffuseWithVertexColor",
     [] {
         auto m = std::make_shared<kov::Diffuse>("d");
         // The constant colour line stays. A second "diffuse" entry follows it and binds the
         // parameter to a nested vertex_color shader with its own default of 0.8.
         m->setUseVertexColor(true);
         return m;
     },
     "kov_diffuse",
     "material \"d\" {\n"
     "surface \"kov_diffuse\" {\n"
     "\"diffuse\" 0.75 0.5 0.5,\n"
     "\"diffuse\" ! \"vertex_color\" {\n"
     "\"default_color\" 0.8 0.8 0.8,\n"
     "},\n"
     "}\n"
     "flags 4096\n"
     "}\n"},
    {"Curve", [] { return std::make_shared<kov::CurveMaterial>("hair"); }, "kov_diffuse",
     "material \"hair\" {\n"
     "#define shader 1 vertex_color {\n"
     "}\n"
     "#define shader 2 kov_curve_randomize {\n"
     "\"map\" 0.75 0.5 0.5,\n"
     "\"hue\" 0.1,\n"
     "\"value\" 0.1,\n"
     "}\n"
     "#define shader 3 kov_diffuse {\n"
     "\"diffuse\" ! 2,\n"
     "}\n"
     "surface 3\n"
     "flags 4096\n"
     "}\n"},
    {"CurveWithVertexColor",
     [] {
         auto m = std::make_shared<kov::CurveMaterial>("hair");
         // Shader 1 is defined whether or not this is set, so the ids stay 1 to 3. What changes is
         // the "map" line, which refers to shader 1 here instead of holding the constant 0.75 0.5
         // 0.5.
         m->setUseVertexColor(true);
         // Hue 2.5 and value -0.25 lie outside 0 to 1 and must appear as given; the clamping of
         // diffuse colours does not apply to these two.
         m->setHue(2.5f);
         m->setValue(-0.25f);
         return m;
     },
     "kov_diffuse",
     "material \"hair\" {\n"
     "#define shader 1 vertex_color {\n"
     "}\n"
     "#define shader 2 kov_curve_randomize {\n"
     "\"map\" ! 1,\n"
     "\"hue\" 2.5,\n"
     "\"value\" -0.25,\n"
     "}\n"
     "#define shader 3 kov_diffuse {\n"
     "\"diffuse\" ! 2,\n"
     "}\n"
     "surface 3\n"
     "flags 4096\n"
     "}\n"},
    {"AreaLight", [] { return std::make_shared<kov::AreaLightMaterial>("lamp"); }, "kov_mesh_light",
     "material \"lamp\" {\n"
     "surface \"kov_mesh_light\" {\n"
     "\"color\" 1 1 1,\n"
     "\"lumen\" off,\n"
     "\"power\" 100,\n"
     "}\n"
     "flags 4096\n"
     "}\n"},
    {"AreaLightInLumenUnclamped",
     [] {
         auto m = std::make_shared<kov::AreaLightMaterial>("lamp");
         // A light may be brighter than 1, so 2 is written as 2, where a Diffuse would have
         // written 1.
         m->setColor(2.0f, 2.0f, 2.0f);
         // One call changes two lines: "lumen" turns from off to on, and "power" takes 1500 in
         // place of the default 100.
         m->setLumen(1500.0f);
         return m;
     },
     "kov_mesh_light",
     "material \"lamp\" {\n"
     "surface \"kov_mesh_light\" {\n"
     "\"color\" 2 2 2,\n"
     "\"lumen\" on,\n"
     "\"power\" 1500,\n"
     "}\n"
     "flags 4096\n"
     "}\n"},
};

// The label becomes the suffix of the test name. GoogleTest accepts letters, digits and
// underscores there and needs every name to be unique, so a new label must keep to that.
INSTANTIATE_TEST_SUITE_P(Materials, MaterialShader, ::testing::ValuesIn(kShaderCases),
                         [](const ::testing::TestParamInfo<ShaderCase>& info) { return info.param.label; });

// An undefined material has no earlier block to refer to, so a second write repeats everything.
// The references move with the ids: "diffuse" points to 5 and the surface to 6, where the first
// block had 2 and 3.
TEST(MaterialProtocol, WithoutDefineEveryWriteIsAWholeBlock)
{
    kov::CurveMaterial material("hair");
    Capture out;
    material.write(out.writer);
    material.write(out.writer);
    // The second block defines new shaders: ids run on within one output.
    EXPECT_EQ(out.text(),
              "material \"hair\" {\n"
              "#define shader 1 vertex_color {\n"
              "}\n"
              "#define shader 2 kov_curve_randomize {\n"
              "\"map\" 0.75 0.5 0.5,\n"
              "\"hue\" 0.1,\n"
              "\"value\" 0.1,\n"
              "}\n"
              "#define shader 3 kov_diffuse {\n"
              "\"diffuse\" ! 2,\n"
              "}\n"
              "surface 3\n"
              "flags 4096\n"
              "}\n"
              "material \"hair\" {\n"
              "#define shader 4 vertex_color {\n"
              "}\n"
              "#define shader 5 kov_curve_randomize {\n"
              "\"map\" 0.75 0.5 0.5,\n"
              "\"hue\" 0.1,\n"
              "\"value\" 0.1,\n"
              "}\n"
              "#define shader 6 kov_diffuse {\n"
              "\"diffuse\" ! 5,\n"
              "}\n"
              "surface 6\n"
              "flags 4096\n"
              "}\n");
}

// define writes the full block once, under #define and after an empty line, and marks the material
// as defined. From then on write emits a single line with the name, which is why define has to
// come first in the output.
TEST(MaterialProtocol, AfterDefineOnlyReferences)
{
    kov::Diffuse material("d");
    Capture out;
    material.define(out.writer);
    EXPECT_TRUE(material.isDefined());
    material.write(out.writer);
    material.write(out.writer);
    EXPECT_EQ(out.text(),
              "\n#define material \"d\" {\n"
              "surface \"kov_diffuse\" {\n"
              "\"diffuse\" 0.75 0.5 0.5,\n"
              "}\n"
              "flags 4096\n"
              "}\n"
              "material \"d\"\n"
              "material \"d\"\n");
}

TEST(ClampUnit, KeepsValuesInsideAndNaN)
{
    // Covers both bounds themselves, values just outside and a huge negative one. Exact comparison
    // is fine, since a value is either returned untouched or replaced by exactly 0 or 1.
    struct {
        float in, out;
    } const cases[] = {{-0.5f, 0.0f}, {0.0f, 0.0f}, {0.3f, 0.3f}, {1.0f, 1.0f}, {2.0f, 1.0f}, {-1e30f, 0.0f}};
    for (const auto& c : cases) EXPECT_EQ(kov::clampUnit(c.in), c.out) << c.in;
    // NaN compares unequal even to itself, so it cannot go in the table above and needs isnan.
    EXPECT_TRUE(std::isnan(kov::clampUnit(std::numeric_limits<float>::quiet_NaN())));
}

}  // namespace
