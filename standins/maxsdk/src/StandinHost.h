// Internals shared by the sources of the stand-in host library.
#pragma once

#include <string>

#include "matrix3.h"

class Mesh;

namespace kovstandin {

// The identity matrix, made in the form of the release built against.
inline Matrix3 IdentityTM()
{
#if MAX_VERSION_MAJOR >= 24
    return Matrix3();
#else
    return Matrix3(1);
#endif
}

// Row i of the matrix, in the form of the release built against.
inline Point3 MatrixRow(const Matrix3& m, int i)
{
#if MAX_VERSION_MAJOR >= 24
    return m.GetRow(i);
#else
    return m[i];
#endif
}

// A copy of the mesh with its specified normals, which Mesh's own copy
// leaves out (Mesh.cpp).
void CopyMesh(Mesh& to, const Mesh& from);

// The search folders of a kind of asset (Lights.cpp).
int AssetDirCount(int kind);
const wchar_t* AssetDir(int i, int kind);

// Appends one line to the call log (see kov_standin_host.h).
void Record(const std::wstring& line);

// Log forms of arguments: a text in double quotes (null as null), a number.
std::wstring Text(const wchar_t* text);
std::wstring Num(long long value);

}  // namespace kovstandin
