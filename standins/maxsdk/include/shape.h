// A shape's splines in their Bezier form: what ShapeObject::MakeBezier fills
// in. Owns its splines.
#pragma once

#include "geomexp.h"
#include "spline3d.h"

class GEOMEXPORT BezierShape {
public:
    BezierShape();
    BezierShape(const BezierShape& from);
    BezierShape& operator=(const BezierShape& from);
    ~BezierShape();

    int SplineCount() const { return splineCount; }
    // Spline `index`; null for an index out of range.
    Spline3D* GetSpline(int index);
    // A new empty spline at the end (where < 0) or before spline `where`.
    Spline3D* NewSpline(int where = -1);
    // Deletes every spline.
    void NewShape();

private:
    int splineCount;
    Spline3D** splines;
};
