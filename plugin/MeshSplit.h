// Utilities that the mesh export and the deformable export share: a guard
// that runs an action when its scope ends, and the table that decides which
// face corners share an emitted vertex.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "MaxIncludes.h"

class Mesh;
class NodeMaterials;
class TriObject;
class VertexNormal;

namespace kov {
class TriangleObject;
}

// Runs its action when the scope ends, whichever way it is left. The mesh
// conversions use it to delete the temporary triangle-mesh object.
class ScopeGuard {
public:
    explicit ScopeGuard(std::function<void()> act) : action(std::move(act)), dismissed(false) {}
    ~ScopeGuard()
    {
        if (!dismissed && action) action();
    }
    ScopeGuard(const ScopeGuard&) = delete;
    ScopeGuard& operator=(const ScopeGuard&) = delete;

    std::function<void()> action;
    bool dismissed;
};

// One emitted vertex of the part being built: the normal and texture
// coordinate by which corners of one mesh vertex are told apart, and its
// index in the triangle object.
struct SplitVertex {
    SplitVertex() : next(nullptr), u(0.0f), v(0.0f), normal(0.0f, 0.0f, 0.0f), index(-1) {}

    SplitVertex* next;  // next record of the same bucket
    float u;            // after the entry's UV transform; 0 without coordinates
    float v;
    Point3 normal;       // the comparison key, in object space
    std::int32_t index;  // -1 until emitted
};

// One bucket per mesh vertex, each a chain of the vertices emitted for it in
// emission order. Owns the array and every record.
class SplitVertexTable {
public:
    explicit SplitVertexTable(std::uint32_t n) : count(n), buckets(new SplitVertex*[n]()) {}
    ~SplitVertexTable()
    {
        Clear();
        delete[] buckets;
    }
    SplitVertexTable(const SplitVertexTable&) = delete;
    SplitVertexTable& operator=(const SplitVertexTable&) = delete;

    // The head of the vertex's bucket; vertex must be below count.
    SplitVertex*& Bucket(std::uint32_t vertex) { return buckets[vertex]; }

    // Frees every record; the buckets stay, empty.
    void Clear()
    {
        for (std::uint32_t i = 0; i < count; ++i) {
            SplitVertex* record = buckets[i];
            while (record) {
                SplitVertex* next = record->next;
                delete record;
                record = next;
            }
            buckets[i] = nullptr;
        }
    }

    std::uint32_t count;
    SplitVertex** buckets;
};

// The steps that the mesh export and the deformable export share.

// Objects that are never exported as meshes: the host's bone object while
// bones are off, and the class that is always left out.
bool IsSkippedMeshClass(Object* obj, bool bones);

// The object as a triangle-mesh object at t; null when it cannot convert or
// the conversion gives nothing. temporary tells whether the result is a new
// object that the caller must delete (see DeleteTriObjectGuard).
TriObject* ConvertToTriObject(Object* obj, TimeValue t, bool& temporary);

// The action of the guard that deletes a temporary triangle-mesh object.
std::function<void()> DeleteTriObjectAction(bool temporary, TriObject* tri);

// The triangle object of one material entry, named `name`, its vertices
// taken into the node's space by M: false when no slot of the table maps to
// the entry; else true, with `part` null when the entry has no face. The
// split table keeps its records; the caller clears it.
bool BuildMeshPart(const Mesh& mesh, std::uint32_t entryIndex, const NodeMaterials& nodeMaterials,
                   SplitVertexTable& table, const std::vector<VertexNormal>& normals, const Matrix3& M,
                   const std::string& name, std::shared_ptr<kov::TriangleObject>& part);
