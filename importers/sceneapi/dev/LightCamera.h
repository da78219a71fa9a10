// Cameras: projection, field of view, position, direction, up vector and
// clipping, an environment shader embedded as the camera's "reflection map",
// and either a fixed transform or an animation child that moves the camera.
// A viewset is a camera whose environment shows an image of the scene's own
// (the sky image) and which marks its camera block with "flags" 16.
#pragma once

#include "LightNode.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct ShaderBlock;

namespace kov {

class LightCamera : public LightNode {
public:
    explicit LightCamera(std::string name);

    // The camera block; a viewset writes through this too.
    void write(kovSceneapi_oo& writer) override;
    void define(kovSceneapi_oo& writer) override;
    bool isDefined() const override;
    ~LightCamera() override;

    // Writes the "kov_envmap" shader as an anonymous shader block and returns
    // its handle, which write embeds as "reflection map".
    /* 5 */ virtual ShaderBlock* writeEnvironment(kovSceneapi_oo& writer);

    void setPosition(float x, float y, float z);
    void setDirection(float x, float y, float z);
    void setUp(float x, float y, float z);
    // Degrees; selects the scalar "fov".
    void setFov(float degrees);
    // Written only when both are positive and far lies beyond near.
    void setClipping(float nearClip, float farClip);
    // Row-major, row vectors; written only while the camera has no child
    // (setAnimation gives it one, even an empty pointer).
    void setTransform(const std::array<double, 16>& matrix);
    // The camera's one child from now on; the animation carries its placement.
    void setAnimation(std::shared_ptr<LightNode> animation);

private:
    using Vector3 = std::array<double, 3>;

    std::string name_;
    Vector3 position_{0.0, 0.0, 0.0};
    Vector3 direction_{0.0, 0.0, -1.0};
    Vector3 lookAt_{0.0, 0.0, -1.0};
    Vector3 up_{0.0, 1.0, 0.0};
    float fov_ = 60.0f;
    std::array<float, 4> fov4_{};    // "fov4" when the fov kind is 1
    std::array<float, 4> window_{};  // "window" of the orthographic projection
    float nearClip_ = -1.0f;
    float farClip_ = -1.0f;
    std::vector<std::shared_ptr<LightNode>> children_;
    bool hasTransform_ = false;
    bool lookAtOn_ = false;
    std::array<double, 16> transform_{};
    std::int32_t projection_ = 0;  // 0 perspective, 1 orthographic
    std::int32_t fovKind_ = 0;     // 0 "fov", 1 "fov4"
};

class LightViewset : public LightCamera {
public:
    LightViewset(std::string name, std::string texture, std::int32_t radius);
    ~LightViewset() override;

    // "kov_envmap" over the viewset's image; also writes "flags" 16 into the
    // camera block once the shader is closed.
    ShaderBlock* writeEnvironment(kovSceneapi_oo& writer) override;

private:
    std::string texture_;
    std::int32_t radius_;
};

}  // namespace kov
