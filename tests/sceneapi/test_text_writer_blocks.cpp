// Text writer: blocks and their parameter style, sections and their refusal,
// transforms, references, shaders and the shader stack, directives.
#include "WriterCapture.h"

#include <functional>
#include <string>
#include <vector>

using namespace std::string_literals;
using kovtest::Captured;
using kovtest::SameBytes;

namespace {

// The parameter call takes its value by address, so the probe value needs storage that outlives
// the call.
const std::int32_t kOne = 1;

// Writes one probe parameter whose text shows the writer's current style: statement style gives k
// 1 and a line end, dictionary style gives "k" 1 followed by a comma. The tests below call it
// inside a block to see the style the block sets and after it to see the style the end call leaves
// behind.
void K(kovScene_api& api) { api.param("k", kovInt, &kOne); }

// One row of a table test: the calls to make and the exact bytes they must leave in the file.
struct Case {
    const char* what;
    std::function<void(kovScene_api&)> write;
    std::string expected;
};

// Runs each row on a fresh writer, so style, open sections and indentation from one row cannot
// leak into the next. The writer is made with binary arrays off, the default of Captured.
void RunCases(const std::vector<Case>& cases)
{
    for (const Case& c : cases) {
        // Adds the row's label to a failure message, since the comparison itself sits on one line
        // shared by the whole table.
        SCOPED_TRACE(c.what);
        Captured out;
        c.write(out.api());
        EXPECT_TRUE(SameBytes(c.expected, out.bytes()));
    }
}

// Each block with one parameter inside and one after it: the text of the
// block and the style inside and after it.
TEST(TextWriterBlocks, TextAndParameterStyle)
{
    // Each row starts at the top level in dictionary style. Group and object switch to statement
    // style inside and go back at the end. The flag passed to group, object and material chooses
    // between writing in place (true) and a #define prefix (false). The leading blank line differs
    // by block: both group forms have it, both object forms lack it, and material has it only when
    // defined.
    RunCases({
        {"group in place",
         [](kovScene_api& a) {
             EXPECT_TRUE(a.beginGroup("object", true));
             K(a);
             a.endGroup();
             K(a);
         },
         "\ngroup \"object\" {\nk 1\n}\n\"k\" 1,\n"},
        {"group defined",
         [](kovScene_api& a) {
             a.beginGroup("object", false);
             K(a);
             a.endGroup();
             K(a);
         },
         "\n#define group \"object\" {\nk 1\n}\n\"k\" 1,\n"},
        {"object in place",
         [](kovScene_api& a) {
             EXPECT_TRUE(a.beginObject("teapot", true));
             K(a);
             a.endObject();
             K(a);
         },
         "object \"teapot\" {\nk 1\n}\n\"k\" 1,\n"},
        {"object defined",
         [](kovScene_api& a) {
             a.beginObject("teapot", false);
             K(a);
             a.endObject();
             K(a);
         },
         "#define object \"teapot\" {\nk 1\n}\n\"k\" 1,\n"},
        {"geometry",
         [](kovScene_api& a) {
             EXPECT_TRUE(a.beginGeometry("triangles"));
             K(a);
             a.endGeometry();
             K(a);
         },
         "geometry \"triangles\" {\n\"k\" 1,\n}\n\"k\" 1,\n"},
        {"animation",
         [](kovScene_api& a) {
             EXPECT_TRUE(a.beginAnimation("fbx_animation", "a 1"));
             K(a);
             a.endAnimation();
             K(a);
         },
         "animation \"fbx_animation\" \"a 1\" {\n\"k\" 1,\n}\n\"k\" 1,\n"},
        {"load",
         [](kovScene_api& a) {
             EXPECT_TRUE(a.beginLoad("mod"));
             K(a);
             a.endLoad();
             K(a);
         },
         "load \"mod\" {\n\"k\" 1,\n}\n\"k\" 1,\n"},
        {"output ends in statement style",
         [](kovScene_api& a) {
             // The second name holds a quote, which a quoted text cannot carry, so it is written
             // as xX followed by the hex of its bytes: b is 62 and the quote is 22, giving xX6222.
             // The other two names stay quoted.
             EXPECT_TRUE(a.beginOutput("a", "b\"", "c"));
             K(a);
             a.endOutput();
             // Output is the one block in this table that does not give the dictionary style back;
             // the probe after it comes out as k 1.
             K(a);
         },
         "output \"a\" xX6222 \"c\" {\n\"k\" 1,\n}\nk 1\n"},
        {"light",
         [](kovScene_api& a) {
             EXPECT_TRUE(a.beginLight("l"));
             K(a);
             a.endLight();
             K(a);
         },
         "\nlight \"l\" {\n\"k\" 1,\n}\n\"k\" 1,\n"},
        {"accel",
         [](kovScene_api& a) {
             EXPECT_TRUE(a.beginAccel("bvh"));
             K(a);
             a.endAccel();
             K(a);
         },
         "\naccel \"bvh\" {\n\"k\" 1,\n}\n\"k\" 1,\n"},
        {"matrix",
         [](kovScene_api& a) {
             EXPECT_TRUE(a.beginMatrix("m"));
             K(a);
             a.endMatrix();
             K(a);
         },
         "#define matrix \"m\" {\n\"k\" 1,\n}\n\"k\" 1,\n"},
        {"material in place",
         [](kovScene_api& a) {
             EXPECT_TRUE(a.beginMaterial("m", true));
             K(a);
             a.endMaterial();
             K(a);
         },
         "material \"m\" {\n\"k\" 1,\n}\n\"k\" 1,\n"},
        {"material defined",
         [](kovScene_api& a) {
             a.beginMaterial("m", false);
             K(a);
             a.endMaterial();
             K(a);
         },
         "\n#define material \"m\" {\n\"k\" 1,\n}\n\"k\" 1,\n"},
        {"group name in hex",
         [](kovScene_api& a) {
             // A byte outside ASCII also forces the hex form, here with a lower-case digit: xXe9.
             a.beginGroup("\xe9", true);
             a.endGroup();
         },
         "\ngroup xXe9 {\n}\n"},
    });
}

TEST(TextWriterBlocks, NestedStyles)
{
    // The top-level table cannot tell a block that sets dictionary style from one that leaves the
    // style alone. Opening the blocks inside a group or object, where statement style is in force,
    // separates the two.
    RunCases({
        {"load, light and material keep the group's style",
         [](kovScene_api& a) {
             a.beginGroup("g", true);
             a.beginLoad("mod");
             // Still k 1 here, because load, light and material do not touch the style they are
             // opened in.
             K(a);
             a.beginLight("l");
             K(a);
             a.beginMaterial("m", true);
             K(a);
             a.endMaterial();
             a.endLight();
             a.endLoad();
             a.endGroup();
         },
         "\ngroup \"g\" {\nload \"mod\" {\nk 1\n\nlight \"l\" {\nk 1\nmaterial \"m\" {\nk 1\n}\n}\n}\n}\n"},
        {"geometry inside an object gives the object's style back",
         [](kovScene_api& a) {
             a.beginObject("o", true);
             a.beginGeometry("triangles");
             // Geometry does set dictionary style, and its end must bring back the enclosing
             // object's statement style rather than a fixed default, as the second probe shows.
             K(a);
             a.endGeometry();
             K(a);
             a.endObject();
         },
         "object \"o\" {\ngeometry \"triangles\" {\n\"k\" 1,\n}\nk 1\n}\n"},
        {"a shader inside a group gives the group's style back",
         [](kovScene_api& a) {
             a.beginGroup("g", true);
             a.beginShaderWithId("kov_diffuse", 1);
             // A shader definition behaves like geometry: dictionary style inside, then the style
             // of the enclosing group again.
             K(a);
             a.endShader();
             K(a);
             a.endGroup();
         },
         "\ngroup \"g\" {\n#define shader 1 kov_diffuse {\n\"k\" 1,\n}\nk 1\n}\n"},
    });
}

// The values are used as digits of a trace number in the refusal test, so their order matters when
// reading a failure there.
enum class Open { Options, Camera, Image, Object };

// Opens the chosen section and passes on the writer's answer, true when it was opened and false
// when it was refused.
bool OpenSection(kovScene_api_file& w, Open which)
{
    switch (which) {
        case Open::Options:
            return w.beginOptions();
        case Open::Camera:
            return w.beginCamera("cam");
        case Open::Image:
            return w.beginImage();
        case Open::Object:
            return w.beginObject("o", true);
    }
    // Reached by no enumerator; it gives the function a result on the path after the switch.
    return false;
}

TEST(TextWriterSections, TextAndStyle)
{
    // Options, camera and image use statement style inside, and the options row also shows
    // dictionary style coming back after the end.
    RunCases({
        {"options",
         [](kovScene_api& a) {
             EXPECT_TRUE(a.beginOptions());
             K(a);
             a.endOptions();
             K(a);
         },
         "\noptions {\nk 1\n}\n\"k\" 1,\n"},
        {"camera",
         [](kovScene_api& a) {
             // A null name leaves the name out, so the brace follows the word camera directly.
             EXPECT_TRUE(a.beginCamera(nullptr));
             K(a);
             a.endCamera();
         },
         "\ncamera {\nk 1\n}\n"},
        {"named camera",
         [](kovScene_api& a) {
             EXPECT_TRUE(a.beginCamera("cam 1"));
             a.endCamera();
         },
         "\ncamera \"cam 1\" {\n}\n"},
        {"image",
         [](kovScene_api& a) {
             EXPECT_TRUE(a.beginImage());
             K(a);
             a.endImage();
         },
         "\nimage {\nk 1\n}\n"},
        {"modified camera",
         [](kovScene_api& a) {
             // The modify form puts its prefix in front of the ordinary camera text, which begins
             // with a line end; that is why camera stands on the line below #modify.
             EXPECT_TRUE(static_cast<kovScene_api_file&>(a).modifyCamera(nullptr));
             // The ordinary camera end closes a modified camera too. Without it the second
             // modifyCamera would be refused, as a section would still be open.
             a.endCamera();
             EXPECT_TRUE(static_cast<kovScene_api_file&>(a).modifyCamera("c"));
             a.endCamera();
         },
         "#modify \ncamera {\n}\n#modify \ncamera \"c\" {\n}\n"},
        {"an end of a section that is not open writes nothing",
         [](kovScene_api& a) {
             // With nothing open, these three calls must add no stray closing brace.
             a.endOptions();
             a.endCamera();
             a.endImage();
             // The group puts the writer in statement style, so the reset made by the image end
             // becomes visible in the probe. The group stays open, hence no closing brace in the
             // expected text.
             a.beginGroup("g", true);
             a.endImage();  // still resets the style
             K(a);
         },
         "\ngroup \"g\" {\n\"k\" 1,\n"},
    });
}

TEST(TextWriterSections, RefusedWhileAnotherIsOpen)
{
    // An open object blocks the three sections just as another section does, so it appears among
    // the first choices but is not tried as the second one. The pairs include opening the same
    // section twice.
    for (Open first : {Open::Options, Open::Camera, Open::Image, Open::Object}) {
        for (Open second : {Open::Options, Open::Camera, Open::Image}) {
            // Tens digit for the open section, units digit for the refused one: image (2) followed
            // by camera (1) is traced as 21.
            SCOPED_TRACE(static_cast<int>(first) * 10 + static_cast<int>(second));
            Captured out;
            // An assertion that stops the test, because the refusal below means nothing unless the
            // first section really opened.
            ASSERT_TRUE(OpenSection(out.api(), first));
            // Drops the opening text, so the next comparisons see just what the refused call and
            // the probe add.
            out.taken();
            EXPECT_FALSE(OpenSection(out.api(), second));
            EXPECT_TRUE(SameBytes("", out.taken()));
            K(out.api());  // the open section's style is kept
            EXPECT_TRUE(SameBytes("k 1\n", out.taken()));
        }
        Captured out;
        OpenSection(out.api(), first);
        out.taken();
        // Here the refusal comes after the prefix has gone out, so unlike the begin calls a
        // refused modifyCamera leaves text in the stream.
        EXPECT_FALSE(out->modifyCamera(nullptr));
        EXPECT_TRUE(SameBytes("#modify ", out.taken()));
    }
    // An end of another section closes nothing but makes room for a new one.
    Captured out;
    out->beginOptions();
    out->endCamera();
    // Accepted although options was not closed: the camera end before it wrote no brace but
    // cleared the open state. The expected text therefore has no closing brace for options.
    EXPECT_TRUE(out->beginCamera(nullptr));
    EXPECT_TRUE(SameBytes("\noptions {\n\ncamera {\n", out.bytes()));
}

TEST(TextWriterSections, WrittenToTheStreamFromInsideAnAnonymousShader)
{
    Captured out;
    // A null name makes the shader anonymous: its text is collected in a shader block instead of
    // going to the stream.
    out->beginShader(nullptr, "kov_diffuse");
    EXPECT_TRUE(out->beginOptions());
    K(out.api());
    out->endOptions();
    EXPECT_TRUE(SameBytes("\noptions {\nk 1\n}\n", out.bytes()));
    // The shader has not been ended, so its block holds just the opening line, with nothing of the
    // options section mixed in. Reading it as a C string relies on the block being NUL-terminated.
    EXPECT_TRUE(SameBytes("\"kov_diffuse\" {\n", std::string(out->currentShader()->data)));
}

TEST(TextWriterTransforms, Lines)
{
    const double identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // Values that change when narrowed to float: 1e39 becomes inf, -1e39 becomes -inf and 1e-50
    // becomes 0. They show that both matrix calls write floats.
    const double odd[16] = {0.1, 1e-50, 1e39, -1e39, 123.456, 1e-7, 0.5, 2, 0, 0, 0, 0, 10, 20, 30, 1};
    // The same 1e-50 survives in scale, rotate and translate, which write their doubles without
    // narrowing. The arguments are passed in a different order to each call, so swapped components
    // would show.
    const double x = 1.5, y = 1e-50, z = -2;
    Captured out;
    out->transform(identity);
    out->setTransform(odd);
    out->scale(x, y, z);
    out->rotate(z, x, y);
    out->translate(y, z, x);
    EXPECT_TRUE(
        SameBytes("transform 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1\n"
                  "set transform 0.1 0 inf -inf 123.456 1e-07 0.5 2 0 0 0 0 10 20 30 1\n"
                  "scale 1.5 1e-50 -2\n"
                  "rotate -2 1.5 1e-50\n"
                  "translate 1e-50 -2 1.5\n",
                  out.bytes()));
}

TEST(TextWriterReferences, MaterialAndShaderReferences)
{
    Captured out;
    out->beginShader(nullptr, "kov_diffuse");
    out->endShader();
    // The block stays available through currentShader after the shader has ended, and it can be
    // referenced repeatedly.
    ShaderBlock* block = out->currentShader();
    EXPECT_TRUE(out->materialRef("red"));
    // Kinds 0 to 3 have their own words: surface, shadow, volume and reflection map. The other
    // two, 7 and -1, lie outside that range on either side and fall back to surface with a remark
    // line before the reference.
    for (std::int32_t kind : {0, 1, 2, 3, 7, -1}) {
        out->shaderRef(kind, block);
        out->shaderRefById(kind, 3);
    }
    // A null block writes nothing, not even the word surface, so the expected text ends with the
    // reference before it.
    out->shaderRef(kovSurfaceShader, nullptr);
    const std::string b = "\"kov_diffuse\" {\n}";
    EXPECT_TRUE(
        SameBytes("material \"red\"\n"
                  "surface " +
                      b +
                      "\nsurface 3\n"
                      "shadow " +
                      b +
                      "\nshadow 3\n"
                      "volume " +
                      b +
                      "\nvolume 3\n"
                      "reflection map " +
                      b +
                      "\nreflection map 3\n"
                      "// assuming surface shader\nsurface " +
                      b +
                      "\n// assuming surface shader\nsurface 3\n"
                      "// assuming surface shader\nsurface " +
                      b + "\n// assuming surface shader\nsurface 3\n",
                  out.bytes()));
}

TEST(TextWriterShaders, Definitions)
{
    // The numbered form writes the shader type bare, while the named form quotes both the name and
    // the type. A parameter that refers to a shader by number puts an exclamation mark before it.
    RunCases({
        {"numbered",
         [](kovScene_api& a) {
             EXPECT_TRUE(a.beginShaderWithId("kov_diffuse", 1));
             K(a);
             a.endShader();
         },
         "#define shader 1 kov_diffuse {\n\"k\" 1,\n}\n"},
        {"named",
         [](kovScene_api& a) {
             EXPECT_TRUE(a.beginShader("s", "kov_diffuse"));
             K(a);
             a.endShader();
         },
         "#define shader \"s\" \"kov_diffuse\" {\n\"k\" 1,\n}\n"},
        {"parameters naming numbered shaders",
         [](kovScene_api& a) {
             a.beginShaderWithId("kov_mix", 2);
             a.paramShaderId("a", 1);
             a.endShader();
         },
         "#define shader 2 kov_mix {\n\"a\" ! 1,\n}\n"},
    });
}

TEST(TextWriterShaders, AnonymousNestedWithPushAndPop)
{
    Captured out;
    const float white[] = {1, 1, 1};
    out->beginShader(nullptr, "kov_mix");
    ShaderBlock* outer = out->currentShader();
    // Sets the outer shader aside so that a second anonymous one can be built before the outer is
    // finished.
    out->pushShader();
    out->beginShader(nullptr, "kov_diffuse");
    out->param("diffuse", kovFloat3, white);
    out->endShader();
    // Must be read before the pop, which makes the outer block current again.
    ShaderBlock* inner = out->currentShader();
    EXPECT_NE(inner, outer);  // the block just ended, not the enclosing one
    out->popShader();
    EXPECT_EQ(out->currentShader(), outer);
    // Embeds the finished inner text in the outer block, after the exclamation mark.
    out->paramShader("a", inner);
    out->endShader();
    EXPECT_EQ(out->currentShader(), outer);
    // Anonymous shaders reach the stream only through a reference, so nothing has been written up
    // to this point.
    EXPECT_TRUE(SameBytes("", out.bytes()));
    out->shaderRef(kovSurfaceShader, outer);
    EXPECT_TRUE(SameBytes("surface \"kov_mix\" {\n\"a\" ! \"kov_diffuse\" {\n\"diffuse\" 1 1 1,\n},\n}\n",
                          out.bytes()));
}

TEST(TextWriterShaders, AnonymousShaderStartsAtLevelZeroAndGivesTheLevelBack)
{
    // Only visible with indentation on: the block's lines are indented from
    // level 0, and the group's level is back after the shader ends.
    Captured out;
    // Clearing bit 22 turns indentation on; the other tests of blocks and shaders leave the
    // starting setting alone.
    out->setFlags(0);
    out->beginGroup("g", true);
    out->beginShader(nullptr, "t");
    // This goes into the block at level 1, counted from the shader's own level 0, so it has one
    // blank. Continuing from the group's level would give two.
    K(out.api());
    out->endShader();
    // Back in the group at level 1: one blank and statement style.
    K(out.api());
    out->endGroup();
    EXPECT_TRUE(SameBytes("\ngroup \"g\" {\n k 1\n}\n", out.bytes()));
    ShaderBlock* block = out->currentShader();
    ASSERT_NE(block, nullptr);
    // Uses the stored length rather than a terminator, so extra bytes at the end of the block
    // would be noticed.
    EXPECT_TRUE(SameBytes("\"t\" {\n \"k\" 1,\n}",
                          std::string(block->data, static_cast<std::size_t>(block->length))));
}

TEST(TextWriterShaders, DefinitionInsideAnAnonymousShaderGoesToTheStream)
{
    Captured out;
    out->beginShader(nullptr, "kov_outer");
    // A numbered definition goes to the stream even while an anonymous shader is being collected,
    // so it does not end up inside the other shader's braces.
    out->beginShaderWithId("kov_def", 5);
    K(out.api());
    // Ends the inner definition, after which parameters go to the anonymous block again; the
    // second endShader closes that one.
    out->endShader();
    out->paramShaderId("ref", 5);
    out->endShader();
    EXPECT_TRUE(SameBytes("#define shader 5 kov_def {\n\"k\" 1,\n}\n", out.taken()));
    out->shaderRef(kovSurfaceShader, out->currentShader());
    EXPECT_TRUE(SameBytes("surface \"kov_outer\" {\n\"ref\" ! 5,\n}\n", out.taken()));
}

TEST(TextWriterDirectives, Texts)
{
    // The largest unsigned version number stands for the default, written as 8. Progress has three
    // decimals, so a third becomes 0.333. Flags are written in decimal: 0x8400 is 33792.
    RunCases({
        {"version 9", [](kovScene_api& a) { a.version(9); }, "version 9\n\n"},
        {"default version", [](kovScene_api& a) { a.version(0xFFFFFFFFu); }, "version 8\n\n"},
        {"progress", [](kovScene_api& a) { a.progress("Export", 0.5f); }, "progress \"Export\" 0.500\n\n"},
        {"progress in hex", [](kovScene_api& a) { a.progress("\"%d", 1.0f / 3); },
         "progress xX222564 0.333\n\n"},
        {"id", [](kovScene_api& a) { a.id(4294967295u); }, "id 4294967295\n"},
        {"flags", [](kovScene_api& a) { a.flags(0x8400); }, "flags 33792\n"},
        {"render", [](kovScene_api& a) { EXPECT_TRUE(a.render()); }, "\nrender\n"},
        {"attribute", [](kovScene_api& a) { a.attribute("a b", "x\"y"); }, "attribute \"a b\" xX782279\n"},
        {"reserved slots write nothing",
         [](kovScene_api& a) {
             // These calls must leave the file empty and return fixed answers: false for the
             // connection and boolean slots, 10 or 0 for the numeric ones.
             a.reservedVoid1();
             a.reservedVoid58();
             EXPECT_FALSE(a.connect("127.0.0.1", 1, 1));
             EXPECT_FALSE(a.disconnect());
             EXPECT_FALSE(a.reservedBool4());
             EXPECT_FALSE(a.reservedBool64());
             EXPECT_EQ(a.reservedTen51(), 10);
             EXPECT_EQ(a.reservedTen52(), 10);
             EXPECT_EQ(a.reservedZero53(), 0);
         },
         ""},
    });
}

TEST(TextWriterFlags, BinaryArraysAndIndentation)
{
    const float two[] = {1, 2};
    const kovArrayValue array = {two, 2};
    Captured out(true);
    // The flags override the constructor's choice of binary arrays: bit 1 is clear here, so the
    // array comes out as text.
    out->setFlags(0x400000);  // binary arrays off, indentation still off
    out->param("v", kovArray + kovFloat, &array);
    EXPECT_TRUE(SameBytes("\"v\" [ 1,2 ] ,\n", out.taken()));
    // Bit 1 switches binary arrays on again, while bit 22 keeps indentation off.
    out->setFlags(0x400002);
    out->param("v", kovArray + kovFloat, &array);
    // After the three marker bytes come the letter f, the count 2 with its low byte first, and the
    // floats 1 and 2 as raw words. The literal is split before f because f is a hex digit and
    // would otherwise join the \x03 escape. The s suffix keeps the NUL bytes in the string.
    EXPECT_TRUE(
        SameBytes("\"v\" [ \x01\x02\x03"
                  "f\x02\x00\x00\x00\x00\x00\x80\x3f\x00\x00\x00\x40] ,\n"s,
                  out.taken()));
    // Bit 22 clear: one blank per level at the start of each indented line.
    out->setFlags(0);
    out->beginGroup("g", true);
    out->beginObject("o", true);
    K(out.api());
    // Raw text is indented line by line, so both a and b get the two blanks of level 2.
    out->writeText("a\nb\n");
    out->endObject();
    out->endGroup();
    EXPECT_TRUE(SameBytes("\ngroup \"g\" {\n object \"o\" {\n  k 1\n  a\n  b\n }\n}\n", out.taken()));
}

}  // namespace
