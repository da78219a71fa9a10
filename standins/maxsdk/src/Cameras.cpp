// Cameras with their state per time, as tests make them through
// kov_standin_camera.h.
#include <iterator>
#include <map>
#include <memory>
#include <vector>

#include "StandinHost.h"
#include "gencam.h"
#include "kov_standin_camera.h"

namespace kovstandin {
namespace {

// The state that holds from its key's time until the next key; values step and are not
// interpolated.
struct CameraKey {
    float fov;
    int manualClip;
    float nearClip;
    float farClip;
};

class StandinCamera final : public GenCamera {
public:
    ~StandinCamera() override {}

    SClass_ID SuperClassID() override { return CAMERA_CLASS_ID; }
    Class_ID ClassID() override { return Class_ID(SIMPLE_CAM_CLASS_ID, 0); }
    // Does nothing because the list in Cameras() owns the camera; deleting it here would destroy
    // it twice.
    void DeleteThis() override {}
    Interval ObjectValidity(TimeValue) override { return FOREVER; }
    int IsDeformable() override { return 0; }

    RefResult EvalCameraState(TimeValue t, Interval& valid, CameraState* cs) override
    {
        // The caller must set cbStruct before the call; any other size fails with cs and valid
        // untouched.
        const bool sizeOk = cs && cs->cbStruct == sizeof(CameraState);
        // Only recorded, so a test can see whether the caller cleared the structure; it does not
        // affect the result.
        const bool zeroed = cs && !cs->isOrtho && cs->fov == 0.0f && cs->tdist == 0.0f && !cs->horzLine &&
                            cs->manualClip == 0 && cs->hither == 0.0f && cs->yon == 0.0f;
        Record(L"EvalCameraState(" + Num(t) + L", " + Num(sizeOk ? 1 : 0) + L", " + Num(zeroed ? 1 : 0) +
               L")");
        if (!sizeOk) return REF_FAIL;
        CameraKey key{0.78539819f, 0, 0.0f, 0.0f};
        if (!keys.empty()) {
            // Finds the first key after t and steps back to the one in force. With keys at 0 and
            // 100, time 50 uses key 0, time 100 uses key 100, and time -5 falls back to key 0.
            auto at = keys.upper_bound(t);
            if (at != keys.begin()) --at;
            key = at->second;
            if (keys.size() > 1) {
                const auto next = std::next(at);
                // The first key also covers all earlier time, and each range ends one tick before
                // the next key: for keys 0 and 100, time 50 is valid up to 99. A single key leaves
                // valid alone, as its state never changes.
                const TimeValue start = at == keys.begin() ? TIME_NegInfinity : at->first;
                const TimeValue end = next == keys.end() ? TIME_PosInfinity : next->first - 1;
                valid &= Interval(start, end);
            }
        }
        cs->fov = key.fov;
        cs->manualClip = key.manualClip;
        cs->hither = key.nearClip;
        cs->yon = key.farClip;
        return REF_SUCCEED;
    }

    std::map<TimeValue, CameraKey> keys;
};

std::vector<std::unique_ptr<StandinCamera>>& Cameras()
{
    static std::vector<std::unique_ptr<StandinCamera>> cameras;
    return cameras;
}

}  // namespace
}  // namespace kovstandin

Object* KovStandin_AddCamera()
{
    auto& cameras = kovstandin::Cameras();
    // Held by pointer, so the address handed out stays good when the vector grows.
    cameras.emplace_back(new kovstandin::StandinCamera());
    return cameras.back().get();
}

void KovStandin_SetCameraState(Object* camera, TimeValue t, float fov, int manualClip, float nearClip,
                               float farClip)
{
    // The cast is unchecked, so camera must come from KovStandin_AddCamera. A second state at the
    // same time replaces the first.
    static_cast<kovstandin::StandinCamera*>(camera)->keys[t] = {fov, manualClip, nearClip, farClip};
}
