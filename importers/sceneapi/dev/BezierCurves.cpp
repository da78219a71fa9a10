/*
 * Collects curve data in flat arrays and writes it as one object holding a geometry block and, if
 * one is set, a material. The points of all curves run on in the order added, so only the point
 * counts tell where one curve ends and the next begins.
 */
#include "BezierCurves.h"

#include "Material.h"
#include "kovScene_api.h"
#include "kovSceneapi_oo.h"

#include <utility>

namespace kov {

BezierCurves::BezierCurves(std::string name) : LightGeometry(std::move(name)) {}

BezierCurves::~BezierCurves() = default;

void BezierCurves::addPoint(float x, float y, float z)
{
    points_.push_back(x);
    points_.push_back(y);
    points_.push_back(z);
}

void BezierCurves::addRadius(float radius) { radii_.push_back(radius); }

void BezierCurves::addCurve(std::int32_t pointCount) { pointCounts_.push_back(pointCount); }

void BezierCurves::addColor(float r, float g, float b)
{
    colors_.push_back(r);
    colors_.push_back(g);
    colors_.push_back(b);
}

void BezierCurves::setOrder(std::int32_t order) { order_ = order; }

void BezierCurves::setRadius(float radius) { radius_ = radius; }

std::uint64_t BezierCurves::byteSize() const
{
    // The cast makes the whole sum 64-bit. One curve of four points with four radii and no colours
    // gives 12 + 4 + 1 = 17 values, or 68 bytes.
    return 4u * (static_cast<std::uint64_t>(points_.size()) + radii_.size() + pointCounts_.size() +
                 colors_.size());
}

void BezierCurves::define(kovSceneapi_oo&) {}

void BezierCurves::write(kovSceneapi_oo& writer)
{
    kovScene_api* api = writer.api();
    const std::string objectName = name();
    api->beginObject(objectName.c_str(), true);
    api->beginGeometry("kov_curves");
    writer.param("radius", radius_);
    if (order_ > 0) writer.param("order", order_);
    writer.param("fitToCubic", fitToCubic_);
    writer.paramPoints("p", points_);
    writer.param("nvertices", pointCounts_);
    if (!radii_.empty()) writer.param("pr", radii_);
    if (!colors_.empty()) writer.paramPoints("pcol", colors_);
    api->endGeometry();
    // Written after endGeometry but before endObject, so the material belongs to the object and
    // not to its geometry block.
    if (std::shared_ptr<Material> curveMaterial = material()) curveMaterial->write(writer);
    api->endObject();
}

}  // namespace kov
