// Photometric lights with a shape (rectangle, sphere, cylinder) as
// light-emitting meshes in the light's own space: a triangle mesh carrying
// an area light material. The node's group and transform place it.
#include <cmath>
#include <memory>
#include <vector>

#include "LightConverter.h"
#include "Material.h"
#include "TriangleObject.h"
#include "Utilities.h"
#include "kovSceneapi_oo.h"

namespace {

// The diffuse distribution of a rectangle light emits four times its
// intensity.
const int kDiffuseDistribution = 2;

// The points of the light's shape, in the order the light gives them.
std::vector<Point3> ShapePoints(LightscapeLight* light)
{
    const int n = light->GetShape(nullptr, 0);
    std::vector<Point3> points(size_t(n > 0 ? n : 0));
    if (!points.empty()) light->GetShape(points.data(), n);
    return points;
}

// A coordinate that is not finite becomes 0.
float FiniteOrZero(float value, ReplacedValues& replaced)
{
    if (std::isfinite(value)) return value;
    replaced.Add("vertex coordinates not finite, set to 0");
    return 0.0f;
}

void AddVertices(kov::TriangleObject& mesh, const std::vector<Point3>& points, ReplacedValues& replaced)
{
    for (const Point3& p : points)
        mesh.addVertex(FiniteOrZero(p.x, replaced), FiniteOrZero(p.y, replaced), FiniteOrZero(p.z, replaced));
}

// Colour from the temperature and power from the intensity times factor,
// both at the export time (so that each frame file holds that frame's light) (the default power when that is not finite); then
// the error line of what was replaced, and the mesh with its material.
void WriteEmitter(LightConverter& converter, LightscapeLight* light, kov::kovSceneapi_oo& writer,
                  TimeValue time, const std::shared_ptr<kov::TriangleObject>& mesh,
                  const std::shared_ptr<kov::AreaLightMaterial>& material, float factor,
                  ReplacedValues& replaced)
{
    const std::array<float, 3> color = converter.KelvinToRgb(light, time);
    material->setColor(color[0], color[1], color[2]);
    float power = GetPhotometricIntensity(light, time) * factor;
    if (!std::isfinite(power)) {
        power = kDefaultLightPower;
        replaced.Add("power not finite, set to the default");
    }
    material->setLumen(power);
    mesh->setMaterial(material);
    if (!replaced.empty()) writer.error(replaced.Text(mesh->name()));
    mesh->write(writer);
}

}  // namespace

void LightConverter::ConvertAreaLight(LightscapeLight* light, kov::kovSceneapi_oo& writer, TimeValue time,
                                      std::string meshName, const std::string& materialName)
{
    auto mesh = std::make_shared<kov::TriangleObject>(std::move(meshName));
    auto material = std::make_shared<kov::AreaLightMaterial>(materialName);
    const std::vector<Point3> points = ShapePoints(light);
    ReplacedValues replaced;
    AddVertices(*mesh, points, replaced);
    if (points.size() == 3) {
        mesh->addTriangle(0, 1, 2);
    } else if (points.size() == 4) {
        mesh->addTriangle(0, 1, 2);
        mesh->addTriangle(0, 2, 3);
    }
    const float factor = light->GetDistribution() == kDiffuseDistribution ? 4.0f : 1.0f;
    WriteEmitter(*this, light, writer, time, mesh, material, factor, replaced);
}

void LightConverter::ConvertSphereLight(LightscapeLight* light, kov::kovSceneapi_oo& writer, TimeValue time,
                                        std::string meshName, const std::string& materialName)
{
    auto mesh = std::make_shared<kov::TriangleObject>(std::move(meshName));
    auto material = std::make_shared<kov::AreaLightMaterial>(materialName);
    Interval valid(0, 0);
    ReplacedValues replaced;
    float r = light->GetRadius(0, valid);
    // Every vertex is a multiple of the radius.
    if (!std::isfinite(r)) {
        r = 0.0f;
        replaced.Add("radius not finite, set to 0");
    }

    const int rings = 30;
    const double pi = 3.14159265358979323846;
    const double s = double(1.0f / 29.0f);
    for (int i = 0; i < rings; ++i) {
        for (int j = 0; j < rings; ++j) {
            const double theta = double(i) * pi * s;
            const double phi = double(j) * 2.0 * pi * s;
            const float nx = float(std::cos(phi) * std::sin(theta));
            const float ny = float(std::sin(theta - pi / 2.0));
            const float nz = float(std::sin(phi) * std::sin(theta));
            mesh->addVertex(nx * r, ny * r, nz * r);
            mesh->addNormal(nx, ny, nz);
        }
    }
    for (int k = 0; k < rings - 1; ++k) {
        for (int m = 0; m < rings - 1; ++m) {
            const int v = rings * k + m;
            mesh->addTriangle(v, v + 1, v + rings + 1);
            mesh->addTriangle(v, v + rings + 1, v + rings);
        }
    }
    WriteEmitter(*this, light, writer, time, mesh, material, 1.0f, replaced);
}

void LightConverter::ConvertCylinderLight(LightscapeLight* light, kov::kovSceneapi_oo& writer, TimeValue time,
                                          std::string meshName, const std::string& materialName)
{
    auto mesh = std::make_shared<kov::TriangleObject>(std::move(meshName));
    auto material = std::make_shared<kov::AreaLightMaterial>(materialName);
    const std::vector<Point3> points = ShapePoints(light);
    ReplacedValues replaced;
    AddVertices(*mesh, points, replaced);

    // Two rings of h points each, in the same order around the axis.
    const int n = int(points.size());
    const int h = n / 2;
    for (int c = 1; c <= h - 2; ++c) mesh->addTriangle(0, c, c + 1);
    for (int c = 1; c <= h - 2; ++c) mesh->addTriangle(h, h + c + 1, h + c);
    for (int k = 0; k <= h - 2; ++k) {
        mesh->addTriangle(k, h + k, h + k + 1);
        mesh->addTriangle(h + k + 1, k + 1, k);
    }
    if (n >= 2) {
        mesh->addTriangle(h - 1, h, 0);
        mesh->addTriangle(h, h - 1, n - 1);
    }
    WriteEmitter(*this, light, writer, time, mesh, material, 1.0f, replaced);
}
