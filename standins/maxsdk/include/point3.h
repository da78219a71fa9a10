// Three-component float vector of the host.
#pragma once

#include "geomexp.h"

class GEOMEXPORT Point3 {
public:
    // operator[] counts from x in declaration order, so index 0 is x, 1 is y and 2 is z;
    // reordering the fields would change what every index means.
    float x, y, z;

    Point3() : x(0.0f), y(0.0f), z(0.0f) {}
    Point3(float X, float Y, float Z) : x(X), y(Y), z(Z) {}
    Point3(double X, double Y, double Z) : x(float(X)), y(float(Y)), z(float(Z)) {}
    // Needed for calls such as Point3(0, 0, 0): without an int overload they would be ambiguous
    // between float and double.
    Point3(int X, int Y, int Z) : x(float(X)), y(float(Y)), z(float(Z)) {}

    // i must be 0 to 2; the index is not checked.
    float& operator[](int i) { return (&x)[i]; }
    const float& operator[](int i) const { return (&x)[i]; }

    Point3 operator-() const { return Point3(-x, -y, -z); }
    Point3 operator+(const Point3& p) const { return Point3(x + p.x, y + p.y, z + p.z); }
    Point3 operator-(const Point3& p) const { return Point3(x - p.x, y - p.y, z - p.z); }
    Point3 operator*(float f) const { return Point3(x * f, y * f, z * f); }
    Point3 operator/(float f) const { return Point3(x / f, y / f, z / f); }
    // Component-wise product.
    Point3 operator*(const Point3& p) const { return Point3(x * p.x, y * p.y, z * p.z); }
    Point3& operator+=(const Point3& p)
    {
        x += p.x;
        y += p.y;
        z += p.z;
        return *this;
    }
    Point3& operator-=(const Point3& p)
    {
        x -= p.x;
        y -= p.y;
        z -= p.z;
        return *this;
    }
    Point3& operator*=(float f)
    {
        x *= f;
        y *= f;
        z *= f;
        return *this;
    }
    // Exact comparison without tolerance: 0.0f equals -0.0f, and a vector holding a NaN differs
    // even from itself.
    bool operator==(const Point3& p) const { return x == p.x && y == p.y && z == p.z; }
    bool operator!=(const Point3& p) const { return !(*this == p); }

    // Cross product (^) and dot product (%).
    Point3 operator^(const Point3& p) const;
    // % binds as tightly as *, but ^ binds more loosely than + and ==, so a cross product inside a
    // larger expression needs parentheses.
    float operator%(const Point3& p) const { return x * p.x + y * p.y + z * p.z; }

    float Length() const;
    float FLength() const;
    // Saves the square root where only relative lengths matter: (3, 4, 0) gives 25.
    float LengthSquared() const { return x * x + y * y + z * z; }
    // The unit vector in this direction; a zero vector stays zero.
    Point3 Normalize() const;
};

inline Point3 operator*(float f, const Point3& p) { return p * f; }

GEOMEXPORT float Length(const Point3& p);
GEOMEXPORT float FLength(const Point3& p);
GEOMEXPORT Point3 Normalize(const Point3& p);
GEOMEXPORT Point3 CrossProd(const Point3& a, const Point3& b);
GEOMEXPORT float DotProd(const Point3& a, const Point3& b);
