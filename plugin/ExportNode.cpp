// Node export: the object dispatch by super class, the node's transform and
// its transform animation.
#include <array>
#include <cmath>
#include <memory>

#include "Animation.h"
#include "SceneExporter.h"
#include "Utilities.h"
#include "kovSceneapi_oo.h"

namespace {

// Whether validity, the interval over which a transform holds, spans the
// whole animation range.
bool CoversRange(const Interval& validity, TimeValue start, TimeValue end)
{
    return validity.Start() <= start && validity.End() >= end;
}

}  // namespace

bool SceneExporter::ExportObject(INode* node, Object* obj, bool deformableAllowed)
{
    switch (obj->SuperClassID()) {
        case SHAPE_CLASS_ID:
            return ExportShape(node);
        case LIGHT_CLASS_ID:
            return ExportLight(node);
        case GEOMOBJECT_CLASS_ID: {
            if (obj->ClassID() == Class_ID(TARGET_CLASS_ID, 0)) return false;
            const Interval validity = obj->ObjectValidity(startTime);
            if (deformableAllowed && options->deformable && obj->IsDeformable() &&
                !CoversRange(validity, startTime, endTime))
                return ExportDeformable(node);
            return ExportMesh(node);
        }
        default:
            return false;
    }
}

bool SceneExporter::ExportNode(INode* node, bool childExported)
{
    bool exported = childExported;
    if (!node->IsNodeHidden(TRUE)) {
        // The kind is decided at time 0; the conversions evaluate again at
        // their own times.
        Object* obj = node->EvalWorldState(0, TRUE).obj;
        if (!obj) return childExported;
        if (ExportObject(node, obj, !animationMode)) exported = true;
    }

    Interval validity(TIME_NegInfinity, TIME_PosInfinity);
    const Matrix3 nodeTM = node->GetNodeTM(currentTime, &validity);
    INode* parent = node->GetParentNode();
    const Matrix3 parentTM = parent ? parent->GetNodeTM(currentTime) : IdentityMatrix3();
    const Matrix3 local = nodeTM * Inverse(parentTM);
    sceneApi->transform(Matrix3ToRowMajor(local).data());

    if (exported && options->transformAnimations && !CoversRange(validity, startTime, endTime))
        ExportTransformAnimation(node, local, true);
    return exported;
}

bool SceneExporter::ExportLayerNode(INode* node)
{
    if (node->IsNodeHidden(TRUE)) return false;
    Object* obj = node->EvalWorldState(0, TRUE).obj;
    if (!obj) return false;
    const bool exported = ExportObject(node, obj, true);

    Interval validity(TIME_NegInfinity, TIME_PosInfinity);
    const Matrix3 world = node->GetNodeTM(currentTime, &validity);
    sceneApi->transform(Matrix3ToRowMajor(world).data());

    if (exported && options->transformAnimations && !CoversRange(validity, startTime, endTime))
        ExportTransformAnimation(node, world, false);
    return exported;
}

void SceneExporter::ExportTransformAnimation(INode* node, const Matrix3& written, bool parentRelative)
{
    const float duration = AnimationDuration(startTime, endTime, ticksPerFrame);
    const std::string name = WideToNarrow(node->GetName()) + "3ds_animation";
    auto animation = std::make_shared<kov::FBXAnimation>(name, 0.0f, duration, true);

    INode* parent = parentRelative ? node->GetParentNode() : nullptr;
    const Matrix3 writtenInverse = Inverse(written);
    const Matrix3 identity = IdentityMatrix3();
    const std::array<double, 16> identityValues = Matrix3ToRowMajor(identity);
    const double threshold = double(1e-5f);

    bool marked = false;
    std::array<double, 16> previous{};
    for (long long t = startTime; t <= endTime; t += ticksPerFrame) {
        const TimeValue at = TimeValue(t);
        const Matrix3 parentTM = parent ? parent->GetNodeTM(at) : identity;
        const Matrix3 key = (node->GetNodeTM(at) * Inverse(parentTM)) * writtenInverse;
        const std::array<double, 16> values = Matrix3ToRowMajor(key);
        const std::int32_t time = AnimationKeyTime(at, startTime, ticksPerFrame);
        if (at == startTime) {
            animation->addKey(time, values);
            for (size_t i = 0; i < values.size(); ++i) {
                if (std::fabs(values[i] - identityValues[i]) > threshold) marked = true;
            }
        } else {
            bool changed = false;
            for (size_t i = 0; i < values.size(); ++i) {
                if (values[i] != previous[i]) changed = true;
            }
            if (changed) {
                animation->addKey(time, values);
                marked = true;
            }
        }
        previous = values;
    }
    if (marked) animation->write(*sceneApi);
}
