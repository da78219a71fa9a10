// The smart material's shader networks and the shader builders, byte for byte
// through the text writer as a Zev file holds them (binary arrays on).
#include "Material.h"
#include "NodeCapture.h"
#include "ShaderBuilders.h"
#include "SmartMaterial.h"
#include "kovSceneapi_oo.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;  // "..."s keeps the NUL bytes of binary blocks

// Binary arrays on, as the file factory writes them.
struct Output : kovtest::Capture {
    // The setting shows in the expected texts of this file at one place, the shader list of
    // kov_composite, which is written as a binary block and not as readable numbers.
    Output() : Capture(true) {}
};

// Two of the four paths contain a space, so the cases also show that such a path stays one quoted
// value.
const char kDiffuseMap[] = "C:/maps/wood grain.png";
const char kSpecularMap[] = "C:/maps/gloss.png";
const char kBumpMap[] = "C:/maps/bump.png";
const char kOpacityMap[] = "C:/maps/leaf alpha.png";

// One row of the parameterized test: a material is created, changed by setup, written once, and
// the result compared with expected.
struct NetworkCase {
    // Becomes the last part of the test's name, so it must be unique in the table and use just
    // letters, digits and underscores, as GoogleTest demands.
    const char* name;
    // Runs on a fresh material before it is written; an empty body leaves the defaults in place.
    std::function<void(kov::SmartMaterial&)> setup;
    std::string expected;  // the whole in-place material block
};

// The table is a local static, built on the first call and kept until the program ends, so the
// returned reference stays valid.
const std::vector<NetworkCase>& NetworkCases()
{
    // Shader ids in the expected texts follow the order of writing: diffuse texture, specular
    // texture, base shader, bump texture, bump shader, opacity texture, kov_advanced,
    // kov_composite. Parts that are not set take no id. A shader is defined before another one
    // refers to it, and the surface line names the last id. A material whose colour is not set has
    // the diffuse colour 0.75 0.5 0.5.
    static const std::vector<NetworkCase> cases = {
        {"Untextured", [](kov::SmartMaterial&) {},
         "material \"smart\" {\n"
         "#define shader 1 kov_diffuse {\n"
         "\"diffuse\" 0.75 0.5 0.5,\n"
         "}\n"
         "surface 1\n"
         "flags 4096\n"
         "}\n"},
        {"BumpStrengthWithoutBumpTexture", [](kov::SmartMaterial& m) { m.setBumpStrength(3.0f); },
         "material \"smart\" {\n"
         "#define shader 1 kov_diffuse {\n"
         "\"diffuse\" 0.75 0.5 0.5,\n"
         "}\n"
         "surface 1\n"
         "flags 4096\n"
         "}\n"},
        {"ClampedColors",
         [](kov::SmartMaterial& m) {
             // Each component is clamped to the range 0 to 1 by itself: -0.5 becomes 0, 2 becomes
             // 1, and 0.25 stays as it is.
             m.setDiffuseColor(-0.5f, 2.0f, 0.25f);
             // Clamps the same way, giving 1 0 0.5. Setting the specular colour also changes the
             // base shader from kov_diffuse to kov_plastic_simple.
             m.setSpecularColor(1.5f, -1.0f, 0.5f);
         },
         "material \"smart\" {\n"
         "#define shader 1 kov_plastic_simple {\n"
         "\"diffuse\" 0 1 0.25,\n"
         "\"specular\" 1 0 0.5,\n"
         "\"roughness\" 0,\n"
         "}\n"
         "surface 1\n"
         "flags 4096\n"
         "}\n"},
        {"DiffuseTexture",
         [](kov::SmartMaterial& m) {
             // This colour is expected twice: as default_color of the texture shader and as the
             // plain diffuse value of the base shader, which is written even though a texture is
             // linked.
             m.setDiffuseColor(0.25f, 0.5f, 1.0f);
             // The texture takes id 1 and pushes the base shader to id 2. The base shader then
             // holds two diffuse lines, first the link to shader 1 and then the colour.
             m.setDiffuseTexture(kDiffuseMap);
         },
         "material \"smart\" {\n"
         "#define shader 1 texture2_rgb {\n"
         "\"uv_projection\" 4,\n"
         "\"texture\" \"C:/maps/wood grain.png\",\n"
         "\"uv_scale_u\" 1,\n"
         "\"uv_scale_v\" 1,\n"
         "\"blend_color\" off,\n"
         "\"default_color\" 0.25 0.5 1,\n"
         "}\n"
         "#define shader 2 kov_diffuse {\n"
         "\"diffuse\" ! 1,\n"
         "\"diffuse\" 0.25 0.5 1,\n"
         "}\n"
         "surface 2\n"
         "flags 4096\n"
         "}\n"},
        {"SpecularColorBlack", [](kov::SmartMaterial& m) { m.setSpecularColor(0.0f, 0.0f, 0.0f); },
         "material \"smart\" {\n"
         "#define shader 1 kov_plastic_simple {\n"
         "\"diffuse\" 0.75 0.5 0.5,\n"
         "\"specular\" 0 0 0,\n"
         "\"roughness\" 0,\n"
         "}\n"
         "surface 1\n"
         "flags 4096\n"
         "}\n"},
        {"SpecularColorAndDiffuseTexture",
         [](kov::SmartMaterial& m) {
             // Three different components, so that a swapped order would show in the specular
             // line.
             m.setSpecularColor(0.5f, 0.25f, 0.125f);
             // The texture's default_color must remain 0.75 0.5 0.5, the diffuse colour, although
             // a specular colour is set.
             m.setDiffuseTexture(kDiffuseMap);
         },
         "material \"smart\" {\n"
         "#define shader 1 texture2_rgb {\n"
         "\"uv_projection\" 4,\n"
         "\"texture\" \"C:/maps/wood grain.png\",\n"
         "\"uv_scale_u\" 1,\n"
         "\"uv_scale_v\" 1,\n"
         "\"blend_color\" off,\n"
         "\"default_color\" 0.75 0.5 0.5,\n"
         "}\n"
         "#define shader 2 kov_plastic_simple {\n"
         "\"diffuse\" ! 1,\n"
         "\"diffuse\" 0.75 0.5 0.5,\n"
         "\"specular\" 0.5 0.25 0.125,\n"
         "\"roughness\" 0,\n"
         "}\n"
         "surface 2\n"
         "flags 4096\n"
         "}\n"},
        {"SpecularTextureOnly", [](kov::SmartMaterial& m) { m.setSpecularTexture(kSpecularMap); },
         "material \"smart\" {\n"
         "#define shader 1 texture2_rgb {\n"
         "\"uv_projection\" 4,\n"
         "\"texture\" \"C:/maps/gloss.png\",\n"
         "\"uv_scale_u\" 1,\n"
         "\"uv_scale_v\" 1,\n"
         "\"blend_color\" off,\n"
         "\"default_color\" 0.75 0.5 0.5,\n"
         "}\n"
         "#define shader 2 kov_plastic_simple {\n"
         "\"specular\" ! 1,\n"
         "\"diffuse\" 0.75 0.5 0.5,\n"
         "\"specular\" 0 0 0,\n"
         "\"roughness\" 0,\n"
         "}\n"
         "surface 2\n"
         "flags 4096\n"
         "}\n"},
        // Both colour textures default to the diffuse colour, not the specular one.
        {"DiffuseAndSpecularTextures",
         [](kov::SmartMaterial& m) {
             // The diffuse and specular colours differ here, which makes it visible which of them
             // ends up as default_color of the two textures.
             m.setDiffuseColor(0.25f, 0.5f, 1.0f);
             m.setSpecularColor(0.5f, 0.5f, 0.5f);
             // The diffuse map becomes shader 1 and the specular map shader 2. The plastic shader,
             // 3, writes both links first and then both colours.
             m.setDiffuseTexture(kDiffuseMap);
             m.setSpecularTexture(kSpecularMap);
         },
         "material \"smart\" {\n"
         "#define shader 1 texture2_rgb {\n"
         "\"uv_projection\" 4,\n"
         "\"texture\" \"C:/maps/wood grain.png\",\n"
         "\"uv_scale_u\" 1,\n"
         "\"uv_scale_v\" 1,\n"
         "\"blend_color\" off,\n"
         "\"default_color\" 0.25 0.5 1,\n"
         "}\n"
         "#define shader 2 texture2_rgb {\n"
         "\"uv_projection\" 4,\n"
         "\"texture\" \"C:/maps/gloss.png\",\n"
         "\"uv_scale_u\" 1,\n"
         "\"uv_scale_v\" 1,\n"
         "\"blend_color\" off,\n"
         "\"default_color\" 0.25 0.5 1,\n"
         "}\n"
         "#define shader 3 kov_plastic_simple {\n"
         "\"diffuse\" ! 1,\n"
         "\"specular\" ! 2,\n"
         "\"diffuse\" 0.25 0.5 1,\n"
         "\"specular\" 0.5 0.5 0.5,\n"
         "\"roughness\" 0,\n"
         "}\n"
         "surface 3\n"
         "flags 4096\n"
         "}\n"},
        {"BumpTexture", [](kov::SmartMaterial& m) { m.setBumpTexture(kBumpMap); },
         "material \"smart\" {\n"
         "#define shader 1 kov_diffuse {\n"
         "\"diffuse\" 0.75 0.5 0.5,\n"
         "}\n"
         "#define shader 2 texture2_rgb {\n"
         "\"texture\" \"C:/maps/bump.png\",\n"
         "\"uv_projection\" 4,\n"
         "\"bump_height\" 0.1,\n"
         "\"uv_scale_u\" 1,\n"
         "\"uv_scale_v\" 1,\n"
         "\"bump_mode\" 0,\n"
         "}\n"
         "#define shader 3 kov_bumpmap {\n"
         "\"bumpmap\" 2,\n"
         "\"shader\" 1,\n"
         "}\n"
         "surface 3\n"
         "flags 4096\n"
         "}\n"},
        {"OpacityTexture", [](kov::SmartMaterial& m) { m.setOpacityTexture(kOpacityMap); },
         "material \"smart\" {\n"
         "#define shader 1 kov_diffuse {\n"
         "\"diffuse\" 0.75 0.5 0.5,\n"
         "}\n"
         "#define shader 2 texture2_rgba {\n"
         "\"uv_projection\" 4,\n"
         "\"texture\" \"C:/maps/leaf alpha.png\",\n"
         "\"uv_scale_u\" 1,\n"
         "\"uv_scale_v\" 1,\n"
         "}\n"
         "#define shader 3 kov_advanced {\n"
         "\"diffuse\" ! 2,\n"
         "\"alpha\" 1,\n"
         "\"opacity_mode\" 2,\n"
         "\"use_diffuse_map_alpha\" on,\n"
         "}\n"
         "#define shader 4 kov_composite {\n"
         "\"shaders\" [\n"
         "\x01\x02\x03i\x02\x00\x00\x00\x03\x00\x00\x00\x01\x00\x00\x00 ],\n"
         "\"opacity_map\" on,\n"
         "}\n"
         "surface 4\n"
         "flags 4096\n"
         "}\n"s},
        // The composite wraps the bump shader, which wraps the base shader.
        {"DiffuseBumpAndOpacityTextures",
         [](kov::SmartMaterial& m) {
             // With three textures the network reaches seven shaders: 1 is the diffuse map, 2 the
             // base, 3 the bump map, 4 the bump shader over 2, 5 the opacity map, 6 the
             // kov_advanced shader that reads 5, and 7 the composite over 6 and 4. The expected
             // literal needs its s suffix because the composite's list contains NUL bytes; without
             // it the string would end at the first one.
             m.setDiffuseTexture(kDiffuseMap);
             m.setBumpTexture(kBumpMap);
             m.setOpacityTexture(kOpacityMap);
         },
         "material \"smart\" {\n"
         "#define shader 1 texture2_rgb {\n"
         "\"uv_projection\" 4,\n"
         "\"texture\" \"C:/maps/wood grain.png\",\n"
         "\"uv_scale_u\" 1,\n"
         "\"uv_scale_v\" 1,\n"
         "\"blend_color\" off,\n"
         "\"default_color\" 0.75 0.5 0.5,\n"
         "}\n"
         "#define shader 2 kov_diffuse {\n"
         "\"diffuse\" ! 1,\n"
         "\"diffuse\" 0.75 0.5 0.5,\n"
         "}\n"
         "#define shader 3 texture2_rgb {\n"
         "\"texture\" \"C:/maps/bump.png\",\n"
         "\"uv_projection\" 4,\n"
         "\"bump_height\" 0.1,\n"
         "\"uv_scale_u\" 1,\n"
         "\"uv_scale_v\" 1,\n"
         "\"bump_mode\" 0,\n"
         "}\n"
         "#define shader 4 kov_bumpmap {\n"
         "\"bumpmap\" 3,\n"
         "\"shader\" 2,\n"
         "}\n"
         "#define shader 5 texture2_rgba {\n"
         "\"uv_projection\" 4,\n"
         "\"texture\" \"C:/maps/leaf alpha.png\",\n"
         "\"uv_scale_u\" 1,\n"
         "\"uv_scale_v\" 1,\n"
         "}\n"
         "#define shader 6 kov_advanced {\n"
         "\"diffuse\" ! 5,\n"
         "\"alpha\" 1,\n"
         "\"opacity_mode\" 2,\n"
         "\"use_diffuse_map_alpha\" on,\n"
         "}\n"
         "#define shader 7 kov_composite {\n"
         "\"shaders\" [\n"
         "\x01\x02\x03i\x02\x00\x00\x00\x06\x00\x00\x00\x04\x00\x00\x00 ],\n"
         "\"opacity_map\" on,\n"
         "}\n"
         "surface 7\n"
         "flags 4096\n"
         "}\n"s},
        // A plastic base under the bump shader; the bump strength is not clamped.
        {"PlasticWithBumpTexture",
         [](kov::SmartMaterial& m) {
             // The texture alone is enough to select the plastic shader. The specular colour was
             // not set, so its line reads 0 0 0.
             m.setSpecularTexture(kSpecularMap);
             // The bump map and the bump shader come after the base: the map is 3 and the bump
             // shader 4, which refers to the map as 3 and to the plastic shader as 2.
             m.setBumpTexture(kBumpMap);
             // Written as bump_height 3, where a material without this call has 0.1. Colours would
             // be cut to 1 at this point. Without a bump texture the strength leaves no trace in
             // the output, as the case BumpStrengthWithoutBumpTexture shows.
             m.setBumpStrength(3.0f);
         },
         "material \"smart\" {\n"
         "#define shader 1 texture2_rgb {\n"
         "\"uv_projection\" 4,\n"
         "\"texture\" \"C:/maps/gloss.png\",\n"
         "\"uv_scale_u\" 1,\n"
         "\"uv_scale_v\" 1,\n"
         "\"blend_color\" off,\n"
         "\"default_color\" 0.75 0.5 0.5,\n"
         "}\n"
         "#define shader 2 kov_plastic_simple {\n"
         "\"specular\" ! 1,\n"
         "\"diffuse\" 0.75 0.5 0.5,\n"
         "\"specular\" 0 0 0,\n"
         "\"roughness\" 0,\n"
         "}\n"
         "#define shader 3 texture2_rgb {\n"
         "\"texture\" \"C:/maps/bump.png\",\n"
         "\"uv_projection\" 4,\n"
         "\"bump_height\" 3,\n"
         "\"uv_scale_u\" 1,\n"
         "\"uv_scale_v\" 1,\n"
         "\"bump_mode\" 0,\n"
         "}\n"
         "#define shader 4 kov_bumpmap {\n"
         "\"bumpmap\" 3,\n"
         "\"shader\" 2,\n"
         "}\n"
         "surface 4\n"
         "flags 4096\n"
         "}\n"},
    };
    return cases;
}

// Holds no state of its own; it exists to give the test its NetworkCase parameter.
class SmartMaterialNetwork : public testing::TestWithParam<NetworkCase> {};

TEST_P(SmartMaterialNetwork, WritesItsShadersInsideTheMaterialBlock)
{
    // A new output for each case starts the shader ids at 1 again. With a shared one, the ids in
    // the expected texts would depend on the cases run before.
    Output out;
    kov::SmartMaterial material("smart");
    // Has to come before write, which puts out the settings as they are at that moment.
    GetParam().setup(material);
    material.write(out.writer);
    // Compares the whole output, so a shader written outside the material block or an extra line
    // fails the case too.
    EXPECT_BYTES(GetParam().expected, out.text());
}

// ValuesIn copies the rows of the table into the test parameters, so a row added to the table
// becomes a test without further changes here.
INSTANTIATE_TEST_SUITE_P(Textures, SmartMaterialNetwork, testing::ValuesIn(NetworkCases()),
                         [](const testing::TestParamInfo<NetworkCase>& info) {
                             // Names the tests after their case. A failure then reads
                             // WritesItsShadersInsideTheMaterialBlock/BumpTexture and not a bare
                             // index that moves when rows are inserted.
                             return std::string(info.param.name);
                         });

// Checks the choice of the base shader without writing anything. The type is kov_plastic_simple
// once a specular colour has been set or while a specular texture is set, and kov_diffuse
// otherwise.
TEST(SmartMaterial, ShaderTypeFollowsTheSpecularSettings)
{
    struct Case {
        const char* what;
        std::function<void(kov::SmartMaterial&)> setup;
        const char* type;
    } const cases[] = {
        {"new", [](kov::SmartMaterial&) {}, "kov_diffuse"},
        {"other setters",
         [](kov::SmartMaterial& m) {
             // The diffuse, bump and opacity settings are applied together, since none of them may
             // change the type. The bump and composite shaders of the written network do not show
             // in shaderType either.
             m.setDiffuseColor(1, 1, 1);
             m.setDiffuseTexture(kDiffuseMap);
             m.setBumpTexture(kBumpMap);
             m.setBumpStrength(2);
             m.setOpacityTexture(kOpacityMap);
         },
         "kov_diffuse"},
        {"black specular colour", [](kov::SmartMaterial& m) { m.setSpecularColor(0, 0, 0); },
         "kov_plastic_simple"},
        {"specular texture", [](kov::SmartMaterial& m) { m.setSpecularTexture(kSpecularMap); },
         "kov_plastic_simple"},
        {"specular texture cleared",
         [](kov::SmartMaterial& m) {
             // An empty path counts as no texture, so setting and then clearing it brings the type
             // back to kov_diffuse.
             m.setSpecularTexture(kSpecularMap);
             m.setSpecularTexture("");
         },
         "kov_diffuse"},
        {"specular texture cleared after a colour",
         [](kov::SmartMaterial& m) {
             // A colour that was set is remembered independently of the texture: clearing the
             // texture leaves the plastic type. What counts is that the colour was set, not its
             // value, as the black one above shows.
             m.setSpecularColor(0.5f, 0.5f, 0.5f);
             m.setSpecularTexture(kSpecularMap);
             m.setSpecularTexture("");
         },
         "kov_plastic_simple"},
    };
    for (const Case& c : cases) {
        // A new material per case, so that no setting carries over from the case before.
        kov::SmartMaterial material("smart");
        c.setup(material);
        EXPECT_EQ(material.shaderType(), c.type) << c.what;
    }
}

// Writing changes nothing in the material; every write takes new ids from the
// output's counter, which anonymous shaders do not touch.
TEST(SmartMaterial, EachWriteDefinesNewShadersOfTheOutput)
{
    // One output is shared by the three writes below, so that the ids of one write can be seen to
    // continue in the next.
    Output out;
    // This material puts its shader directly into the surface line, by type name and without an
    // id. It is written first to show that the smart material after it still begins at 1.
    kov::Diffuse plain("plain");
    kov::SmartMaterial material("smart");
    material.setDiffuseTexture("a.png");
    plain.write(out.writer);
    material.write(out.writer);
    // The same material again: the texture becomes 3 and the base shader 4. The link inside the
    // base shader must follow and read ! 3; a remembered id from the first write would still say !
    // 1.
    material.write(out.writer);
    EXPECT_BYTES(
        "material \"plain\" {\n"
        "surface \"kov_diffuse\" {\n"
        "\"diffuse\" 0.75 0.5 0.5,\n"
        "}\n"
        "flags 4096\n"
        "}\n"
        "material \"smart\" {\n"
        "#define shader 1 texture2_rgb {\n"
        "\"uv_projection\" 4,\n"
        "\"texture\" \"a.png\",\n"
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
        "material \"smart\" {\n"
        "#define shader 3 texture2_rgb {\n"
        "\"uv_projection\" 4,\n"
        "\"texture\" \"a.png\",\n"
        "\"uv_scale_u\" 1,\n"
        "\"uv_scale_v\" 1,\n"
        "\"blend_color\" off,\n"
        "\"default_color\" 0.75 0.5 0.5,\n"
        "}\n"
        "#define shader 4 kov_diffuse {\n"
        "\"diffuse\" ! 3,\n"
        "\"diffuse\" 0.75 0.5 0.5,\n"
        "}\n"
        "surface 4\n"
        "flags 4096\n"
        "}\n",
        out.text());
}

// The material passes fixed scales, blend flag, roughness and opacity mode;
// only direct calls show that each argument lands in its own parameter.
TEST(ShaderBuilders, PassEachArgumentToItsParameter)
{
    // The calls below share one output, so their order matters: each expected id depends on how
    // many shaders the earlier calls have defined.
    Output out;
    kov::kovSceneapi_oo& w = out.writer;
    // A builder returns the id of the last shader it defines, the one to refer to next. The two
    // scales differ, here and in the calls below, so that exchanging u and v would show.
    EXPECT_EQ(kov::writeColorTextureShader(w, "c.png", {0.25f, 0.5f, 1.0f}, true, 2, 3), 1u);
    // Returns 3 and not 2, because the texture shader is defined first and takes 2.
    EXPECT_EQ(kov::writeDiffuseShader(w, {0.5f, 0.5f, 0.5f}, "d.png", true, 4, 5), 3u);
    // With an empty path there is no texture shader, so a single id is used and the blend flag and
    // scales appear nowhere in the text.
    EXPECT_EQ(kov::writeDiffuseShader(w, {0.5f, 0.5f, 0.5f}, "", true, 4, 5), 4u);
    // Defines three shaders: the diffuse map 5 with scales 2 and 3, the specular map 6 with scales
    // 4 and 5, and the plastic shader 7. Both maps get the diffuse colour 1 0 0 as default_color
    // and have blend_color off.
    EXPECT_EQ(kov::writePlasticShader(w, {1, 0, 0}, {0, 1, 0}, "d.png", "s.png", 0.25f, 2, 3, 4, 5), 7u);
    // Wraps shader 7: the bump map is 8 and the returned bump shader 9. Its texture line comes
    // before uv_projection, the reverse of the colour textures, and a comparison by bytes depends
    // on that order.
    EXPECT_EQ(kov::writeBumpShader(w, 7, "b.png", 0.5f, 6, 7), 9u);
    // Wraps shader 9 and needs three ids: map 10, kov_advanced 11 and composite 12. The last
    // argument arrives as opacity_mode 1, where the material's own networks have 2.
    EXPECT_EQ(kov::writeOpacityShader(w, 9, "o.png", 8, 9, 1), 12u);
    // The s suffix at the end applies to the whole joined literal and keeps the NUL bytes of the
    // composite's list. The letter i right after \x03 is not a hexadecimal digit and so ends that
    // escape; a digit or a letter from a to f there would be taken into it.
    EXPECT_BYTES(
        "#define shader 1 texture2_rgb {\n"
        "\"uv_projection\" 4,\n"
        "\"texture\" \"c.png\",\n"
        "\"uv_scale_u\" 2,\n"
        "\"uv_scale_v\" 3,\n"
        "\"blend_color\" on,\n"
        "\"default_color\" 0.25 0.5 1,\n"
        "}\n"
        "#define shader 2 texture2_rgb {\n"
        "\"uv_projection\" 4,\n"
        "\"texture\" \"d.png\",\n"
        "\"uv_scale_u\" 4,\n"
        "\"uv_scale_v\" 5,\n"
        "\"blend_color\" on,\n"
        "\"default_color\" 0.5 0.5 0.5,\n"
        "}\n"
        "#define shader 3 kov_diffuse {\n"
        "\"diffuse\" ! 2,\n"
        "\"diffuse\" 0.5 0.5 0.5,\n"
        "}\n"
        "#define shader 4 kov_diffuse {\n"
        "\"diffuse\" 0.5 0.5 0.5,\n"
        "}\n"
        "#define shader 5 texture2_rgb {\n"
        "\"uv_projection\" 4,\n"
        "\"texture\" \"d.png\",\n"
        "\"uv_scale_u\" 2,\n"
        "\"uv_scale_v\" 3,\n"
        "\"blend_color\" off,\n"
        "\"default_color\" 1 0 0,\n"
        "}\n"
        "#define shader 6 texture2_rgb {\n"
        "\"uv_projection\" 4,\n"
        "\"texture\" \"s.png\",\n"
        "\"uv_scale_u\" 4,\n"
        "\"uv_scale_v\" 5,\n"
        "\"blend_color\" off,\n"
        "\"default_color\" 1 0 0,\n"
        "}\n"
        "#define shader 7 kov_plastic_simple {\n"
        "\"diffuse\" ! 5,\n"
        "\"specular\" ! 6,\n"
        "\"diffuse\" 1 0 0,\n"
        "\"specular\" 0 1 0,\n"
        "\"roughness\" 0.25,\n"
        "}\n"
        "#define shader 8 texture2_rgb {\n"
        "\"texture\" \"b.png\",\n"
        "\"uv_projection\" 4,\n"
        "\"bump_height\" 0.5,\n"
        "\"uv_scale_u\" 6,\n"
        "\"uv_scale_v\" 7,\n"
        "\"bump_mode\" 0,\n"
        "}\n"
        "#define shader 9 kov_bumpmap {\n"
        "\"bumpmap\" 8,\n"
        "\"shader\" 7,\n"
        "}\n"
        "#define shader 10 texture2_rgba {\n"
        "\"uv_projection\" 4,\n"
        "\"texture\" \"o.png\",\n"
        "\"uv_scale_u\" 8,\n"
        "\"uv_scale_v\" 9,\n"
        "}\n"
        "#define shader 11 kov_advanced {\n"
        "\"diffuse\" ! 10,\n"
        "\"alpha\" 1,\n"
        "\"opacity_mode\" 1,\n"
        "\"use_diffuse_map_alpha\" on,\n"
        "}\n"
        "#define shader 12 kov_composite {\n"
        "\"shaders\" [\n"
        "\x01\x02\x03i\x02\x00\x00\x00\x0b\x00\x00\x00\x09\x00\x00\x00 ],\n"
        "\"opacity_map\" on,\n"
        "}\n"s,
        out.text());
}

}  // namespace
