/*
 * Writes a mesh sequence as one group: first the animation block with the times, then the mesh of
 * each frame in the order added. Frames and timestamps arrive through separate calls and their
 * counts are not compared, so the caller has to keep the two in step.
 */
#include "DeformableAnimation.h"

#include "Material.h"
#include "kovScene_api.h"
#include "kovSceneapi_oo.h"

#include <string>
#include <utility>

namespace kov {

DeformableAnimation::DeformableAnimation(std::string animationName, float start, float length)
    : name(std::move(animationName)), startTime(start), duration(length)
{
}

DeformableAnimation::~DeformableAnimation() = default;

void DeformableAnimation::addFrame(Frame frame) { frames.push_back(std::move(frame)); }

void DeformableAnimation::addTimestamp(std::int32_t time) { timestamps.push_back(time); }

void DeformableAnimation::setMaterial(std::shared_ptr<Material> m)
{
    material = std::move(m);
}

void DeformableAnimation::define(kovSceneapi_oo&) {}

bool DeformableAnimation::isDefined() const { return false; }

void DeformableAnimation::write(kovSceneapi_oo& writer)
{
    writer.beginGroup(name);
    writer.flags(flags);
    const std::string animationName = name + "_deformable";
    kovScene_api* api = writer.api();
    api->beginAnimation("deformable", animationName.c_str());
    api->param("start_time", kovFloat, &startTime);
    api->param("duration", kovFloat, &duration);
    api->param("duration_org", kovFloat, &duration);
    writer.param("timestamps", timestamps);
    api->endAnimation();
    for (const Frame& frame : frames) {
        // Frame number 7 gives "kov_deform_7", and equal numbers give equal names. The geometry
        // pointer must not be null.
        frame.geometry->setName("kov_deform_" + std::to_string(frame.frameNumber));
        // Passed on even when null, which is the case until setMaterial is called.
        frame.geometry->setMaterial(material);
        frame.geometry->write(writer);
    }
    writer.endGroup();
}

}  // namespace kov
