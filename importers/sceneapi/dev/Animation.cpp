#include "Animation.h"

#include "kovScene_api.h"
#include "kovSceneapi_oo.h"

#include <string>
#include <utility>

namespace kov {

FBXAnimation::FBXAnimation(std::string name, float startTime, float duration, bool interpolate)
    : name_(std::move(name)), startTime_(startTime), duration_(duration), interpolate_(interpolate) {}

FBXAnimation::~FBXAnimation() = default;

void FBXAnimation::addKey(std::int32_t time, const std::array<double, 16>& matrix) {
  timestamps_.push_back(time);
  matrices_.push_back(matrix);
}

void FBXAnimation::define(kovSceneapi_oo&) {}

bool FBXAnimation::isDefined() const { return false; }

void FBXAnimation::write(kovSceneapi_oo& writer) {
  kovScene_api* api = writer.api();
  api->beginAnimation("fbx_animation", name_.c_str());
  writer.param("start_time", startTime_);
  writer.param("duration", duration_);
  if (timestamps_.size() != matrices_.size()) {
    writer.error("Number of timestamps(" + std::to_string(timestamps_.size()) +
                 ") does not match number of matrices(" + std::to_string(matrices_.size()) + ")");
  }
  writer.param("timestamps", timestamps_);
  writer.param("matrices", matrices_);
  writer.param("interpolate", interpolate_);
  writer.param("folder", folder_);
  api->endAnimation();
}

}  // namespace kov
