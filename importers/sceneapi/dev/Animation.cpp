/*
 * Gathers sampled transform keys and writes them out as one animation block. Keys pile up in two
 * parallel lists through addKey, and write sends both between beginAnimation and endAnimation, so
 * a key added after that call is missing from the block.
 */
#include "Animation.h"

#include "kovScene_api.h"
#include "kovSceneapi_oo.h"

#include <string>
#include <utility>

namespace kov {

FBXAnimation::FBXAnimation(std::string animationName, float start, float length, bool interpolated)
    : name(std::move(animationName)), startTime(start), duration(length), interpolate(interpolated)
{
}

FBXAnimation::~FBXAnimation() = default;

void FBXAnimation::addKey(std::int32_t time, const std::array<double, 16>& matrix)
{
    // Both lists grow together: entry i here is the time of matrix i, and write compares the two
    // sizes before sending them.
    timestamps.push_back(time);
    matrices.push_back(matrix);
}

void FBXAnimation::define(kovSceneapi_oo&) {}

// Stays false because define does nothing.
bool FBXAnimation::isDefined() const { return false; }

void FBXAnimation::write(kovSceneapi_oo& writer)
{
    kovScene_api* api = writer.api();
    api->beginAnimation("fbx_animation", name.c_str());
    writer.param("start_time", startTime);
    writer.param("duration", duration);
    if (timestamps.size() != matrices.size()) {
        writer.error("Number of timestamps(" + std::to_string(timestamps.size()) +
                     ") does not match number of matrices(" + std::to_string(matrices.size()) + ")");
    }
    writer.param("timestamps", timestamps);
    writer.param("matrices", matrices);
    writer.param("interpolate", interpolate);
    writer.param("folder", folder);
    api->endAnimation();
}

}  // namespace kov
