// Per-vertex normals of a host mesh, computed once per mesh and read by
// every material part: for each vertex one accumulated normal per group of
// faces that share a smoothing group there, and the normals given for
// single face corners.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "MaxIncludes.h"

#include <mesh.h>

class ParallelFor;

// The normals specified for single faces at one vertex, by face in ascending
// order. Most vertices have none, so the list is held apart and costs one
// pointer until it is first used.
class SpecifiedNormals {
public:
    bool empty() const { return !entries_ || entries_->empty(); }
    std::size_t size() const { return entries_ ? entries_->size() : 0; }
    // The normal of face, replacing an earlier one.
    void Set(std::int32_t face, const Point3& n);
    // Forgets the normal of face when face is the last one with a normal.
    void ForgetLast(std::int32_t face);
    // The normal of face; null when it has none.
    const Point3* Find(std::int32_t face) const;

private:
    std::unique_ptr<std::vector<std::pair<std::int32_t, Point3>>> entries_;
};

// The normals of one mesh vertex: a chain of records, one per group of
// smoothing groups. The head also holds the per-face normals of the vertex.
class VertexNormal {
public:
    VertexNormal();
    ~VertexNormal();
    VertexNormal(const VertexNormal&) = delete;
    VertexNormal& operator=(const VertexNormal&) = delete;

    // Adds n for a face with these smoothing bits: to the first record that
    // shares a bit, or to the head while nothing was added, else to a new
    // record at the end.
    void AddNormal(const Point3& n, std::uint32_t bits)
    {
        if ((smoothing & bits) != 0 || !initialised) {
            normal += n;
            smoothing |= bits;
            initialised = 1;
            return;
        }
        AddToLaterRecord(n, bits);
    }
    // The normal of the first record that shares a bit; else of the last.
    Point3 GetNormal(std::uint32_t bits) const
    {
        const VertexNormal* r = this;
        while ((r->smoothing & bits) == 0 && r->next) r = r->next.get();
        return r->normal;
    }
    // Merges into each record the later ones that share its bits, then makes
    // every normal a unit vector. Once, after every normal was added.
    void Normalize();
    // The normal of one face at this vertex, used as it is given.
    void SetSpecifiedNormal(const Point3& n, std::int32_t face);
    // The face's own normal when it has one (a specified normal, or the
    // unit normal of a face without smoothing groups), else GetNormal(bits).
    Point3 GetNormalForFace(std::int32_t face, std::uint32_t bits) const
    {
        if (!specified.empty()) {
            if (const Point3* given = specified.Find(face)) return *given;
        }
        if (bits == 0 && flatNormals && std::uint32_t(face) < flatNormals->size())
            return (*flatNormals)[std::uint32_t(face)];
        return GetNormal(bits);
    }

    Point3 normal;
    std::uint32_t smoothing;
    std::unique_ptr<VertexNormal> next;
    std::uint32_t initialised;
    SpecifiedNormals specified;  // on the head only
    // The unit normals of the mesh's faces without smoothing groups, by
    // face, shared by the heads of their vertices; null at the other heads.
    std::shared_ptr<const std::vector<Point3>> flatNormals;

private:
    // AddNormal past this record, which shares no bit and is initialised.
    void AddToLaterRecord(const Point3& n, std::uint32_t bits);
};

// One head per mesh vertex, normalised. Explicit specified normals are taken
// as they stand; a face without smoothing groups is flat and keeps its own
// unit normal at each of its corners; the other corners add the face normal
// weighted by CornerAngle. Faces that name a vertex outside the mesh are
// left out. A pool shares the vertices out among its shares; `alongside`
// (may be empty) runs first on the calling thread while the pool's threads
// begin: work that only reads the mesh, such as copying it.
std::vector<VertexNormal> ComputeVertexNormals(Mesh& mesh, ParallelFor* pool = nullptr,
                                               const std::function<void()>& alongside = nullptr);

// The weight of face at one corner: the angle between the directions of the
// edge entering the corner and the edge leaving it; 0 when either has no
// length.
float CornerAngle(const Mesh& mesh, std::int32_t face, int corner);

// Whether the face's three vertex indices lie inside the mesh.
inline bool FaceInMesh(const Mesh& mesh, std::int32_t face)
{
    const Face& f = mesh.faces[face];
    const DWORD n = DWORD(mesh.getNumVerts());
    return f.v[0] < n && f.v[1] < n && f.v[2] < n;
}
