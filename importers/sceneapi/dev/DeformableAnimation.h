// Per-vertex animation: one complete mesh per sampled frame and the times of
// the frames, written as a group holding a "deformable" animation block and
// then every frame mesh, named after its frame number and given the
// animation's one material.
#pragma once

#include "LightNode.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kov {

class DeformableAnimation : public LightNode {
public:
    // One sampled frame: its mesh and its frame number, which names the mesh.
    struct Frame {
        std::shared_ptr<LightGeometry> geometry;
        std::int32_t frameNumber;
    };

    DeformableAnimation(std::string animationName, float start, float length);
    ~DeformableAnimation() override;

    void addFrame(Frame frame);
    void addTimestamp(std::int32_t time);
    // Given to every frame mesh when the animation is written.
    void setMaterial(std::shared_ptr<Material> m);

    // Renames each frame mesh and gives it the material before writing it;
    // the meshes keep both afterwards.
    void write(kovSceneapi_oo& writer) override;
    void define(kovSceneapi_oo& writer) override;
    bool isDefined() const override;

private:
    std::string name;
    float startTime;
    float duration;
    std::uint32_t flags = 0x01010000;  // nothing changes it
    std::shared_ptr<Material> material;
    std::vector<Frame> frames;
    std::vector<std::int32_t> timestamps;
};

}  // namespace kov
