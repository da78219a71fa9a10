// Point3, Matrix3 and Box3 of the stand-in host.
#include <cmath>

#include "box3.h"
#include "control.h"
#include "matrix3.h"
#include "point3.h"
#include "quat.h"

// ---- Point3

Point3 Point3::operator^(const Point3& p) const
{
    // With these signs, crossing the x axis (1, 0, 0) with the y axis (0, 1, 0) gives (0, 0, 1),
    // the z axis. Swapping the operands flips the sign of the result.
    return Point3(y * p.z - z * p.y, z * p.x - x * p.z, x * p.y - y * p.x);
}

float Point3::Length() const { return std::sqrt(LengthSquared()); }
float Point3::FLength() const { return Length(); }

Point3 Point3::Normalize() const
{
    const float length = Length();
    // A zero vector comes back unchanged because dividing by its length would give no usable
    // numbers. Callers must therefore expect a result of length 0 as well as 1.
    return length == 0.0f ? *this : *this / length;
}

float Length(const Point3& p) { return p.Length(); }
float FLength(const Point3& p) { return p.FLength(); }
Point3 Normalize(const Point3& p) { return p.Normalize(); }
Point3 CrossProd(const Point3& a, const Point3& b) { return a ^ b; }
float DotProd(const Point3& a, const Point3& b) { return a % b; }

// ---- Matrix3

namespace {

// Row access that compiles against both forms of the class.
Point3 Row(const Matrix3& a, int i)
{
#if MAX_VERSION_MAJOR >= 24
    return a.GetRow(i);
#else
    return a[i];
#endif
}

Matrix3 Identity()
{
    Matrix3 a;
    // The default constructor gives the identity in one form of the class and all zeros in the
    // other, so every row is set here. Building this with Matrix3(1) instead would recurse in the
    // older form, where that constructor comes back here through IdentityMatrix.
    a.Zero();
    a.SetRow(0, Point3(1.0f, 0.0f, 0.0f));
    a.SetRow(1, Point3(0.0f, 1.0f, 0.0f));
    a.SetRow(2, Point3(0.0f, 0.0f, 1.0f));
    return a;
}

}  // namespace

#if MAX_VERSION_MAJOR >= 24
Matrix3::Matrix3() : m{{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f}} {}
Point3 Matrix3::GetRow(int i) const { return Point3(m[i][0], m[i][1], m[i][2]); }
#else
Matrix3::Matrix3() : m{} {}
Matrix3::Matrix3(int init) : m{}
{
    if (init) IdentityMatrix();
}
void Matrix3::IdentityMatrix() { *this = Identity(); }
#endif

Matrix3::Matrix3(const Point3& x, const Point3& y, const Point3& z, const Point3& t) : m{}
{
    SetRow(0, x);
    SetRow(1, y);
    SetRow(2, z);
    SetRow(3, t);
}

void Matrix3::SetRow(int i, const Point3& p)
{
    m[i][0] = p.x;
    m[i][1] = p.y;
    m[i][2] = p.z;
}

void Matrix3::Zero()
{
    for (auto& row : m)
        for (float& v : row) v = 0.0f;
}

Point3 Matrix3::GetTrans() const { return Point3(m[3][0], m[3][1], m[3][2]); }
void Matrix3::SetTrans(const Point3& p) { SetRow(3, p); }
void Matrix3::NoTrans() { SetRow(3, Point3()); }

void Matrix3::PreTranslate(const Point3& p) { SetRow(3, Row(*this, 3) + VectorTransform(*this, p)); }

Matrix3 Matrix3::operator*(const Matrix3& b) const
{
    Matrix3 c;
    // Points are row vectors, so p * (a * b) equals (p * a) * b. Rows 0 to 2 are directions and
    // skip b's translation, while row 3 is a point and takes it. A translation of (1, 0, 0) times
    // a matrix that scales by 2 and moves by (0, 5, 0) ends with row 3 at (2, 5, 0).
    for (int i = 0; i < 3; ++i) c.SetRow(i, VectorTransform(b, Row(*this, i)));
    c.SetRow(3, Row(*this, 3) * b);
    return c;
}

Matrix3& Matrix3::operator*=(const Matrix3& b) { return *this = *this * b; }

bool Matrix3::operator==(const Matrix3& b) const
{
    for (int i = 0; i < 4; ++i)
        if (Row(*this, i) != Row(b, i)) return false;
    return true;
}

void Matrix3::Orthogonalize()
{
    const Point3 x = Row(*this, 0), y = Row(*this, 1), z = Row(*this, 2);
    const Point3 ux = x.Normalize();
    // The first row keeps its direction, the second loses its part along the first, and the third
    // loses its parts along both. The old lengths are then put back, and row 3 is not touched.
    // With x = (2, 0, 0) and y = (3, 4, 0), removing 3 along x leaves (0, 4, 0), and y's length of
    // 5 makes row 1 (0, 5, 0).
    const Point3 uy = (y - ux * (y % ux)).Normalize();
    const Point3 uz = (z - ux * (z % ux) - uy * (z % uy)).Normalize();
    SetRow(0, ux * x.Length());
    SetRow(1, uy * y.Length());
    SetRow(2, uz * z.Length());
}

Point3 operator*(const Point3& p, const Matrix3& a) { return VectorTransform(a, p) + Row(a, 3); }

Point3 VectorTransform(const Matrix3& a, const Point3& p)
{
    // The sum stops at row 2, so a direction is turned and scaled but not moved. The point form,
    // operator*, adds row 3 to this result.
    return Row(a, 0) * p.x + Row(a, 1) * p.y + Row(a, 2) * p.z;
}

Matrix3 Inverse(const Matrix3& a)
{
    const Point3 r0 = Row(a, 0), r1 = Row(a, 1), r2 = Row(a, 2);
    // Columns of the adjugate are the cross products of the rows.
    const Point3 c0 = r1 ^ r2, c1 = r2 ^ r0, c2 = r0 ^ r1;
    const double det = double(r0 % c0);
    // A singular matrix has no inverse and yields the identity, which the caller cannot tell from
    // a real result. Only a determinant of exactly zero takes this path.
    if (det == 0.0) return Identity();
    const float k = float(1.0 / det);
    Matrix3 inv;
    inv.SetRow(0, Point3(c0.x, c1.x, c2.x) * k);
    inv.SetRow(1, Point3(c0.y, c1.y, c2.y) * k);
    inv.SetRow(2, Point3(c0.z, c1.z, c2.z) * k);
    // This has to follow the three rows above, since VectorTransform reads them from inv. For a
    // scale of 2 with translation (4, 0, 0) the rows become 0.5 and the translation becomes (-2,
    // 0, 0).
    inv.SetRow(3, -VectorTransform(inv, Row(a, 3)));
    return inv;
}

// ---- Quat and ScaleValue

void Quat::MakeMatrix(Matrix3& mat) const
{
    mat.SetRow(0, Point3(1.0f - 2.0f * (y * y + z * z), 2.0f * (x * y + z * w), 2.0f * (x * z - y * w)));
    mat.SetRow(1, Point3(2.0f * (x * y - z * w), 1.0f - 2.0f * (x * x + z * z), 2.0f * (y * z + x * w)));
    mat.SetRow(2, Point3(2.0f * (x * z + y * w), 2.0f * (y * z - x * w), 1.0f - 2.0f * (x * x + y * y)));
    mat.SetRow(3, Point3());
}

namespace {

// mat = pre * mat, for a pre without translation.
void PreMultiply(Matrix3& mat, const Point3 (&pre)[3])
{
    const Point3 rows[3] = {VectorTransform(mat, pre[0]), VectorTransform(mat, pre[1]),
                            VectorTransform(mat, pre[2])};
    for (int i = 0; i < 3; ++i) mat.SetRow(i, rows[i]);
}

}  // namespace

void PreRotateMatrix(Matrix3& mat, const Quat& q)
{
    Matrix3 rotation = Identity();
    q.MakeMatrix(rotation);
    const Point3 rows[3] = {Row(rotation, 0), Row(rotation, 1), Row(rotation, 2)};
    PreMultiply(mat, rows);
}

void ApplyScaling(Matrix3& m, const ScaleValue& v)
{
    // Along the axes of v.q (the rows of its matrix): into them, scaled,
    // and back.
    Matrix3 axes = Identity();
    v.q.MakeMatrix(axes);
    Point3 scaling[3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) scaling[i][j] += Row(axes, k)[i] * v.s[k] * Row(axes, k)[j];
    PreMultiply(m, scaling);
}

// ---- Box3

Box3::Box3() { Init(); }
Box3::Box3(const Point3& p, const Point3& q) : pmin(p), pmax(q) {}

void Box3::Init()
{
    // The minimum lies above the maximum on each axis, which is the state IsEmpty looks for.
    pmin = Point3(1e30f, 1e30f, 1e30f);
    pmax = Point3(-1e30f, -1e30f, -1e30f);
}

// One inverted axis is enough to make the box empty. A box around a single point has equal corners
// and is not empty.
bool Box3::IsEmpty() const { return pmin.x > pmax.x || pmin.y > pmax.y || pmin.z > pmax.z; }
Point3 Box3::Center() const { return (pmin + pmax) / 2.0f; }
Point3 Box3::Width() const { return pmax - pmin; }

Box3& Box3::operator+=(const Point3& p)
{
    if (IsEmpty()) {
        pmin = pmax = p;
        return *this;
    }
    for (int i = 0; i < 3; ++i) {
        if (p[i] < pmin[i]) pmin[i] = p[i];
        if (p[i] > pmax[i]) pmax[i] = p[i];
    }
    return *this;
}

Box3& Box3::operator+=(const Box3& b)
{
    // The corners of an empty box are inverted extremes; adding them as points would stretch this
    // box to about 1e30 both ways.
    if (b.IsEmpty()) return *this;
    if (IsEmpty()) return *this = b;
    *this += b.pmin;
    return *this += b.pmax;
}
