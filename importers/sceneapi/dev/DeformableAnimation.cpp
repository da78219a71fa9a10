#include "DeformableAnimation.h"

#include "Material.h"
#include "kovScene_api.h"
#include "kovSceneapi_oo.h"

#include <string>
#include <utility>

namespace kov {

DeformableAnimation::DeformableAnimation(std::string name, float startTime, float duration)
    : name_(std::move(name)), startTime_(startTime), duration_(duration) {}

DeformableAnimation::~DeformableAnimation() = default;

void DeformableAnimation::addFrame(Frame frame) { frames_.push_back(std::move(frame)); }

void DeformableAnimation::addTimestamp(std::int32_t time) { timestamps_.push_back(time); }

void DeformableAnimation::setMaterial(std::shared_ptr<Material> material) {
  material_ = std::move(material);
}

void DeformableAnimation::define(kovSceneapi_oo&) {}

bool DeformableAnimation::isDefined() const { return false; }

void DeformableAnimation::write(kovSceneapi_oo& writer) {
  writer.beginGroup(name_);
  writer.flags(flags_);
  const std::string animationName = name_ + "_deformable";
  kovScene_api* api = writer.api();
  api->beginAnimation("deformable", animationName.c_str());
  api->param("start_time", kovFloat, &startTime_);
  api->param("duration", kovFloat, &duration_);
  api->param("duration_org", kovFloat, &duration_);
  writer.param("timestamps", timestamps_);
  api->endAnimation();
  for (const Frame& frame : frames_) {
    frame.geometry->setName("kov_deform_" + std::to_string(frame.frameNumber));
    frame.geometry->setMaterial(material_);
    frame.geometry->write(writer);
  }
  writer.endGroup();
}

}  // namespace kov
