// Node export: the object dispatch by super class, the node's transform and
// its transform animation.
#include <array>
#include <cmath>
#include <memory>

#include "Animation.h"
#include "LightConverter.h"
#include "NodeTransforms.h"
#include "SceneExporter.h"
#include "Utilities.h"
#include "kovSceneapi_oo.h"

namespace {

// Whether validity, the interval over which a transform holds, spans the
// whole animation range.
bool CoversRange(const Interval& validity, TimeValue start, TimeValue end)
{
    // Both ends count: for a range of 0 to 100, a validity of 0 to 100 covers it and one of 0 to
    // 99 does not.
    return validity.Start() <= start && validity.End() >= end;
}

}  // namespace

SceneExporter::ObjectExport SceneExporter::ExportOf(Object* obj, bool deformableAllowed) const
{
    switch (obj->SuperClassID()) {
        case SHAPE_CLASS_ID:
            return ObjectExport::Shape;
        case LIGHT_CLASS_ID:
            return ObjectExport::Light;
        case GEOMOBJECT_CLASS_ID: {
            // Targets of cameras and lights are geometry objects by super class, so they must be
            // sorted out before the mesh path.
            if (obj->ClassID() == Class_ID(TARGET_CLASS_ID, 0)) return ObjectExport::None;
            const Interval validity = obj->ObjectValidity(startTime);
            // A deformable object whose shape holds over the whole range goes out as one plain
            // mesh; sampling is kept for those that change within it.
            if (deformableAllowed && options->deformable && obj->IsDeformable() &&
                !CoversRange(validity, startTime, endTime))
                return ObjectExport::Deformable;
            return ObjectExport::Mesh;
        }
        default:
            return ObjectExport::None;
    }
}

bool SceneExporter::ExportObject(INode* node, Object* obj, bool deformableAllowed)
{
    switch (ExportOf(obj, deformableAllowed)) {
        case ObjectExport::Shape:
            return ExportShape(node);
        case ObjectExport::Light:
            return ExportLight(node);
        case ObjectExport::Deformable:
            return ExportDeformable(node);
        case ObjectExport::Mesh:
            return ExportMesh(node);
        case ObjectExport::None:
            break;
    }
    return false;
}

// Takes the same decision as ExportObject through ExportOf, but exports nothing: it gathers the
// scene bounds and lets the light converter look for an environment map. ExportCamera reads
// sceneBounds and environmentMap, so both need to be complete before a camera is exported.
void SceneExporter::PrePassNode(INode* node, bool deformableAllowed)
{
    if (node->IsNodeHidden(TRUE)) return;
    Object* kind = node->EvalWorldState(0, TRUE).obj;
    if (!kind) return;
    const ObjectExport path = ExportOf(kind, deformableAllowed);
    switch (path) {
        case ObjectExport::Shape:
        case ObjectExport::Mesh: {
            // What the curve export and the mesh export add to the bounds:
            // any object of a shape, a geometry object of a mesh.
            Object* obj = node->EvalWorldState(currentTime, TRUE).obj;
            if (obj && (path == ObjectExport::Shape || obj->SuperClassID() == GEOMOBJECT_CLASS_ID))
                WidenSceneBounds(node, obj);
            break;
        }
        case ObjectExport::Light:
            if (lightConverter) lightConverter->FindEnvironmentMap(node, currentTime);
            break;
        case ObjectExport::Deformable:
        case ObjectExport::None:
            break;
    }
}

void SceneExporter::WidenSceneBounds(INode* node, Object* obj)
{
    Box3 box;
    obj->GetWorldBoundBox(currentTime, node, &ip->GetViewExp(nullptr), box);
    // The sum is a union, so adding the same box again, as ExportShape does for a shape already
    // met in the pre-pass, changes nothing.
    sceneBounds += box;
}

namespace {

// The node's transform relative to parentTM (taken as it is when parentTM
// is null), or the identity when either is not finite or parentTM cannot be
// inverted; replaced tells which.
Matrix3 LocalTransform(const Matrix3& nodeTM, const Matrix3* parentTM, bool& replaced)
{
    replaced = !IsFinite(nodeTM) || (parentTM && !IsInvertible(*parentTM));
    if (!replaced) {
        // The node's transform is local times parent, so the parent's inverse stands on the right:
        // a node moved to x 15 under a parent moved to x 10 gives a local x of 5. The product can
        // still overflow, hence the second check.
        const Matrix3 local = parentTM ? nodeTM * Inverse(*parentTM) : nodeTM;
        if (IsFinite(local)) return local;
        replaced = true;
    }
    return IdentityMatrix3();
}

}  // namespace

Matrix3 SceneExporter::WrittenTransform(INode* node, const Matrix3& nodeTM, bool keyed,
                                        ReplacedValues& replaced) const
{
    bool nearest = false;
    // A keyed node needs a written transform with an inverse, since ExportTransformAnimation
    // multiplies its keys by that inverse.
    const Matrix3 written = WrittenNodeTM(node, currentTime, nodeTM, keyed, nearest);
    if (nearest) replaced.Add("transform without an inverse, set to the nearest one with an inverse");
    return written;
}

bool SceneExporter::ExportNode(INode* node, bool childExported)
{
    // Starts from the children's result: a node that exports nothing of its own, such as a hidden
    // one, still counts as exported when a child was.
    bool exported = childExported;
    if (!node->IsNodeHidden(TRUE)) {
        // The kind is decided at time 0; the conversions evaluate again at
        // their own times.
        Object* obj = node->EvalWorldState(0, TRUE).obj;
        // A visible node without an object stops here and writes no transform, whereas a hidden
        // one skips only its object and goes on.
        if (!obj) return childExported;
        if (ExportObject(node, obj, !animationMode)) exported = true;
    }

    // Starts out unlimited because GetNodeTM narrows the interval it is given to the time over
    // which the transform holds.
    Interval validity(TIME_NegInfinity, TIME_PosInfinity);
    ReplacedValues replaced;
    const Matrix3 hostTM = node->GetNodeTM(currentTime, &validity);
    const bool keyed = exported && options->transformAnimations && !CoversRange(validity, startTime, endTime);
    const Matrix3 nodeTM = WrittenTransform(node, hostTM, keyed, replaced);
    INode* parent = node->GetParentNode();
    const Matrix3 parentTM = parent ? parent->GetNodeTM(currentTime) : IdentityMatrix3();
    bool transformReplaced = false;
    const Matrix3 local = LocalTransform(nodeTM, &parentTM, transformReplaced);
    if (transformReplaced)
        replaced.Add("transform not finite or under a singular parent, set to the identity");
    sceneApi->transform(Matrix3ToRowMajor(local).data());

    if (keyed) ExportTransformAnimation(node, local, true, replaced);
    if (!replaced.empty()) sceneApi->error(replaced.Text(WideToNarrow(node->GetName())));
    return exported;
}

// Writes the node on its own: the transform is the world one, with no parent divided out, and the
// keys are made the same way. Hidden nodes and nodes without an object write nothing.
bool SceneExporter::ExportLayerNode(INode* node)
{
    if (node->IsNodeHidden(TRUE)) return false;
    Object* obj = node->EvalWorldState(0, TRUE).obj;
    if (!obj) return false;
    const bool exported = ExportObject(node, obj, true);

    Interval validity(TIME_NegInfinity, TIME_PosInfinity);
    ReplacedValues replaced;
    const Matrix3 hostTM = node->GetNodeTM(currentTime, &validity);
    const bool keyed = exported && options->transformAnimations && !CoversRange(validity, startTime, endTime);
    bool transformReplaced = false;
    const Matrix3 world =
        LocalTransform(WrittenTransform(node, hostTM, keyed, replaced), nullptr, transformReplaced);
    if (transformReplaced)
        replaced.Add("transform not finite or under a singular parent, set to the identity");
    sceneApi->transform(Matrix3ToRowMajor(world).data());

    if (keyed) ExportTransformAnimation(node, world, false, replaced);
    if (!replaced.empty()) sceneApi->error(replaced.Text(WideToNarrow(node->GetName())));
    return exported;
}

// Each key is the change from the written transform, so that key times written gives the node's
// transform at that frame. With a written x of 5 and a local x of 8 at some frame, both pure
// moves, the key moves by 3. Both must be in the same space: parentRelative is true for
// ExportNode's local transform and false for ExportLayerNode's world one.
void SceneExporter::ExportTransformAnimation(INode* node, const Matrix3& written, bool parentRelative,
                                             ReplacedValues& replaced)
{
    const float duration = AnimationDuration(startTime, endTime, ticksPerFrame);
    const std::string name = WideToNarrow(node->GetName()) + "3ds_animation";
    auto animation = std::make_shared<kov::FBXAnimation>(name, 0.0f, duration, true);

    INode* parent = parentRelative ? node->GetParentNode() : nullptr;
    const Matrix3 identity = IdentityMatrix3();
    // A written transform without an inverse leaves every key undefined.
    const bool writtenInvertible = IsInvertible(written);
    const Matrix3 writtenInverse = writtenInvertible ? Inverse(written) : identity;
    const std::array<double, 16> identityValues = Matrix3ToRowMajor(identity);
    const double threshold = double(1e-5f);

    bool marked = false;
    std::int64_t keysReplaced = 0;
    std::array<double, 16> previous{};
    for (const TimeValue at : FrameRange(startTime, endTime, ticksPerFrame)) {
        Matrix3 parentTM = identity;
        if (parent) parentTM = parent->GetNodeTM(at);
        bool keyReplaced = false;
        Matrix3 key = LocalTransform(node->GetNodeTM(at), &parentTM, keyReplaced);
        if (!keyReplaced) {
            key = key * writtenInverse;
            keyReplaced = !writtenInvertible || !IsFinite(key);
        }
        if (keyReplaced) {
            key = identity;
            ++keysReplaced;
        }
        const std::array<double, 16> values = Matrix3ToRowMajor(key);
        const std::int32_t time = AnimationKeyTime(at, startTime, ticksPerFrame);
        if (at == startTime) {
            animation->addKey(time, values);
            for (size_t i = 0; i < values.size(); ++i) {
                // The start key is compared with a tolerance because multiplying by an inverse
                // leaves rounding errors: a move of 0.000001 does not mark the animation, one of
                // 0.001 does.
                if (std::fabs(values[i] - identityValues[i]) > threshold) marked = true;
            }
        } else {
            bool changed = false;
            for (size_t i = 0; i < values.size(); ++i) {
                // Compared exactly with the frame before: values A, A, B, B give keys at the first
                // and third frames.
                if (values[i] != previous[i]) changed = true;
            }
            if (changed) {
                animation->addKey(time, values);
                marked = true;
            }
        }
        previous = values;
    }
    // When no later key differs from the start and the start is the identity within the threshold,
    // nothing is written and the count of replaced keys is not reported either.
    if (marked) {
        animation->write(*sceneApi);
        replaced.Add("animation keys not finite or under a singular transform, set to the identity",
                     keysReplaced);
    }
}
