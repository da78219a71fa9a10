// The host's rotations: a quaternion, as the object offset's rotation comes,
// and an angle about an axis (global names of the SDK that its headers bring
// in).
//
// Stand-in: only what the plug-in uses. The default constructor leaves the
// quaternion unset (all zeros here), so code that relies on an identity it
// did not ask for shows up in tests. AngAxis has no members (the plug-in
// does not use it); it is defined, not only declared, so that a plug-in type
// of the same name clashes here as it does against the SDK.
#pragma once

#include "geomexp.h"
#include "matrix3.h"

class GEOMEXPORT Quat {
public:
    float x, y, z, w;

    Quat() : x(0.0f), y(0.0f), z(0.0f), w(0.0f) {}
    Quat(float X, float Y, float Z, float W) : x(X), y(Y), z(Z), w(W) {}

    // The rotation of the quaternion as a matrix without translation.
    void MakeMatrix(Matrix3& mat) const;
};

// mat = (the rotation of q) * mat: the rotation applied before mat.
GEOMEXPORT void PreRotateMatrix(Matrix3& mat, const Quat& q);

class AngAxis {
};
