// Cameras: every camera object of the scene, wherever it hangs in the
// hierarchy, as a scene camera with its field of view, its manual clipping
// and either its transform or, when camera animation is on and the camera
// moves, a key at every frame of the animation range.
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "Animation.h"
#include "LightCamera.h"
#include "LightConverter.h"
#include "NodeWalk.h"
#include "SceneExporter.h"
#include "Utilities.h"
#include "kovSceneapi_oo.h"

namespace {

// The environment radius of a sky image: 4 times the scene's diagonal, in
// whole units; 0 for a scene without bounds.
std::int32_t EnvironmentRadius(const Box3& bounds)
{
    if (bounds.IsEmpty()) return 0;
    const float diagonal = (bounds.pmax - bounds.pmin).FLength();
    const float largest = 2147483647.0f / 4.0f;
    if (!(diagonal < largest)) return 2147483647 / 4 * 4;
    return std::int32_t(diagonal) * 4;
}

}  // namespace

void SceneExporter::ExportCameras(INode* node)
{
    WalkAllNodes(node, [this](INode* n) {
        Object* obj = n->EvalWorldState(0, TRUE).obj;
        if (obj && obj->SuperClassID() == CAMERA_CLASS_ID) ExportCamera(n);
    });
}

void SceneExporter::ExportCamera(INode* node)
{
    Object* obj = node->EvalWorldState(startTime, TRUE).obj;
    if (!obj || obj->SuperClassID() != CAMERA_CLASS_ID) return;
    CameraObject* cameraObject = static_cast<CameraObject*>(obj);

    CameraState state;
    std::memset(&state, 0, sizeof state);
    state.cbStruct = sizeof(CameraState);
    Interval stateValid = FOREVER;
    cameraObject->EvalCameraState(currentTime, stateValid, &state);

    const std::string name = WideToNarrow(node->GetName());
    std::shared_ptr<kov::LightCamera> camera;
    if (lightConverter && !lightConverter->environmentMap.empty())
        camera = std::make_shared<kov::LightViewset>(name, lightConverter->environmentMap,
                                                     EnvironmentRadius(sceneBounds));
    else
        camera = std::make_shared<kov::LightCamera>(name);

    ReplacedValues replaced;
    Interval valid = FOREVER;
    Matrix3 tm = node->GetNodeTM(currentTime, &valid);
    const bool animated = options->cameraAnimations && (valid.Start() > startTime || valid.End() < endTime);
    if (!animated) {
        if (IsFinite(tm)) tm.Orthogonalize();
        if (!IsFinite(tm)) {
            tm = IdentityMatrix3();
            replaced.Add("transform not finite, set to the identity");
        }
        camera->setTransform(Matrix3ToRowMajor(tm));
    }

    camera->setDirection(0.0f, 0.0f, -1.0f);
    camera->setUp(0.0f, 1.0f, 0.0f);
    camera->setPosition(0.0f, 0.0f, 0.0f);
    const float fov = state.fov * 180.0f / 3.1415927f;
    // The camera's own field of view stands when the host's is no number.
    if (std::isfinite(fov))
        camera->setFov(fov);
    else
        replaced.Add("fov not finite, set to the default");
    if (state.hither > 1.0f && state.manualClip != 0) {
        if (std::isfinite(state.hither) && std::isfinite(state.yon))
            camera->setClipping(state.hither, state.yon);
        else
            replaced.Add("clipping not finite, left out");
    }

    if (animated) {
        auto animation = std::make_shared<kov::FBXAnimation>(
            "3ds_animation", 0.0f, AnimationDuration(startTime, endTime, ticksPerFrame), true);
        std::int64_t keysReplaced = 0;
        for (const TimeValue at : FrameRange(startTime, endTime, ticksPerFrame)) {
            Matrix3 key = node->GetNodeTM(at);
            if (!IsFinite(key)) {
                key = IdentityMatrix3();
                ++keysReplaced;
            }
            animation->addKey(AnimationKeyTime(at, startTime, ticksPerFrame), Matrix3ToRowMajor(key));
        }
        replaced.Add("animation keys not finite, set to the identity", keysReplaced);
        camera->setAnimation(animation);
    }
    if (!replaced.empty()) sceneApi->error(replaced.Text(name));
    camera->write(*sceneApi);
}
