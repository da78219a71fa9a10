// Axis-aligned box of the host; empty on construction.
#pragma once

#include "geomexp.h"
#include "point3.h"

class GEOMEXPORT Box3 {
public:
    Point3 pmin;
    Point3 pmax;

    Box3();
    Box3(const Point3& p, const Point3& q);

    // Makes the box empty (pmin above pmax).
    void Init();
    bool IsEmpty() const;

    Point3 Min() const { return pmin; }
    Point3 Max() const { return pmax; }
    Point3 Center() const;
    Point3 Width() const;

    // Grows the box to hold a point or another box; an empty box adds nothing.
    Box3& operator+=(const Point3& p);
    Box3& operator+=(const Box3& b);
};
