// The host's 4x3 transformation matrix: rows 0 to 2 are the X, Y and Z
// axes, row 3 the translation; points are row vectors (p * M).
//
// Release variants, as with the real SDK:
//   up to 2021 (MAX_RELEASE < 24000): the rows are public (m[i][j] and
//     operator[]), the default constructor leaves the matrix unset,
//     Matrix3(BOOL) and IdentityMatrix() make the identity;
//   2022: the rows are private, read with GetRow and written with SetRow; the
//     default constructor makes the identity, IdentityMatrix is gone.
// Stand-in: each variant offers only its own form, so product code that
// takes the wrong branch does not compile. "Unset" is all zeros here, so
// that code relying on an identity it did not ask for shows up in tests.
#pragma once

#include "geomexp.h"
#include "maxversion.h"
#include "point3.h"

class GEOMEXPORT Matrix3 {
#if MAX_VERSION_MAJOR >= 24
public:
    Matrix3();
    Matrix3(const Point3& x, const Point3& y, const Point3& z, const Point3& t);

    Point3 GetRow(int i) const;
    void SetRow(int i, const Point3& p);

private:
    float m[4][3];

public:
#else
public:
    float m[4][3];

    Matrix3();
    explicit Matrix3(int init);
    Matrix3(const Point3& x, const Point3& y, const Point3& z, const Point3& t);

    Point3& operator[](int i) { return *reinterpret_cast<Point3*>(m[i]); }
    const Point3& operator[](int i) const { return *reinterpret_cast<const Point3*>(m[i]); }
    void SetRow(int i, const Point3& p);
    void IdentityMatrix();
#endif
    void Zero();

    Point3 GetTrans() const;
    void SetTrans(const Point3& p);
    void NoTrans();
    // this = (translation by p) * this: the translation applied first.
    void PreTranslate(const Point3& p);

    // Matrix product: (A * B) applies A first, then B.
    Matrix3 operator*(const Matrix3& b) const;
    Matrix3& operator*=(const Matrix3& b);
    bool operator==(const Matrix3& b) const;
    bool operator!=(const Matrix3& b) const { return !(*this == b); }

    // Makes the three axes orthogonal (Gram-Schmidt on X, then Y, then Z),
    // keeping each axis's length; the translation is kept.
    void Orthogonalize();
};

// A point as a row vector times the matrix, translation included.
GEOMEXPORT Point3 operator*(const Point3& p, const Matrix3& m);
// The point times the rotation and scale part only (no translation).
GEOMEXPORT Point3 VectorTransform(const Matrix3& m, const Point3& p);
// The inverse of an affine matrix; a singular matrix gives the identity.
GEOMEXPORT Matrix3 Inverse(const Matrix3& m);
