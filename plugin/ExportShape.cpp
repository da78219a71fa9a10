// Curves from shapes: every spline of a shape node as cubic Bezier control
// points in one curve set. Hair shapes (the splines the hair-and-fur text
// makes, marked by its custom attribute) take their radii and colours from
// the attribute and are always sent; other shapes only with general curves
// on, when renderable, and in update mode only when changed.
#include <cmath>
#include <cwchar>
#include <memory>
#include <vector>

#include "BezierCurves.h"
#include "Material.h"
#include "ScopeGuard.h"
#include "SceneExporter.h"
#include "Utilities.h"
#include "kovSceneapi_oo.h"

namespace {

const MCHAR kHairAttribute[] = L"tessaro_hair_and_fur_data";

// Parameter ids of the attribute's block (2, tessaro_delete, is the delete
// text's business).
enum HairParam : ParamID {
    kStartRadius = 0,
    kEndRadius = 1,
    kRootColor = 3,
    kTipColor = 4,
    kHue = 5,
    kValue = 6,
};

struct CurveLook {
    float startRadius = 1.0f;
    float endRadius = 1.0f;
    Point3 rootColor{0.8f, 0.8f, 0.8f};
    Point3 tipColor{0.8f, 0.8f, 0.8f};
    float hue = 10.0f;
    float value = 50.0f;
};

// Whether obj carries the hair attribute; look takes the values of the last
// such attribute, each parameter that cannot be read keeping its default.
bool ReadHairLook(Animatable* obj, TimeValue t, CurveLook& look)
{
    ICustAttribContainer* container = obj->GetCustAttribContainer();
    if (!container) return false;
    bool hair = false;
    for (int i = 0; i < container->GetNumCustAttribs(); ++i) {
        CustAttrib* attrib = container->GetCustAttrib(i);
        const MCHAR* name = attrib ? NonLocalizedName(attrib) : nullptr;
        if (!name || std::wcscmp(name, kHairAttribute) != 0) continue;
        hair = true;
        look = CurveLook();
        IParamBlock2* block = attrib->GetParamBlock(0);
        if (!block) continue;
        Interval valid = FOREVER;
        block->GetValue(kStartRadius, t, look.startRadius, valid);
        block->GetValue(kEndRadius, t, look.endRadius, valid);
        block->GetValue(kRootColor, t, look.rootColor, valid);
        block->GetValue(kTipColor, t, look.tipColor, valid);
        block->GetValue(kHue, t, look.hue, valid);
        block->GetValue(kValue, t, look.value, valid);
    }
    return hair;
}

// A hair value that is not finite keeps its default, as one that cannot be
// read does.
void KeepFinite(float& value, float fallback, ReplacedValues& replaced)
{
    if (std::isfinite(value)) return;
    value = fallback;
    replaced.Add("hair values not finite, set to the default");
}
void KeepFinite(Point3& value, const Point3& fallback, ReplacedValues& replaced)
{
    if (IsFinite(value)) return;
    value = fallback;
    replaced.Add("hair values not finite, set to the default");
}

void KeepFinite(CurveLook& look, ReplacedValues& replaced)
{
    const CurveLook defaults;
    KeepFinite(look.startRadius, defaults.startRadius, replaced);
    KeepFinite(look.endRadius, defaults.endRadius, replaced);
    KeepFinite(look.rootColor, defaults.rootColor, replaced);
    KeepFinite(look.tipColor, defaults.tipColor, replaced);
    KeepFinite(look.hue, defaults.hue, replaced);
    KeepFinite(look.value, defaults.value, replaced);
}

float FiniteOrZero(float value, ReplacedValues& replaced)
{
    if (std::isfinite(value)) return value;
    replaced.Add("point coordinates not finite, set to 0");
    return 0.0f;
}

// One spline as the curve set takes it.
struct CurveRecord {
    std::vector<Point3> points;
    std::int32_t count = 0;
    std::vector<float> radii;
    std::vector<Point3> colors;
};

// Knot, out handle, in handle, knot, ... for each segment; a closed
// spline's last segment runs back to knot 0. A coordinate that is not
// finite becomes 0, and a radius or colour that is not finite (the look's
// values are finite, but their differences may overflow) the default one;
// each is counted in replaced.
CurveRecord MakeCurve(Spline3D& spline, const CurveLook& look, ReplacedValues& replaced)
{
    CurveRecord curve;
    const int segments = spline.Segments();
    const bool closed = spline.Closed() != 0;
    for (int s = 0; s < segments; ++s) {
        if (s == 0) curve.points.push_back(spline.InterpBezier3D(0, 0.0f, PARAM_SIMPLE));
        curve.points.push_back(spline.GetOutVec(s));
        const int next = closed && s == segments - 1 ? 0 : s + 1;
        curve.points.push_back(spline.GetInVec(next));
        curve.points.push_back(spline.InterpBezier3D(s, 1.0f, PARAM_SIMPLE));
    }
    for (Point3& p : curve.points)
        p = Point3(FiniteOrZero(p.x, replaced), FiniteOrZero(p.y, replaced), FiniteOrZero(p.z, replaced));
    curve.count = 3 * segments + 1;
    const CurveLook defaults;
    for (std::int32_t j = 0; j < curve.count; ++j) {
        const float t = float(j) / float(curve.count - 1);
        float radius = look.startRadius + (look.endRadius - look.startRadius) * t;
        if (!std::isfinite(radius)) {
            radius = defaults.startRadius;
            replaced.Add("radii not finite, set to 1");
        }
        curve.radii.push_back(radius);
        Point3 color = look.rootColor + (look.tipColor - look.rootColor) * t;
        if (!IsFinite(color)) {
            color = defaults.rootColor;
            replaced.Add("colours not finite, set to 0.8 0.8 0.8");
        }
        curve.colors.push_back(color);
    }
    return curve;
}

std::shared_ptr<kov::Material> MakeCurveMaterial(const CurveLook& look)
{
    if (look.rootColor == look.tipColor) {
        auto diffuse = std::make_shared<kov::Diffuse>("curve");
        diffuse->setColor(look.tipColor.x, look.tipColor.y, look.tipColor.z);
        return diffuse;
    }
    auto material = std::make_shared<kov::CurveMaterial>("curve");
    material->setUseVertexColor(true);
    material->setHue(look.hue * 0.001f);
    material->setValue(look.value * 0.01f);
    return material;
}

}  // namespace

bool SceneExporter::ExportShape(INode* node)
{
    Object* obj = node->EvalWorldState(currentTime, TRUE).obj;
    if (!obj) return false;
    ViewExp& viewport = ip->GetViewExp(NULL);
    WidenSceneBounds(node, obj);

    CurveLook look;
    const bool hair = ReadHairLook(obj, currentTime, look);
    ReplacedValues replaced;
    KeepFinite(look, replaced);
    if (!hair) {
        if (!options->generalCurves) return false;
        if (updateMode && changedNodes.count(node) == 0) return false;
    }

    if (!obj->CanConvertToType(splineShapeClassID)) return false;
    Object* converted = obj->ConvertToType(currentTime, splineShapeClassID);
    if (!converted) return false;
    // A new object is ours to delete; the evaluated one belongs to the node.
    ScopeGuard deleteConverted([converted, obj] {
        if (converted != obj) converted->DeleteMe();
    });
    if (converted->SuperClassID() != SHAPE_CLASS_ID) return false;
    ShapeObject* shape = static_cast<ShapeObject*>(converted);

    if (!hair && !shape->GetRenderable()) return false;

    BezierShape bezier;
    if (shape->CanMakeBezier()) shape->MakeBezier(currentTime, bezier);

    auto curves = std::make_shared<kov::BezierCurves>(WideToNarrow(node->GetName()));
    curves->setMaterial(MakeCurveMaterial(look));

    std::vector<CurveRecord> records;
    for (int i = 0; i < bezier.SplineCount(); ++i) {
        Spline3D* spline = bezier.GetSpline(i);
        // A spline without segments has no control points to declare.
        if (spline && spline->Segments() > 0) records.push_back(MakeCurve(*spline, look, replaced));
    }
    for (const CurveRecord& curve : records) {
        for (const Point3& p : curve.points) curves->addPoint(p.x, p.y, p.z);
        curves->addCurve(curve.count);
        for (float radius : curve.radii) curves->addRadius(radius);
        for (const Point3& c : curve.colors) curves->addColor(c.x, c.y, c.z);
    }

    float radius = 0.0f;
    if (hair) {
        Box3 localBox;
        obj->GetLocalBoundBox(currentTime, node, &viewport, localBox);
        radius = (localBox.pmax - localBox.pmin).FLength() * (options->curveRadiusMultiplier * 0.0001f);
    } else {
        Interval valid = FOREVER;
        radius = shape->GetThickness(currentTime, valid) * options->curveRadiusMultiplier;
    }
    // The curve set's own radius stands for one that is not finite.
    if (std::isfinite(radius))
        curves->setRadius(radius);
    else
        replaced.Add("radius not finite, set to 1");
    curves->setOrder(4);
    curves->write(*sceneApi);
    if (!replaced.empty()) sceneApi->error(replaced.Text(WideToNarrow(node->GetName())));
    return true;
}
