// A node's transforms as the scene can carry them.
#include "NodeTransforms.h"

#include <algorithm>
#include <cmath>

#include "Utilities.h"

namespace {

struct Vec {
    double x, y, z;
};

Vec ToVec(const Point3& p) { return {double(p.x), double(p.y), double(p.z)}; }
double Dot(const Vec& a, const Vec& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec Cross(const Vec& a, const Vec& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
Vec Plus(const Vec& a, const Vec& b, double k) { return {a.x + k * b.x, a.y + k * b.y, a.z + k * b.z}; }
double Length(const Vec& a) { return std::sqrt(Dot(a, a)); }
Vec Scaled(const Vec& a, double k) { return {a.x * k, a.y * k, a.z * k}; }

}  // namespace

Matrix3 NearestInvertible(const Matrix3& m)
{
    if (IsInvertible(m)) return m;
    Vec axes[3];
    double longest = 1.0;
    for (int i = 0; i < 3; ++i) {
        axes[i] = ToVec(MatrixRow(m, i));
        longest = std::max(longest, Length(axes[i]));
    }
    const double least = std::ldexp(longest, -20);
    // The longest axes first, each taken apart into its part along those
    // before it and the part outside them (Gram-Schmidt).
    int order[3] = {0, 1, 2};
    std::stable_sort(order, order + 3, [&](int a, int b) { return Length(axes[a]) > Length(axes[b]); });
    Vec basis[3];
    int known = 0;
    for (int i : order) {
        Vec outside = axes[i];
        for (int k = 0; k < known; ++k) outside = Plus(outside, basis[k], -Dot(axes[i], basis[k]));
        const double length = Length(outside);
        Vec direction = {0.0, 0.0, 0.0};
        if (length >= least) {
            basis[known++] = Scaled(outside, 1.0 / length);
            continue;
        }
        // A part outside the others below what rounding leaves of the axis
        // has no direction of its own.
        if (length > std::ldexp(Length(axes[i]), -40)) {
            direction = Scaled(outside, 1.0 / length);
        } else if (known == 2) {
            // At a right angle to the two others, turning as x, y and z do.
            const Vec normal = Cross(axes[(i + 1) % 3], axes[(i + 2) % 3]);
            direction = Scaled(normal, 1.0 / Length(normal));
        } else {
            // The first of the axis's own direction and the other unit axes
            // that has a part outside the known ones.
            for (int a = 0; a < 3; ++a) {
                const int axis = (i + a) % 3;
                Vec unit = {axis == 0 ? 1.0 : 0.0, axis == 1 ? 1.0 : 0.0, axis == 2 ? 1.0 : 0.0};
                for (int k = 0; k < known; ++k) unit = Plus(unit, basis[k], -Dot(unit, basis[k]));
                if (Length(unit) > 0.5) {
                    direction = Scaled(unit, 1.0 / Length(unit));
                    break;
                }
            }
        }
        axes[i] = Plus(Plus(axes[i], outside, -1.0), direction, least);
        basis[known++] = direction;
    }
    Matrix3 nearest = m;
    for (int i = 0; i < 3; ++i) nearest.SetRow(i, Point3(axes[i].x, axes[i].y, axes[i].z));
    return nearest;
}

Matrix3 WrittenNodeTM(INode* node, TimeValue t, const Matrix3& nodeTM, bool keyed, bool& replaced)
{
    replaced = false;
    if (!IsFinite(nodeTM) || IsInvertible(nodeTM)) return nodeTM;
    // The object transform of a space-warped object is the identity; that of
    // any other object goes through the node's transform and has no inverse
    // either.
    if (!keyed && !IsInvertible(node->GetObjTMAfterWSM(t))) return nodeTM;
    replaced = true;
    return NearestInvertible(nodeTM);
}

Matrix3 ObjectOffsetTM(INode* node)
{
    Matrix3 offset = IdentityMatrix3();
    offset.PreTranslate(node->GetObjOffsetPos());
    PreRotateMatrix(offset, node->GetObjOffsetRot());
    ApplyScaling(offset, node->GetObjOffsetScale());
    return offset;
}

Matrix3 ObjectToNodeMatrix(INode* node, TimeValue t)
{
    const Matrix3 nodeTM = node->GetNodeTM(t);
    if (IsInvertible(nodeTM)) return node->GetObjTMAfterWSM(t) * Inverse(nodeTM);
    bool replaced = false;
    const Matrix3 written = WrittenNodeTM(node, t, nodeTM, false, replaced);
    if (replaced && IsInvertible(written)) return node->GetObjTMAfterWSM(t) * Inverse(written);
    return ObjectOffsetTM(node);
}
