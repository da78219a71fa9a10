// Vertex normals from smoothing groups and specified normals.
#include "VertexNormals.h"

#include <cmath>

#include <MeshNormalSpec.h>
#include <mesh.h>

VertexNormal::VertexNormal() : normal(0.0f, 0.0f, 0.0f), smoothing(0), initialised(0) {}

VertexNormal::~VertexNormal()
{
    // Unlink the chain one record at a time, so that a long chain does not
    // recurse.
    std::unique_ptr<VertexNormal> rest = std::move(next);
    while (rest) rest = std::move(rest->next);
}

void VertexNormal::AddNormal(const Point3& n, std::uint32_t bits)
{
    VertexNormal* last = this;
    for (VertexNormal* r = this; r; r = r->next.get()) {
        if ((r->smoothing & bits) != 0 || !r->initialised) {
            r->normal += n;
            r->smoothing |= bits;
            r->initialised = 1;
            return;
        }
        last = r;
    }
    last->next.reset(new VertexNormal);
    last->next->normal = n;
    last->next->smoothing = bits;
    last->next->initialised = 1;
}

Point3 VertexNormal::GetNormal(std::uint32_t bits) const
{
    const VertexNormal* r = this;
    for (;; r = r->next.get()) {
        if ((r->smoothing & bits) != 0 || !r->next) return r->normal;
    }
}

void VertexNormal::Normalize()
{
    for (VertexNormal* r = this; r; r = r->next.get()) {
        VertexNormal* before = r;
        while (VertexNormal* later = before->next.get()) {
            if ((later->smoothing & r->smoothing) != 0) {
                r->normal += later->normal;
                std::unique_ptr<VertexNormal> merged = std::move(before->next);
                before->next = std::move(merged->next);
            } else {
                before = later;
            }
        }
        r->normal = ::Normalize(r->normal);
    }
}

void VertexNormal::SetSpecifiedNormal(const Point3& n, std::int32_t face) { specified[face] = n; }

Point3 VertexNormal::GetNormalForFace(std::int32_t face, std::uint32_t bits) const
{
    if (!specified.empty()) {
        const auto it = specified.find(face);
        if (it != specified.end()) return it->second;
    }
    return GetNormal(bits);
}

bool FaceInMesh(const Mesh& mesh, std::int32_t face)
{
    const Face& f = mesh.faces[face];
    const DWORD n = DWORD(mesh.numVerts);
    return f.v[0] < n && f.v[1] < n && f.v[2] < n;
}

float CornerAngle(const Mesh& mesh, std::int32_t face, int corner)
{
    const Face& f = mesh.faces[face];
    const Point3& p = mesh.verts[f.v[corner]];
    const Point3& next = mesh.verts[f.v[(corner + 1) % 3]];
    const Point3& previous = mesh.verts[f.v[(corner + 2) % 3]];

    Point3 a = next - p;            // leaves the corner
    const Point3 b = p - previous;  // enters it
    const float la = Length(a);
    if (la == 0.0f) return 0.0f;
    a = a * (1.0f / la);
    const float lb = Length(b);
    if (lb == 0.0f) return 0.0f;
    float d = a % (b * (1.0f / lb));
    if (d < -1.0f) d = -1.0f;
    if (d > 1.0f) d = 1.0f;
    return std::acos(d);
}

namespace {

// The explicit specified normal of a face corner, if the mesh has one.
bool ExplicitNormal(MeshNormalSpec* spec, std::int32_t face, int corner, Point3& n)
{
    if (!spec || face >= spec->GetNumFaces()) return false;
    const int index = spec->GetNormalIndex(face, corner);
    if (index < 0 || index >= spec->GetNumNormals() || !spec->GetNormalExplicit(index)) return false;
    n = spec->GetNormal(face, corner);
    return true;
}

}  // namespace

std::vector<VertexNormal> ComputeVertexNormals(Mesh& mesh)
{
    MeshNormalSpec* spec = mesh.GetSpecifiedNormals();
    std::vector<VertexNormal> normals(size_t(mesh.numVerts > 0 ? mesh.numVerts : 0));

    for (std::int32_t f = 0; f < mesh.numFaces; ++f) {
        if (!FaceInMesh(mesh, f)) continue;
        Face& face = mesh.faces[f];
        const Point3& p0 = mesh.verts[face.v[0]];
        const Point3& p1 = mesh.verts[face.v[1]];
        const Point3& p2 = mesh.verts[face.v[2]];
        // Twice the face's area long, so that larger faces weigh more.
        const Point3 nf = (p1 - p0) ^ (p2 - p1);
        const std::uint32_t bits = face.getSmGroup();

        for (int k = 0; k < 3; ++k) {
            VertexNormal& head = normals[face.v[k]];
            Point3 given;
            if (ExplicitNormal(spec, f, k, given))
                head.SetSpecifiedNormal(given, f);
            else if (bits == 0)
                head.SetSpecifiedNormal(Normalize(nf), f);
            else
                head.AddNormal(nf * CornerAngle(mesh, f, k), bits);
        }
    }
    for (VertexNormal& head : normals) head.Normalize();
    return normals;
}
