// Cameras and viewsets: the camera block, the "kov_envmap" environment
// embedded as "reflection map", clipping, and the fixed transform or the
// animation child that places the camera.
#include "LightCamera.h"

#include "Animation.h"
#include "NodeCapture.h"
#include "VtableProbe.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>

namespace {

const std::array<double, 16> kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
// The translation 10 20 30 stands in elements 12 to 14, the last row as written.
const std::array<double, 16> kMoved = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 20, 30, 1};

// What a plain camera writes without any environment call; unlike the viewset's block, no flags
// line comes before it.
const char* const kCameraEnvironment =
    "reflection map \"kov_envmap\" {\n"
    "\"texture\" \"startup.hdr\",\n"
    "\"format\" 3,\n"
    "\"radius\" 25,\n"
    "}\n";

// The texture and the radius 400 are the viewset's constructor arguments. Each doubled backslash
// is one character in the string, so the path is expected in the file with single backslashes,
// unescaped.
const char* const kViewsetEnvironment =
    "flags 16\n"
    "reflection map \"kov_envmap\" {\n"
    "\"texture\" \"C:\\maps\\sky.hdr\",\n"
    "\"ground_size\" 50,\n"
    "\"direct_visibility\" on,\n"
    "\"faded_color\" 0.1 0.1 0.1,\n"
    "\"background_mode\" 1,\n"
    "\"radius\" 400,\n"
    "}\n";

// Matches TwoKeys("3ds_animation") exactly; changing a key, the duration or the name there means
// changing this text too.
const char* const kAnimation =
    "animation \"fbx_animation\" \"3ds_animation\" {\n"
    "\"start_time\" 0,\n"
    "\"duration\" 0.066,\n"
    "\"timestamps\" [ 0,33 ] ,\n"
    "\"matrices\" [ 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1 ,\n"
    "1 0 0 0 0 1 0 0 0 0 1 0 10 20 30 1 \n"
    "] ,\n"
    "\"interpolate\" on,\n"
    "\"folder\" \"\",\n"
    "}\n";

// The default placement. These lines are written even when an animation or a transform is present,
// between the environment and any clipping line.
const char* const kFrame =
    "position 0 0 0\n"
    "direction 0 0 -1\n"
    "up 0 1 0\n";

// Calls differ only in the name, so the output shows which animation was written. The duration is
// passed separately and not derived from the last key, 33.
std::shared_ptr<kov::FBXAnimation> TwoKeys(const std::string& name)
{
    auto animation = std::make_shared<kov::FBXAnimation>(name, 0.0f, 0.066f, true);
    animation->addKey(0, kIdentity);
    animation->addKey(33, kMoved);
    return animation;
}

// writeEnvironment is slot 5, after the node's four; the destructor (slot 4)
// takes two entries of the table, so slot 5 sits in entry 5.
TEST(LightCamera, EnvironmentSitsInSlotFive)
{
    EXPECT_EQ(kovtest::VtableEntry(&kov::LightCamera::writeEnvironment), 5);
    // An override keeps the entry of the function it overrides. With a different signature it
    // would be a new virtual function in a later entry, and a call through LightCamera would not
    // reach it.
    EXPECT_EQ(kovtest::VtableEntry(&kov::LightViewset::writeEnvironment), 5);
}

// Neither clipping nor a transform has been set, so both lines are missing; the field of view
// starts at 60.
TEST(LightCamera, NewCameraWithItsDefaults)
{
    kovtest::Capture out;
    kov::LightCamera camera("Camera001");
    camera.write(out.writer);
    EXPECT_EQ(std::string("\ncamera \"Camera001\" {\n"
                          "projection \"perspective\"\n"
                          "fov 60\n") +
                  kCameraEnvironment + kFrame + "}\n",
              out.text());
    EXPECT_FALSE(camera.isDefined());
}

TEST(LightCamera, FixedTransform)
{
    kovtest::Capture out;
    auto camera = std::make_shared<kov::LightCamera>("Camera001");
    // The matrix does not alter the other placement values: position 1.5 -2 3 is written beside a
    // translation of 10 20 30. The setters may run in any order, as the order of the lines is
    // fixed, with the transform last.
    camera->setTransform(kMoved);
    camera->setDirection(0, 0, -1);
    camera->setUp(0, 1, 0);
    camera->setPosition(1.5f, -2, 3);
    camera->setFov(45.5f);
    camera->setClipping(10, 1000);
    out.writer.add(*camera);
    EXPECT_EQ(std::string("\ncamera \"Camera001\" {\n"
                          "projection \"perspective\"\n"
                          "fov 45.5\n") +
                  kCameraEnvironment +
                  "position 1.5 -2 3\n"
                  "direction 0 0 -1\n"
                  "up 0 1 0\n"
                  "clipping 10 1000\n"
                  "transform 1 0 0 0 0 1 0 0 0 0 1 0 10 20 30 1\n"
                  "}\n",
              out.text());
}

// The animation carries the placement: the transform set before is not
// written, and a second animation replaces the first.
TEST(LightCamera, AnimationInPlaceOfTheTransform)
{
    kovtest::Capture out;
    kov::LightCamera camera("Camera001");
    camera.setTransform(kMoved);
    camera.setAnimation(TwoKeys("replaced"));
    // The name "replaced" must not show up in the output; comparing the whole text also proves
    // that no transform line is left.
    camera.setAnimation(TwoKeys("3ds_animation"));
    camera.write(out.writer);
    EXPECT_EQ(std::string("\ncamera \"Camera001\" {\n"
                          "projection \"perspective\"\n"
                          "fov 60\n") +
                  kCameraEnvironment + kFrame + kAnimation + "}\n",
              out.text());
}

// An empty animation pointer is still the camera's one child: it is skipped
// when the children are written, and the transform stays out as with any child.
TEST(LightCamera, EmptyAnimationIsSkippedAndStillDisplacesTheTransform)
{
    kovtest::Capture out;
    kov::LightCamera camera("Camera001");
    camera.setTransform(kMoved);
    // The camera ends up with neither an animation nor its matrix, only the position, direction
    // and up lines. A caller without an animation should therefore not make this call.
    camera.setAnimation(nullptr);
    camera.write(out.writer);
    EXPECT_EQ(std::string("\ncamera \"Camera001\" {\n"
                          "projection \"perspective\"\n"
                          "fov 60\n") +
                  kCameraEnvironment + kFrame + "}\n",
              out.text());
}

TEST(LightCamera, ClippingOnlyWhenBothArePositiveAndFarLiesBeyond)
{
    struct Case {
        float nearClip, farClip;
        const char* line;  // nullptr: no clipping written
    };
    // Both values must be above 0 and far must be greater than near: 10 and 5 fail on the order, 5
    // and 5 because equal is not enough, 0 and 100 on the near value. Rejected values are dropped
    // silently, with no error line.
    const Case cases[] = {
        {0.5f, 100.0f, "clipping 0.5 100\n"},
        {10.0f, 5.0f, nullptr},
        {5.0f, 5.0f, nullptr},
        {0.0f, 100.0f, nullptr},
        {-1.0f, -1.0f, nullptr},
    };
    for (const Case& c : cases) {
        kovtest::Capture out;
        kov::LightCamera camera("c");
        camera.setClipping(c.nearClip, c.farClip);
        camera.write(out.writer);
        const std::string text = out.text();
        // The cases share the same checks, so the trace names the pair that failed.
        SCOPED_TRACE(std::to_string(c.nearClip) + " " + std::to_string(c.farClip));
        if (c.line != nullptr) {
            // Anchored on both sides: the line must directly follow the up vector and be the last
            // one before the closing brace.
            EXPECT_NE(std::string::npos, text.find(std::string("up 0 1 0\n") + c.line + "}\n")) << text;
        } else {
            EXPECT_EQ(std::string::npos, text.find("clipping")) << text;
        }
    }
}

TEST(LightViewset, FixedTransform)
{
    kovtest::Capture out;
    auto viewset = std::make_shared<kov::LightViewset>("View", "C:\\maps\\sky.hdr", 400);
    viewset->setTransform(kMoved);
    // Written through the base class, so the viewset's environment appears only because
    // writeEnvironment is called virtually.
    std::shared_ptr<kov::LightCamera> camera = viewset;
    camera->write(out.writer);
    EXPECT_EQ(std::string("\ncamera \"View\" {\n"
                          "projection \"perspective\"\n"
                          "fov 60\n") +
                  kViewsetEnvironment + kFrame +
                  "transform 1 0 0 0 0 1 0 0 0 0 1 0 10 20 30 1\n"
                  "}\n",
              out.text());
}

TEST(LightViewset, Animation)
{
    kovtest::Capture out;
    kov::LightViewset viewset("View", "C:\\maps\\sky.hdr", 400);
    // Even an explicitly set identity matrix would be written as a transform line; the animation
    // set next displaces it.
    viewset.setTransform(kIdentity);
    viewset.setAnimation(TwoKeys("3ds_animation"));
    out.writer.add(viewset);
    EXPECT_EQ(std::string("\ncamera \"View\" {\n"
                          "projection \"perspective\"\n"
                          "fov 60\n") +
                  kViewsetEnvironment + kFrame + kAnimation + "}\n",
              out.text());
}

}  // namespace
