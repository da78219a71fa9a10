// Splines and Bezier shapes: the host's geometry types, with real Bezier
// evaluation.
#include <cstddef>

#include "shape.h"
#include "spline3d.h"

// Stores splines as arrays of Bezier knots and shapes as arrays of splines, and computes points on
// their curves. A knot takes three neighbouring points in its spline's array, in the order
// in-vector, knot point, out-vector, and adding, copying, reading and evaluating all depend on
// that order. A shape owns its splines and a spline its points, so copies are deep and destructors
// free everything.
SplineKnot::SplineKnot(int type, int lineType, const Point3& p, const Point3& in, const Point3& out)
    : ktype(type), ltype(lineType), point(p), inVec(in), outVec(out)
{
}

Spline3D::Spline3D() : knotCount(0), closed(0), knots(nullptr) {}

// The members must be empty first, because the assignment deletes the old array.
Spline3D::Spline3D(const Spline3D& from) : knotCount(0), closed(0), knots(nullptr) { *this = from; }

Spline3D& Spline3D::operator=(const Spline3D& from)
{
    if (this == &from) return *this;
    // Filled before the old array is deleted, so a failed allocation leaves this spline as it was.
    Point3* copy = from.knotCount ? new Point3[std::size_t(from.knotCount) * 3] : nullptr;
    for (int i = 0; i < from.knotCount * 3; ++i) copy[i] = from.knots[i];
    delete[] knots;
    knots = copy;
    knotCount = from.knotCount;
    closed = from.closed;
    return *this;
}

Spline3D::~Spline3D() { delete[] knots; }

#if MAX_VERSION_MAJOR >= 24
int Spline3D::Segments() const
#else
int Spline3D::Segments()
#endif
{
    // A single knot makes no curve, even when closed. Four knots make three segments when open and
    // four when closed, the last one leading back to knot 0.
    if (knotCount < 2) return 0;
    return closed ? knotCount : knotCount - 1;
}

// Inserts the knot before index where, or at the end when where is out of range, and returns the
// index it got. Inserting at 1 into two knots copies old 0, writes the new one, then copies old 1;
// j counts the old knots and stands still for the new one.
int Spline3D::AddKnot(const SplineKnot& k, int where)
{
    if (where < 0 || where > knotCount) where = knotCount;
    Point3* grown = new Point3[std::size_t(knotCount + 1) * 3];
    for (int i = 0, j = 0; i <= knotCount; ++i) {
        Point3* to = grown + i * 3;
        if (i == where) {
            to[0] = k.InVec();
            to[1] = k.Knot();
            to[2] = k.OutVec();
        } else {
            for (int c = 0; c < 3; ++c) to[c] = knots[j * 3 + c];
            ++j;
        }
    }
    delete[] knots;
    knots = grown;
    ++knotCount;
    return where;
}

// An index out of range gives a default Point3 in these three getters.
Point3 Spline3D::GetKnotPoint(int i) const { return i >= 0 && i < knotCount ? knots[i * 3 + 1] : Point3(); }
Point3 Spline3D::GetInVec(int i) const { return i >= 0 && i < knotCount ? knots[i * 3] : Point3(); }
Point3 Spline3D::GetOutVec(int i) const { return i >= 0 && i < knotCount ? knots[i * 3 + 2] : Point3(); }

Point3 Spline3D::InterpBezier3D(int segment, float t, int)
{
    if (segment < 0 || segment >= Segments()) return Point3();
    // Only a closed spline gets here with its last knot as the start; its end is then knot 0.
    const int next = segment + 1 == knotCount ? 0 : segment + 1;
    const Point3 p0 = GetKnotPoint(segment), p1 = GetOutVec(segment);
    const Point3 p2 = GetInVec(next), p3 = GetKnotPoint(next);
    const float s = 1.0f - t;
    // The cubic Bernstein weights, which add up to 1. At t = 0.5 they are 1/8, 3/8, 3/8 and 1/8.
    return p0 * (s * s * s) + p1 * (3.0f * s * s * t) + p2 * (3.0f * s * t * t) + p3 * (t * t * t);
}

BezierShape::BezierShape() : splineCount(0), splines(nullptr) {}

BezierShape::BezierShape(const BezierShape& from) : splineCount(0), splines(nullptr) { *this = from; }

BezierShape& BezierShape::operator=(const BezierShape& from)
{
    // Without this test NewShape would delete the splines about to be copied.
    if (this == &from) return *this;
    NewShape();
    for (int i = 0; i < from.splineCount; ++i) *NewSpline() = *from.splines[i];
    return *this;
}

BezierShape::~BezierShape() { NewShape(); }

Spline3D* BezierShape::GetSpline(int index)
{
    return index >= 0 && index < splineCount ? splines[index] : nullptr;
}

Spline3D* BezierShape::NewSpline(int where)
{
    if (where < 0 || where > splineCount) where = splineCount;
    Spline3D** grown = new Spline3D*[std::size_t(splineCount + 1)];
    // Only the pointers are moved to the new array, so a spline got earlier from GetSpline or
    // NewSpline stays where it is until NewShape.
    for (int i = 0, j = 0; i <= splineCount; ++i) grown[i] = i == where ? new Spline3D() : splines[j++];
    delete[] splines;
    splines = grown;
    ++splineCount;
    return splines[where];
}

// Frees the splines and leaves a valid empty shape, so it serves the destructor and assignment as
// well as callers that start over.
void BezierShape::NewShape()
{
    for (int i = 0; i < splineCount; ++i) delete splines[i];
    delete[] splines;
    splines = nullptr;
    splineCount = 0;
}
