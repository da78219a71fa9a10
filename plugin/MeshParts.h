// Cutting a node's host mesh into material parts, shared by the mesh export
// and the deformable export: the preparation of the node's mesh at one time,
// the table that decides which face corners share an emitted vertex, and the
// building of one part's triangle object.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "MaxIncludes.h"
#include "Utilities.h"
#include "NodeMaterials.h"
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
// emission order. Owns the array and every record; records come from a pool
// that Clear empties and the next part fills again.
//
// A corner's candidates are the records of its own bucket alone. A bucket
// that grows long (a vertex at which many faces differ, such as the centre
// of a flat fan) gets an index by normal and texture coordinate, so that a
// lookup there costs about the same as in a short bucket.
class SplitVertexTable {
public:
    explicit SplitVertexTable(std::uint32_t n);
    ~SplitVertexTable();
    SplitVertexTable(const SplitVertexTable&) = delete;
    SplitVertexTable& operator=(const SplitVertexTable&) = delete;

    // The head of the vertex's bucket; vertex must be below count.
    SplitVertex*& Bucket(std::uint32_t vertex) { return buckets[vertex]; }

    // Frees every record; the buckets stay, empty.
    void Clear();

    // The first record of the vertex's bucket whose normal, and with hasUV
    // whose texture coordinate, agree with the candidate's within the
    // single-precision epsilon. When none does, a copy of the candidate is
    // appended to the bucket, `added` is set, and the copy is returned.
    SplitVertex* Lookup(std::uint32_t vertex, const SplitVertex& candidate, bool hasUV, bool& added);

    // The records handed out since Clear, in the order they were appended.
    std::size_t RecordCount() const { return used_; }
    const SplitVertex& Record(std::size_t i) const
    {
        return blocks_[i >> blockShift_][i & ((std::size_t(1) << blockShift_) - 1)];
    }

    std::uint32_t count;
    SplitVertex** buckets;

    // Working storage of the part being built, kept from part to part so
    // that its memory serves them all.
    struct PartScratch {
        std::vector<std::int32_t> corners;  // three emitted indices per face
        // An emitted vertex: its mesh vertex, and the face it was first met
        // in, for a normal that is not finite.
        struct Emitted {
            std::uint32_t vertex;
            std::int32_t face;
        };
        std::vector<Emitted> emitted;
        // Per texture vertex its coordinate after the entry's UV transform,
        // valid where its stamp is the part's.
        std::vector<Point3> uvs;
        std::vector<std::uint32_t> uvStamps;
        std::uint32_t stamp = 0;
        // The arrays of the last part written, for the next part to fill.
        kov::TriangleObject::Arrays arrays;
    } scratch;

private:
    struct Index;

    SplitVertex* NewRecord(const SplitVertex& candidate);
    SplitVertex* LookupIndexed(std::uint32_t vertex, const SplitVertex& candidate, bool hasUV, bool& added);
    void BuildIndex(std::uint32_t vertex, bool hasUV);
    bool Indexed(std::uint32_t vertex) const;

    // The record pool, in blocks of 2^blockShift_ records: up to 4096, fewer
    // for a small mesh.
    std::vector<std::unique_ptr<SplitVertex[]>> blocks_;
    int blockShift_;
    std::size_t used_;              // records handed out since Clear
    std::unique_ptr<Index> index_;  // of the long buckets; null while there is none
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

// M = (the node's object transform at t) x the inverse of its transform at
// t: from the space of the evaluated object into the node's own space.
Matrix3 ObjectToNodeMatrix(INode* node, TimeValue t);

// A node's mesh at one time, ready to be cut into parts. Everything in it
// lives as long as the node (or the frame) is exported; the guard, made
// first and so released last, deletes a temporary triangle-mesh object.
struct PreparedMesh {
    // Copies tri's mesh; the caller gives deleteTri its action.
    explicit PreparedMesh(TriObject* tri);
    PreparedMesh(const PreparedMesh&) = delete;
    PreparedMesh& operator=(const PreparedMesh&) = delete;

    ScopeGuard deleteTri;
    TriObject* tri;  // the converted object; borrowed unless temporary
    Mesh mesh;       // the copy that the parts are cut from
    std::unique_ptr<NodeMaterials> nodeMaterials;
    std::vector<VertexNormal> normals;
    std::unique_ptr<SplitVertexTable> splitTable;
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
