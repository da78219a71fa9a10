// Transform animation ("fbx_animation") and deformable animation
// ("deformable"): their blocks, the key count check and the frame meshes.
#include "Animation.h"
#include "DeformableAnimation.h"

#include "Material.h"
#include "TriangleObject.h"
#include "NodeCapture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

// Allocation fault injection: while armed, the first allocation of at least
// gFailFrom bytes throws, as a full heap would. Only this executable uses it.
namespace {
// Used once per arming: operator new sets it back to 0 before it throws. It is a plain global read
// on each allocation of the program, so a test arms it right before the call that should fail.
std::size_t gFailFrom = 0;  // 0: off
}  // namespace

void* operator new(std::size_t size)
{
    // Sizes below the threshold pass through, so a test can let small allocations succeed and fail
    // the first large one.
    if (gFailFrom != 0 && size >= gFailFrom) {
        // Disarmed before the throw, because the code that handles the exception and the test's
        // own strings must be able to allocate again.
        gFailFrom = 0;
        throw std::bad_alloc();
    }
    // malloc(0) may return null, which would look like a full heap here, while operator new must
    // return a non-null pointer even for size 0. Hence at least one byte is requested.
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
// Replaced together with operator new: the memory comes from malloc, so it has to go back through
// free. The default array forms forward to these functions and need no replacement of their own.
void operator delete(void* p) noexcept { std::free(p); }
// The sized form, which compilers may call from C++14 on, has to be paired with malloc too; free
// does not need the size.
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using namespace std::string_literals;

const std::array<double, 16> kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
// The translation stands in elements 12 to 14, so this matrix moves by 2.5 along the second axis.
const std::array<double, 16> kUp = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 2.5, 0, 1};
// A quarter turn about the third axis. Its -1 and the 2.5 of kUp make the three matrices
// distinguishable in the written text.
const std::array<double, 16> kTurned = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

TEST(FBXAnimation, WithoutKeys)
{
    kovtest::Capture out(true);
    kov::FBXAnimation animation("Box0013ds_animation", 0.0f, 0.0f, false);
    animation.write(out.writer);
    // The s suffix covers the whole run of adjacent literals, so the zero bytes of the count do
    // not end the expected string. The empty matrix list is plain text even in this binary
    // capture.
    EXPECT_EQ(
        "animation \"fbx_animation\" \"Box0013ds_animation\" {\n"
        "\"start_time\" 0,\n"
        "\"duration\" 0,\n"
        "\"timestamps\" [ \x01\x02\x03"s
        "i\0\0\0\0] ,\n"s
        "\"matrices\" [ ] ,\n"
        "\"interpolate\" off,\n"
        "\"folder\" \"\",\n"
        "}\n",
        out.text());
    // A direct write leaves the node undefined.
    EXPECT_FALSE(animation.isDefined());
}

// Keys stay in the order added (no sorting); the times as a binary integer
// array, the matrices as doubles in text.
TEST(FBXAnimation, KeysInTheOrderAdded)
{
    kovtest::Capture out(true);
    auto animation = std::make_shared<kov::FBXAnimation>("Box0013ds_animation", 0.0f, 0.099f, true);
    animation->addKey(0, kIdentity);
    animation->addKey(66, kTurned);
    animation->addKey(33, kUp);
    kov::LightNode& node = *animation;
    out.writer.add(node);
    // The count 3 and the times are four-byte little-endian integers: 66 is 0x42 and 33 is 0x21,
    // still in the order 0, 66, 33. The matrices follow the same order, so time and matrix of a
    // key share an index.
    const std::string expected =
        "animation \"fbx_animation\" \"Box0013ds_animation\" {\n"
        "\"start_time\" 0,\n"
        "\"duration\" 0.099,\n"
        "\"timestamps\" [ \x01\x02\x03"s
        "i\x03\0\0\0\0\0\0\0\x42\0\0\0\x21\0\0\0] ,\n"s
        "\"matrices\" [ 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1 ,\n"
        "0 1 0 0 -1 0 0 0 0 0 1 0 0 0 0 1 ,\n"
        "1 0 0 0 0 1 0 0 0 0 1 0 0 2.5 0 1 \n"
        "] ,\n"
        "\"interpolate\" on,\n"
        "\"folder\" \"\",\n"
        "}\n";
    EXPECT_EQ(expected, out.text());
    // Writing does not use up the keys: a second write appends the identical block to the captured
    // text.
    node.write(out.writer);
    EXPECT_EQ(expected + expected, out.text());
}

// A key whose matrix could not be stored leaves one time too many: the
// block says so in an error line and is still completed with both arrays.
TEST(FBXAnimation, InconsistentKeyCountsBecomeAnErrorLine)
{
    kovtest::Capture out;
    kov::FBXAnimation animation("cam", 0.0f, 0.099f, true);
    animation.addKey(0, kIdentity);
    animation.addKey(33, kUp);
    // One matrix is 16 doubles, 128 bytes, and storing a third needs at least that much. Three
    // integer times fit in far less, so their allocation stays below the threshold.
    gFailFrom = sizeof(kIdentity);  // the matrix storage, not the time storage
    // addKey stores the time before the matrix and does not take it back when the matrix fails,
    // which gives the 3 against 2 in the error line.
    EXPECT_THROW(animation.addKey(66, kTurned), std::bad_alloc);
    // Had no allocation reached the threshold, the fault would still be armed and would strike in
    // the write below.
    gFailFrom = 0;
    animation.write(out.writer);
    EXPECT_EQ(std::string("animation \"fbx_animation\" \"cam\" {\n"
                          "\"start_time\" 0,\n"
                          "\"duration\" 0.099,\n"
                          "#error \"Number of timestamps(3) does not match number of matrices(2)\"\n"
                          "\"timestamps\" [ 0,33,66 ] ,\n"
                          "\"matrices\" [ 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1 ,\n"
                          "1 0 0 0 0 1 0 0 0 0 1 0 0 2.5 0 1 \n"
                          "] ,\n"
                          "\"interpolate\" on,\n"
                          "\"folder\" \"\",\n"
                          "}\n"),
              out.text());
}

// The animation's name is the group's name plus "_deformable", so an empty name leaves only the
// suffix. Without frames the group holds no object block, but the animation block is still
// complete.
TEST(DeformableAnimation, WithoutFramesAndWithAnEmptyName)
{
    kovtest::Capture out;
    kov::DeformableAnimation animation("", 0.0f, 0.0f);
    animation.write(out.writer);
    EXPECT_EQ(std::string("\ngroup \"\" {\n"
                          "flags 16842752\n"
                          "animation \"deformable\" \"_deformable\" {\n"
                          "\"start_time\" 0,\n"
                          "\"duration\" 0,\n"
                          "\"duration_org\" 0,\n"
                          "\"timestamps\" [ ] ,\n"
                          "}\n"
                          "}\n"),
              out.text());
    EXPECT_FALSE(animation.isDefined());
}

// Builds a new mesh on each call. Only the third vertex depends on top, which tells the frames
// apart in the output; the name "part" is replaced when the animation is written.
std::shared_ptr<kov::TriangleObject> Triangle(float top)
{
    auto mesh = std::make_shared<kov::TriangleObject>("part");
    mesh->addVertex(0, 0, 0);
    mesh->addVertex(1, 0, 0);
    mesh->addVertex(0, top, 0);
    mesh->addTriangle(0, 1, 2);
    return mesh;
}

TEST(DeformableAnimation, TwoFramesShareTheMaterial)
{
    kovtest::Capture out;
    auto animation = std::make_shared<kov::DeformableAnimation>("Box001", 0.0f, 0.066f);
    auto first = Triangle(1);
    auto second = Triangle(2);
    auto red = std::make_shared<kov::Diffuse>("red");
    red->setColor(1, 0, 0);
    // Frames and timestamps are added by separate calls and nothing pairs them, so the caller has
    // to add one time for each frame.
    animation->addFrame({first, 0});
    animation->addTimestamp(0);
    animation->addFrame({second, 1});
    animation->addTimestamp(33);
    // Set after the frames were added and still used for both, since the material is given to the
    // meshes during the write.
    animation->setMaterial(red);
    out.writer.add(*animation);

    // Expected twice below: each mesh carries the full material block, not a reference to the
    // first one.
    const std::string material =
        "material \"red\" {\n"
        "surface \"kov_diffuse\" {\n"
        "\"diffuse\" 1 0 0,\n"
        "}\n"
        "flags 4096\n"
        "}\n";
    EXPECT_EQ(std::string("\ngroup \"Box001\" {\n"
                          "flags 16842752\n"
                          "animation \"deformable\" \"Box001_deformable\" {\n"
                          "\"start_time\" 0,\n"
                          "\"duration\" 0.066,\n"
                          "\"duration_org\" 0.066,\n"
                          "\"timestamps\" [ 0,33 ] ,\n"
                          "}\n"
                          "object \"kov_deform_0\" {\n"
                          "geometry \"triangles\" {\n"
                          "\"vertices\" [ 0 0 0,1 0 0,0 1 0 ] ,\n"
                          "\"triangles\" [ 0,1,2 ] ,\n"
                          "}\n") +
                  material +
                  "}\n"
                  "object \"kov_deform_1\" {\n"
                  "geometry \"triangles\" {\n"
                  "\"vertices\" [ 0 0 0,1 0 0,0 2 0 ] ,\n"
                  "\"triangles\" [ 0,1,2 ] ,\n"
                  "}\n" +
                  material +
                  "}\n"
                  "}\n",
              out.text());
    // The meshes keep the names and the material that the write gave them.
    EXPECT_EQ("kov_deform_1", second->name());
    // Compares the pointers: both meshes hold the very same material object, not copies.
    EXPECT_EQ(red, first->material());
    EXPECT_EQ(red, second->material());
}

// Without a material of the animation the frame mesh loses its own (here its
// default "default") and is written without a material block.
TEST(DeformableAnimation, WithoutMaterialTheFramesAreWrittenWithoutOne)
{
    kovtest::Capture out;
    kov::DeformableAnimation animation("n", 0.0f, 1.0f);
    auto mesh = Triangle(1);
    // Without a material at the start, the last check of this test would pass even if the write
    // removed nothing.
    ASSERT_TRUE(mesh->material());
    animation.addFrame({mesh, 0});
    // One frame without a timestamp is written as it stands, with an empty time list and no error
    // line.
    animation.write(out.writer);
    EXPECT_EQ(std::string("\ngroup \"n\" {\n"
                          "flags 16842752\n"
                          "animation \"deformable\" \"n_deformable\" {\n"
                          "\"start_time\" 0,\n"
                          "\"duration\" 1,\n"
                          "\"duration_org\" 1,\n"
                          "\"timestamps\" [ ] ,\n"
                          "}\n"
                          "object \"kov_deform_0\" {\n"
                          "geometry \"triangles\" {\n"
                          "\"vertices\" [ 0 0 0,1 0 0,0 1 0 ] ,\n"
                          "\"triangles\" [ 0,1,2 ] ,\n"
                          "}\n"
                          "}\n"
                          "}\n"),
              out.text());
    // The write changes the caller's mesh: its material is removed, not just left out of the text.
    EXPECT_FALSE(mesh->material());
}

// The name comes from the frame number given, not from the position in the list: each case has a
// single frame, yet 12 gives "kov_deform_12". Negative numbers keep their sign.
TEST(DeformableAnimation, FrameNumbersNameTheMeshes)
{
    const struct {
        std::int32_t frame;
        const char* name;
    } cases[] = {{12, "kov_deform_12"}, {-1, "kov_deform_-1"}, {0, "kov_deform_0"}};
    for (const auto& c : cases) {
        kovtest::Capture out;
        kov::DeformableAnimation animation("n", 0.0f, 1.0f);
        auto mesh = Triangle(1);
        animation.addFrame({mesh, c.frame});
        animation.setMaterial(std::make_shared<kov::Diffuse>("m"));
        animation.write(out.writer);
        EXPECT_EQ(c.name, mesh->name());
        // The closing quote in the pattern makes the match exact, so a longer number starting with
        // the same digits would not pass.
        EXPECT_NE(std::string::npos, out.text().find("object \""s + c.name + "\" {\n")) << out.text();
    }
}

}  // namespace
