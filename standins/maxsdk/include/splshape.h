// The host's editable spline shape: the class other shapes convert to when
// a plug-in asks for splines.
#pragma once

#include "object.h"
#include "shape.h"

#define SPLINESHAPE_CLASS_ID 0x0000000a
#define splineShapeClassID Class_ID(SPLINESHAPE_CLASS_ID, 0)

class SplineShape : public ShapeObject {
public:
    BezierShape shape;

protected:
    ~SplineShape() override {}
};
