// Transform animation: the sampled placement of one scene node or one camera,
// a list of keys (a time and a 4x4 row-major matrix each), written in place
// as an "fbx_animation" block. kov::Animation, its bare base, is declared with
// the node classes.
#pragma once

#include "LightNode.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace kov {

class FBXAnimation : public Animation {
public:
    FBXAnimation(std::string animationName, float start, float length, bool interpolated);
    ~FBXAnimation() override;

    // Keys are written in the order added; nothing sorts or merges them.
    void addKey(std::int32_t time, const std::array<double, 16>& matrix);

    void write(kovSceneapi_oo& writer) override;
    void define(kovSceneapi_oo& writer) override;
    bool isDefined() const override;

private:
    std::string name;
    std::string folder;  // nothing sets it; written as an empty "folder"
    float startTime;
    float duration;
    std::vector<std::int32_t> timestamps;
    std::vector<std::array<double, 16>> matrices;
    bool interpolate;
};

}  // namespace kov
