// Normals that the user specified for the corners of a mesh's faces: a list
// of normals, per face the index of each corner's normal, and per normal the
// flag that it is explicit (set by hand rather than computed).
//
// Stand-in: indices outside the lists answer -1, a zero normal or false
// instead of failing; the explicit flags may be fewer than the normals.
#pragma once

#include <vector>

#include "geomexp.h"
#include "point3.h"

class GEOMEXPORT MeshNormalSpec {
public:
    MeshNormalSpec();
    MeshNormalSpec(const MeshNormalSpec& from);
    MeshNormalSpec& operator=(const MeshNormalSpec& from);
    ~MeshNormalSpec();

    int GetNumFaces() const;
    void SetNumFaces(int n);  // new corners have no normal (-1)
    int GetNumNormals() const;
    void SetNumNormals(int n);

    Point3& Normal(int normID);
    // The normal index of a face corner; -1 for none.
    int GetNormalIndex(int face, int corner);
    void SetNormalIndex(int face, int corner, int normID);
    // The normal of a face corner.
    Point3& GetNormal(int face, int corner);

    bool GetNormalExplicit(int normID) const;
    // Grows the flags as needed.
    void SetNormalExplicit(int normID, bool value);
    // The number of explicit flags held.
    int GetNumExplicitFlags() const;

private:
    struct Data;
    Data* data;
};
