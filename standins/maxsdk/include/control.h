// Animation values of the host's controllers: the scale value, a scale
// along axes given by a rotation, as the object offset's scale comes.
//
// Stand-in: only what the plug-in uses.
#pragma once

#include "coreexp.h"
#include "matrix3.h"
#include "point3.h"
#include "quat.h"

class ScaleValue {
public:
    Point3 s;  // the scale along each axis
    Quat q;    // the axes along which it scales

    ScaleValue() {}
    ScaleValue(const Point3& as, const Quat& aq) : s(as), q(aq) {}
};

// m = (the scaling of v) * m: the scaling applied before m.
CoreExport void ApplyScaling(Matrix3& m, const ScaleValue& v);
