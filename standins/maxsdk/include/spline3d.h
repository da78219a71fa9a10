// A spline of the host: Bezier knots, each with an in and an out handle
// (absolute positions), open or closed.
//
// Release variants: Segments is a const operation in 2022 and a non-const
// one up to 2021; each release declares only its own form.
#pragma once

#include "geomexp.h"
#include "maxversion.h"
#include "point3.h"

// Parameter types of Spline3D::InterpBezier3D: the plain parameter of the
// segment's Bezier curve, or one normalised to the segment's length.
#define PARAM_SIMPLE 0
#define PARAM_NORMALIZED 1

// Knot types.
#define KTYPE_AUTO 0
#define KTYPE_CORNER 1
#define KTYPE_BEZIER 2
#define KTYPE_BEZIER_CORNER 3

// Line types of the segment after a knot.
#define LTYPE_CURVE 0
#define LTYPE_LINE 1

class GEOMEXPORT SplineKnot {
public:
    SplineKnot(int type, int lineType, const Point3& p, const Point3& in, const Point3& out);

    int Ktype() const { return ktype; }
    int Ltype() const { return ltype; }
    Point3 Knot() const { return point; }
    Point3 InVec() const { return inVec; }
    Point3 OutVec() const { return outVec; }

private:
    int ktype;
    int ltype;
    Point3 point;
    Point3 inVec;
    Point3 outVec;
};

class GEOMEXPORT Spline3D {
public:
    Spline3D();
    Spline3D(const Spline3D& from);
    Spline3D& operator=(const Spline3D& from);
    ~Spline3D();

    int KnotCount() const { return knotCount; }
    // Knots less one for an open spline, the knots for a closed one; 0 for a
    // spline of fewer than two knots.
#if MAX_VERSION_MAJOR >= 24
    int Segments() const;
#else
    int Segments();
#endif
    // Nonzero for a closed spline.
    int Closed() const { return closed; }
    void SetClosed(int flag = 1) { closed = flag ? 1 : 0; }
    void SetOpen() { closed = 0; }

    // Appends the knot (where < 0) or inserts it before knot `where`;
    // returns its index.
    int AddKnot(const SplineKnot& k, int where = -1);

    // Positions of knot i and its handles; the origin for an index out of
    // range.
    Point3 GetKnotPoint(int i) const;
    Point3 GetInVec(int i) const;
    Point3 GetOutVec(int i) const;

    // The point at parameter t (0 to 1) of a segment: the cubic Bezier
    // curve from knot `segment` over its out handle and the next knot's in
    // handle to the next knot (knot 0 after the last of a closed spline).
    // The origin for a segment out of range.
    Point3 InterpBezier3D(int segment, float t, int ptype = PARAM_SIMPLE);

private:
    int knotCount;
    int closed;
    Point3* knots;  // per knot: in handle, point, out handle
};
