// A set of curves with a thickness, written as an object whose geometry has
// the renderer's own type "kov_curves": the control points of all curves in
// one array, the number of points of each curve, optional per-point radii and
// colours, a base radius, the curve order and a material. Curve sets have no
// definition form and check nothing: the arrays are written as they stand.
#pragma once

#include "LightNode.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kov {

class BezierCurves : public LightGeometry {
public:
    explicit BezierCurves(std::string name);
    ~BezierCurves() override;

    void write(kovSceneapi_oo& writer) override;
    // Curve sets are only ever written in place.
    void define(kovSceneapi_oo& writer) override;
    std::uint64_t byteSize() const override;

    void addPoint(float x, float y, float z);
    void addRadius(float radius);
    // Appends the number of control points of one more curve.
    void addCurve(std::int32_t pointCount);
    void addColor(float r, float g, float b);
    // Written only when greater than 0.
    void setOrder(std::int32_t order);
    void setRadius(float radius);

private:
    std::int32_t order_ = -1;
    float radius_ = 1.0f;
    bool fitToCubic_ = false;  // nothing changes it; written as "fitToCubic"
    std::vector<float> points_;
    std::vector<float> radii_;
    std::vector<std::int32_t> pointCounts_;
    std::vector<float> colors_;
};

}  // namespace kov
