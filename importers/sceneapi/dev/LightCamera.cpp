/*
 * Collects camera settings through plain setters and turns them into one camera block when write
 * runs. The setters only store values, so checks such as the clipping range happen at write time.
 * Inside the open camera block, write goes from projection to environment shader, then placement
 * and clipping, and last either the child animation or the fixed transform. The environment comes
 * from a virtual call, which lets the viewset put its own backdrop in the block while sharing all
 * the rest.
 */
#include "LightCamera.h"

#include "kovScene_api.h"
#include "kovSceneapi_oo.h"

#include <utility>

namespace kov {

LightCamera::LightCamera(std::string name) : name_(std::move(name)) {}

LightCamera::~LightCamera() = default;

// Cameras have no definition form: this writes nothing and isDefined stays false, so write puts
// out the full block on each call.
void LightCamera::define(kovSceneapi_oo&) {}

bool LightCamera::isDefined() const { return false; }

void LightCamera::setPosition(float x, float y, float z) { position_ = {x, y, z}; }

void LightCamera::setDirection(float x, float y, float z) { direction_ = {x, y, z}; }

void LightCamera::setUp(float x, float y, float z) { up_ = {x, y, z}; }

void LightCamera::setFov(float degrees)
{
    fov_ = degrees;
    // Selects the single-angle form, so write emits "fov" and not "fov4"; an orthographic
    // projection ignores both.
    fovKind_ = 0;
}

void LightCamera::setClipping(float nearClip, float farClip)
{
    nearClip_ = nearClip;
    farClip_ = farClip;
}

void LightCamera::setTransform(const std::array<double, 16>& matrix)
{
    transform_ = matrix;
    hasTransform_ = true;
}

void LightCamera::setAnimation(std::shared_ptr<LightNode> animation)
{
    // Holds at most one animation: a second call replaces the first.
    children_.clear();
    children_.push_back(std::move(animation));
}

void LightCamera::write(kovSceneapi_oo& writer)
{
    kovScene_api* api = writer.api();
    // Refused inside another section; the camera writes its parameters anyway.
    api->beginCamera(name_.c_str());
    if (projection_ == 1) {
        writer.param("projection", std::string("orthographic"));
        api->param("window", kovColor4, window_.data());
    } else {
        writer.param("projection", std::string("perspective"));
        if (fovKind_ == 0) {
            writer.param("fov", fov_);
        } else if (fovKind_ == 1) {
            api->param("fov4", kovColor4, fov4_.data());
        }
    }
    // Must run while the camera block is open, because an override may also write camera
    // parameters, as the viewset does with its flags.
    ShaderBlock* environment = writeEnvironment(writer);
    api->param("reflection map", kovShader, &environment);
    writer.param("position", position_);
    writer.param("direction", direction_);
    if (lookAtOn_) writer.param("look_at", lookAt_);
    writer.param("up", up_);
    // An unusable range is dropped without a message: 0.1 and 1000 are written, while 0 and 1000,
    // or 10 and 10, leave the parameter out.
    if (nearClip_ > 0.0f && farClip_ > 0.0f && farClip_ > nearClip_) {
        const float clipping[2] = {nearClip_, farClip_};
        api->param("clipping", kovFloat2, clipping);
    }
    for (const std::shared_ptr<LightNode>& child : children_) {
        if (child) writer.add(*child);
    }
    // An animation child carries the placement, so the transform is left out;
    // that holds for any child entry, an empty pointer that writes nothing too.
    if (children_.empty() && hasTransform_) writer.transform(transform_.data());
    api->endCamera();
}

ShaderBlock* LightCamera::writeEnvironment(kovSceneapi_oo& writer)
{
    kovScene_api* api = writer.api();
    api->beginShader(nullptr, "kov_envmap");
    writer.param("texture", std::string("startup.hdr"));
    writer.param("format", std::int32_t{3});
    writer.param("radius", 25.0f);
    // Taken before endShader, while the new shader is still the current one; write needs this
    // pointer for the reflection map.
    ShaderBlock* block = api->currentShader();
    writer.endShader();
    return block;
}

LightViewset::LightViewset(std::string name, std::string texture, std::int32_t radius)
    : LightCamera(std::move(name)), texture_(std::move(texture)), radius_(radius)
{
}

LightViewset::~LightViewset() = default;

ShaderBlock* LightViewset::writeEnvironment(kovSceneapi_oo& writer)
{
    kovScene_api* api = writer.api();
    const float groundSize = 50.0f;
    const std::int32_t directVisibility = 1;
    const float fadedColor[3] = {0.1f, 0.1f, 0.1f};
    const std::int32_t backgroundMode = 1;
    const std::int32_t flags = 16;
    api->beginShader(nullptr, "kov_envmap");
    api->param("texture", kovText, texture_.c_str());
    api->param("ground_size", kovFloat, &groundSize);
    api->param("direct_visibility", kovBool, &directVisibility);
    api->param("faded_color", kovFloat3, fadedColor);
    api->param("background_mode", kovInt, &backgroundMode);
    // Passed as an integer here, whereas the base camera writes its radius as a float.
    api->param("radius", kovInt, &radius_);
    ShaderBlock* block = api->currentShader();
    api->endShader();
    // The shader is closed, so this lands in the camera block.
    api->param("flags", kovInt, &flags);
    return block;
}

}  // namespace kov
