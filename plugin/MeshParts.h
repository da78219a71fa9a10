// Cutting a node's host mesh into material parts, shared by the mesh export
// and the deformable export: the preparation of the node's mesh at one time,
// the table that decides which face corners share an emitted vertex, and the
// building of one part's triangle object.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "MaxIncludes.h"
#include "Utilities.h"
#include "NodeMaterials.h"
#include "NodeTransforms.h"
#include "ParallelWork.h"
#include "ScopeGuard.h"
#include "TriangleObject.h"
#include "VertexNormals.h"

class TriObject;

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
// emission order. Owns the array and every record; records come from pools
// that Clear empties and the next part fills again.
//
// A corner's candidates are the records of its own bucket alone. A bucket
// that grows long (a vertex at which many faces differ, such as the centre
// of a flat fan) gets an index by normal and texture coordinate, so that a
// lookup there costs about the same as in a short bucket.
//
// A part built by a thread pool gives each share the buckets of a range of
// vertices, and a pool of records and an index of its own (WorkerLookup).
class SplitVertexTable {
public:
    // With the thread pool, if any, that shares the parts out.
    explicit SplitVertexTable(std::uint32_t n, std::unique_ptr<ParallelFor> threads = nullptr);
    ~SplitVertexTable();
    SplitVertexTable(const SplitVertexTable&) = delete;
    SplitVertexTable& operator=(const SplitVertexTable&) = delete;

    // The head of the vertex's bucket; vertex must be below count.
    SplitVertex*& Bucket(std::uint32_t vertex) { return buckets[vertex]; }

    // Frees every record; the buckets stay, empty.
    void Clear();
    // Frees the buckets, the records and the scratch, keeping the thread
    // pool: the table holds no vertex any more and is only to end.
    void ReleaseStorage();

    // The first record of the vertex's bucket whose normal, and with hasUV
    // whose texture coordinate, agree with the candidate's within the
    // single-precision epsilon. When none does, a copy of the candidate is
    // appended to the bucket, `added` is set, and the copy is returned.
    SplitVertex* Lookup(std::uint32_t vertex, const SplitVertex& candidate, bool hasUV, bool& added)
    {
        return WorkerLookup(0, vertex, candidate, hasUV, added);
    }
    // Lookup for one share of a parallel for, with the records and the index
    // of that share: shares may run side by side as long as no two of them
    // look up the same vertex.
    SplitVertex* WorkerLookup(unsigned worker, std::uint32_t vertex, const SplitVertex& candidate, bool hasUV,
                              bool& added);

    std::uint32_t count;
    SplitVertex** buckets;
    // The thread pool that shares the parts out; null for one thread.
    std::unique_ptr<ParallelFor> pool;

    // Working storage of the part being built, kept from part to part so
    // that its memory serves them all.
    struct PartScratch {
        // Storage that is never filled in one go: each share writes its own
        // range, so that fresh memory is first touched by many threads.
        template <class T>
        struct Room {
            T* Take(std::size_t n)
            {
                if (n > capacity) {
                    data.reset(new T[n]);
                    capacity = n;
                }
                return data.get();
            }
            std::unique_ptr<T[]> data;
            std::size_t capacity = 0;
        };
        // One thread: three emitted indices per face, and per emitted vertex
        // its record, its mesh vertex and the face it was first met in.
        std::vector<std::int32_t> cornerIndices;
        struct Emitted {
            SplitVertex* record;
            DWORD vertex;
            std::int32_t face;
        };
        std::vector<Emitted> emittedVertices;
        // A thread pool:
        Room<std::int32_t> rangeFaces;  // per range of the mesh's faces, the part's faces there
        Room<std::int32_t> faces;       // the part's faces, in index order
        Room<WorkerSet> owners;    // per face of the part, its shares
        ShareLists lists;          // per share, the part's faces that it visits
        // Per corner its record, the low bit set at the corner that added
        // it; then per emitted vertex the corner that added it.
        Room<std::uintptr_t> corners;
        Room<std::uint32_t> emitted;
        // The arrays of the last part written, for the next part to fill.
        kov::TriangleObject::Arrays arrays;
    } scratch;

private:
    struct Index;
    struct Shard;

    SplitVertex* NewRecord(Shard& shard, const SplitVertex& candidate);
    SplitVertex* LookupIndexed(Shard& shard, std::uint32_t vertex, const SplitVertex& candidate, bool hasUV,
                               bool& added);
    void BuildIndex(Shard& shard, std::uint32_t vertex, bool hasUV);

    // The records of each share (the first serves Lookup), in blocks of
    // 2^blockShift_ records: up to 4096, fewer for a small mesh.
    std::vector<std::unique_ptr<Shard>> shards_;
    int blockShift_;
};

// Objects that are never exported as meshes: the host's bone object while
// bones are off, and the class that is always left out.
bool IsSkippedMeshClass(Object* obj, bool bones);

// The object as a triangle-mesh object at t; null when it cannot convert or
// the conversion gives nothing. temporary tells whether the result is a new
// object that the caller must delete (DeleteTriObjectAction).
TriObject* ConvertToTriObject(Object* obj, TimeValue t, bool& temporary);

// The action of the guard that deletes a temporary triangle-mesh object.
std::function<void()> DeleteTriObjectAction(bool temporary, TriObject* tri);

// A node's mesh at one time, ready to be cut into parts. Everything in it
// lives as long as the node (or the frame) is exported; the guard, made
// first and so released last, deletes a temporary triangle-mesh object. The
// split table's thread pool runs only inside its parallel fors, so that
// nothing reads the mesh or the tables after they end.
struct PreparedMesh {
    // For tri's mesh, which PrepareMesh copies; the caller gives deleteTri
    // its action.
    explicit PreparedMesh(TriObject* tri);
    // With a thread pool, the normals, the split table's storage and the
    // mesh copy are released side by side, in one parallel for.
    ~PreparedMesh();
    PreparedMesh(const PreparedMesh&) = delete;
    PreparedMesh& operator=(const PreparedMesh&) = delete;

    ScopeGuard deleteTri;
    TriObject* tri;  // the converted object; borrowed unless temporary
    std::vector<VertexNormal> normals;
    std::unique_ptr<SplitVertexTable> splitTable;
    Mesh mesh;  // the copy that the parts are cut from
    std::unique_ptr<NodeMaterials> nodeMaterials;
    Matrix3 M;  // from the object's space into the node's own space
    // Faces left out, values replaced: told in the mesh's error line.
    ReplacedValues replaced;
};

// Evaluates node at t (hidden nodes included) and prepares its mesh: null
// when the node gives no geometry object, admit turns the object down, the
// object is of a skipped class, it gives no triangle mesh, or the mesh has
// no vertex or no face. admit (may be empty) sees every geometry object
// before the other tests.
std::unique_ptr<PreparedMesh> PrepareMesh(INode* node, TimeValue t, bool bones,
                                          const std::function<bool(Object*)>& admit);

// The triangle object of one material entry, named `name`, its vertices
// taken into the node's space by M: false when no slot of the table maps to
// the entry; else true, with `part` null when the entry has no face. The
// split table keeps its records; the caller clears it. The part fills the
// arrays of table.scratch; a caller done with the part may hand them back
// (swapArrays) for the next part. Coordinates that are
// not finite become 0 (a normal the face normal, else (0, 0, 1)); a corner
// whose face lies past its map channel's faces, or whose texture vertex lies
// outside the channel, gets the origin; each is counted in replaced.
bool BuildMeshPart(const Mesh& mesh, std::uint32_t entryIndex, const NodeMaterials& nodeMaterials,
                   SplitVertexTable& table, const std::vector<VertexNormal>& normals, const Matrix3& M,
                   const std::string& name, std::shared_ptr<kov::TriangleObject>& part,
                   ReplacedValues& replaced);
