// Cutting a node's host mesh into material parts: one emitted vertex per
// distinct mesh vertex, normal and texture coordinate.
#include "MeshParts.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

#include <triobj.h>

#include "SmartMaterial.h"
#include "TriangleObject.h"
#include "Utilities.h"

namespace {

// Corners share an emitted vertex when normal and texture coordinate agree
// within the single-precision epsilon.
const float kSplitEpsilon = 1.1920929e-7f;

// A difference that is not a number counts as within.
bool Within(float difference) { return !(difference > kSplitEpsilon); }

bool SameVertex(const SplitVertex& a, const SplitVertex& b, bool hasUV)
{
    const Point3 d = a.normal - b.normal;
    if (!Within(d.x * d.x + d.y * d.y + d.z * d.z)) return false;
    return !hasUV || (Within(std::fabs(a.u - b.u)) && Within(std::fabs(a.v - b.v)));
}

// A bucket this long gets an index.
const std::uint32_t kIndexedLength = 32;

// The index's cells: 2^-9 wide in each normal component, 2^-19 in u and v,
// so that two records that agree lie in the same or in neighbouring cells.
// How far a value may lie from its cell's border, in cells, and still agree
// with a value beyond it: the largest component difference that passes the
// normal test is sqrt(epsilon) = 3.4527e-4, the largest u or v difference
// epsilon, both with room for rounding.
const double kNormalScale = 512.0;
const double kNormalReach = 3.5e-4 * kNormalScale;
const double kUVScale = 524288.0;
const double kUVReach = 1.2e-7 * kUVScale;
// Values whose cell number would reach this (and values that are not
// finite) are not placed in cells: such records are always compared.
const double kCellLimit = 1073741824.0;

// The cell of one value and whether its neighbours below and above may hold
// agreeing values; false when the value is not placed in cells.
bool CellOf(float value, double scale, double reach, std::int32_t& cell, bool& below, bool& above)
{
    const double scaled = double(value) * scale;
    if (!(std::fabs(scaled) < kCellLimit)) return false;
    const double floor = std::floor(scaled);
    cell = std::int32_t(floor);
    below = scaled - floor < reach;
    above = floor + 1.0 - scaled < reach;
    return true;
}

// The cells of a record or a candidate, with the neighbours worth looking
// at; false when it is not placed in cells.
struct CellSpan {
    std::int32_t cell[5];
    bool below[5];
    bool above[5];
    int dims;

    bool Make(const SplitVertex& r, bool hasUV)
    {
        dims = hasUV ? 5 : 3;
        const float values[5] = {r.normal.x, r.normal.y, r.normal.z, r.u, r.v};
        for (int d = 0; d < 5; ++d) {
            cell[d] = 0;
            below[d] = above[d] = false;
        }
        for (int d = 0; d < dims; ++d) {
            const bool normal = d < 3;
            if (!CellOf(values[d], normal ? kNormalScale : kUVScale, normal ? kNormalReach : kUVReach,
                        cell[d], below[d], above[d]))
                return false;
        }
        return true;
    }
};

struct CellKey {
    std::uint32_t vertex;
    std::int32_t c[5];  // the normal's three cells, then u's and v's

    bool operator==(const CellKey& o) const
    {
        return vertex == o.vertex && c[0] == o.c[0] && c[1] == o.c[1] && c[2] == o.c[2] && c[3] == o.c[3] &&
               c[4] == o.c[4];
    }
};

struct CellKeyHash {
    std::size_t operator()(const CellKey& k) const
    {
        std::uint64_t h = k.vertex;
        for (std::int32_t c : k.c) h = (h ^ std::uint32_t(c)) * 0x9E3779B97F4A7C15ull;
        return std::size_t(h ^ (h >> 29));
    }
};

// A record of an indexed bucket with its place in the bucket.
struct Placed {
    SplitVertex* record;
    std::uint32_t place;
};

// A coordinate that is not finite becomes 0, counted as what.
float FiniteOrZero(float value, ReplacedValues& replaced, const char* what)
{
    if (std::isfinite(value)) return value;
    replaced.Add(what);
    return 0.0f;
}

// The unit normal of the face in the node's space, (0, 0, 1) when it has
// none (a face without area, positions that are not finite).
Point3 FaceNormal(const Mesh& mesh, const Face& face, const Matrix3& M)
{
    const Point3 p0 = mesh.verts[face.v[0]] * M;
    const Point3 p1 = mesh.verts[face.v[1]] * M;
    const Point3 p2 = mesh.verts[face.v[2]] * M;
    const Point3 n = Normalize((p1 - p0) ^ (p2 - p1));
    return IsFinite(n) && !(n.x == 0.0f && n.y == 0.0f && n.z == 0.0f) ? n : Point3(0.0f, 0.0f, 1.0f);
}

}  // namespace

// The index of the long buckets, made for one value of hasUV: per bucket
// its records by cell, and those not placed in cells.
struct SplitVertexTable::Index {
    struct Bucket {
        SplitVertex* tail;  // the bucket's last record
        std::uint32_t length;
        std::vector<Placed> outside;
    };
    explicit Index(bool uv, std::uint32_t vertices) : hasUV(uv), marks((vertices + 63) / 64, 0) {}

    void Add(std::uint32_t vertex, Bucket& bucket, SplitVertex* record)
    {
        const Placed placed = {record, bucket.length++};
        bucket.tail = record;
        CellSpan span;
        if (!span.Make(*record, hasUV)) {
            bucket.outside.push_back(placed);
            return;
        }
        CellKey key;
        key.vertex = vertex;
        std::copy(span.cell, span.cell + 5, key.c);
        if (nodes.size() >= slots.size()) Grow();
        const std::size_t slot = SlotOf(key);
        nodes.push_back(Node{key, placed, slots[slot]});
        slots[slot] = std::int32_t(nodes.size() - 1);
    }

    // The first agreeing record of the cell, in bucket order, if it comes
    // before `best` (which it then replaces).
    void Consider(const CellKey& key, const SplitVertex& candidate, bool uv, SplitVertex*& found,
                  std::uint32_t& best) const
    {
        for (std::int32_t n = slots[SlotOf(key)]; n >= 0; n = nodes[size_t(n)].next) {
            const Node& node = nodes[size_t(n)];
            if (!(node.key == key) || (found && node.placed.place > best)) continue;
            if (SameVertex(*node.placed.record, candidate, uv)) {
                found = node.placed.record;
                best = node.placed.place;
            }
        }
    }

    bool hasUV;
    std::vector<std::uint64_t> marks;  // one bit per vertex: its bucket is indexed
    std::unordered_map<std::uint32_t, Bucket> buckets;

private:
    // The records placed in cells, chained per slot (a power of two of them,
    // at least one per node); each node names its cell, so that cells that
    // share a slot are told apart.
    struct Node {
        CellKey key;
        Placed placed;
        std::int32_t next;  // the slot's next node; -1 at the end
    };

    std::size_t SlotOf(const CellKey& key) const { return CellKeyHash()(key) & (slots.size() - 1); }

    void Grow()
    {
        slots.assign(slots.empty() ? 1024 : slots.size() * 2, -1);
        for (std::size_t n = 0; n < nodes.size(); ++n) {
            const std::size_t slot = SlotOf(nodes[n].key);
            nodes[n].next = slots[slot];
            slots[slot] = std::int32_t(n);
        }
    }

    std::vector<Node> nodes;
    std::vector<std::int32_t> slots;
};

SplitVertexTable::SplitVertexTable(std::uint32_t n)
    : count(n), buckets(new SplitVertex*[n]()), blockShift_(4), used_(0)
{
    while (blockShift_ < 12 && (std::uint32_t(1) << blockShift_) < n) ++blockShift_;
}

SplitVertexTable::~SplitVertexTable() { delete[] buckets; }

void SplitVertexTable::Clear()
{
    std::fill(buckets, buckets + count, nullptr);
    used_ = 0;
    index_.reset();
}

SplitVertex* SplitVertexTable::NewRecord(const SplitVertex& candidate)
{
    const std::size_t blockSize = std::size_t(1) << blockShift_;
    if (used_ == blocks_.size() * blockSize) blocks_.emplace_back(new SplitVertex[blockSize]);
    SplitVertex* record = &blocks_[used_ >> blockShift_][used_ & (blockSize - 1)];
    ++used_;
    *record = candidate;
    record->next = nullptr;
    return record;
}

bool SplitVertexTable::Indexed(std::uint32_t vertex) const
{
    return index_ && (index_->marks[vertex / 64] >> (vertex % 64) & 1u) != 0;
}

SplitVertex* SplitVertexTable::Lookup(std::uint32_t vertex, const SplitVertex& candidate, bool hasUV,
                                      bool& added)
{
    if (Indexed(vertex)) {
        if (index_->hasUV == hasUV) return LookupIndexed(vertex, candidate, hasUV, added);
        // A part of the other kind in the same table: the index goes.
        index_.reset();
    }
    added = false;
    SplitVertex** link = &buckets[vertex];
    std::uint32_t length = 0;
    for (SplitVertex* r = *link; r; r = r->next, ++length) {
        if (SameVertex(*r, candidate, hasUV)) return r;
        link = &r->next;
    }
    SplitVertex* record = NewRecord(candidate);
    *link = record;
    added = true;
    if (length + 1 >= kIndexedLength) BuildIndex(vertex, hasUV);
    return record;
}

void SplitVertexTable::BuildIndex(std::uint32_t vertex, bool hasUV)
{
    if (!index_) index_.reset(new Index(hasUV, count));
    Index::Bucket& bucket = index_->buckets[vertex];
    bucket.length = 0;
    for (SplitVertex* r = buckets[vertex]; r; r = r->next) index_->Add(vertex, bucket, r);
    index_->marks[vertex / 64] |= std::uint64_t(1) << (vertex % 64);
}

SplitVertex* SplitVertexTable::LookupIndexed(std::uint32_t vertex, const SplitVertex& candidate, bool hasUV,
                                             bool& added)
{
    added = false;
    Index& index = *index_;
    Index::Bucket& bucket = index.buckets[vertex];
    SplitVertex* found = nullptr;
    CellSpan span;
    if (!span.Make(candidate, hasUV)) {
        // Not in cells: the whole bucket is compared, in order.
        for (SplitVertex* r = buckets[vertex]; r && !found; r = r->next)
            if (SameVertex(*r, candidate, hasUV)) found = r;
    } else {
        // The first agreeing record of each cell that may hold one, and of
        // the records outside the cells; the earliest of them wins.
        std::uint32_t best = 0;
        for (const Placed& p : bucket.outside) {
            if (SameVertex(*p.record, candidate, hasUV)) {
                found = p.record;
                best = p.place;
                break;
            }
        }
        // The dimensions in which a neighbouring cell is worth looking at
        // (never both neighbours: the reach is below half a cell), and
        // every choice of the cell itself or that neighbour in each.
        int reaching[5];
        int reachingCount = 0;
        for (int d = 0; d < span.dims; ++d)
            if (span.below[d] || span.above[d]) reaching[reachingCount++] = d;
        CellKey key;
        key.vertex = vertex;
        for (int mask = 0; mask < (1 << reachingCount); ++mask) {
            std::copy(span.cell, span.cell + 5, key.c);
            for (int i = 0; i < reachingCount; ++i)
                if (mask & (1 << i)) key.c[reaching[i]] += span.below[reaching[i]] ? -1 : 1;
            index.Consider(key, candidate, hasUV, found, best);
        }
    }
    if (found) return found;

    SplitVertex* record = NewRecord(candidate);
    bucket.tail->next = record;
    index.Add(vertex, bucket, record);
    added = true;
    return record;
}

bool IsSkippedMeshClass(Object* obj, bool bones)
{
    const Class_ID id = obj->ClassID();
    if (!bones && id == Class_ID(0x28BF6E8D, 0x2ECCA840)) return true;
    return id == Class_ID(0x608B1C8F, 0x2F0B0D2D);
}

TriObject* ConvertToTriObject(Object* obj, TimeValue t, bool& temporary)
{
    temporary = false;
    if (!obj->CanConvertToType(triObjectClassID)) return nullptr;
    Object* converted = obj->ConvertToType(t, triObjectClassID);
    if (!converted) return nullptr;
    temporary = converted != obj;
    return static_cast<TriObject*>(converted);
}

std::function<void()> DeleteTriObjectAction(bool temporary, TriObject* tri)
{
    return [temporary, tri]() {
        if (temporary) tri->DeleteMe();
    };
}

Matrix3 ObjectToNodeMatrix(INode* node, TimeValue t)
{
    return node->GetObjTMAfterWSM(t) * Inverse(node->GetNodeTM(t));
}

PreparedMesh::PreparedMesh(TriObject* t) : deleteTri(nullptr), tri(t), mesh(t->GetMesh()) {}

std::unique_ptr<PreparedMesh> PrepareMesh(INode* node, TimeValue t, bool bones,
                                          const std::function<bool(Object*)>& admit)
{
    Object* obj = node->EvalWorldState(t, TRUE).obj;
    if (!obj || obj->SuperClassID() != GEOMOBJECT_CLASS_ID) return nullptr;
    if (admit && !admit(obj)) return nullptr;
    if (IsSkippedMeshClass(obj, bones)) return nullptr;

    bool temporary = false;
    TriObject* tri = ConvertToTriObject(obj, t, temporary);
    if (!tri) return nullptr;
    ScopeGuard deleteTri(DeleteTriObjectAction(temporary, tri));
    std::unique_ptr<PreparedMesh> prepared(new PreparedMesh(tri));
    // From here on the prepared mesh's guard deletes the object.
    prepared->deleteTri.action.swap(deleteTri.action);

    const Mesh& mesh = prepared->mesh;
    if (mesh.getNumVerts() < 1 || mesh.getNumFaces() < 1) return nullptr;

    std::int64_t broken = 0;
    for (std::int32_t f = 0; f < mesh.numFaces; ++f)
        if (!FaceInMesh(mesh, f)) ++broken;
    prepared->replaced.Add("faces with a vertex outside the mesh, left out", broken);

    prepared->nodeMaterials = NodeMaterials::Create(mesh, node, t);
    // From the triangle object's own mesh: a copy of a mesh need not carry
    // the specified normals along.
    prepared->normals = ComputeVertexNormals(tri->GetMesh());
    prepared->splitTable.reset(new SplitVertexTable(std::uint32_t(mesh.getNumVerts())));
    prepared->M = ObjectToNodeMatrix(node, t);
    return prepared;
}
namespace {

// The texture channel of an entry's part: diffuse, then opacity, then bump;
// specular never. -1 for none.
int PartChannel(const MaterialEntry& entry)
{
    for (int i = 0; i < 3; ++i)
        if (entry.uvChannel[size_t(i)] >= 0) return entry.uvChannel[size_t(i)];
    return -1;
}

// Per texture vertex a value made once per part, when a corner first needs
// it: the stamps tell the values of this part from those of earlier ones.
class PartValues {
public:
    PartValues(std::vector<Point3>& values, std::vector<std::uint32_t>& stamps, std::uint32_t stamp,
               std::size_t count)
        : values_(values), stamps_(stamps), stamp_(stamp)
    {
        if (values_.size() < count) {
            values_.resize(count);
            stamps_.resize(count, 0);
        }
    }

    // The value at i, made by make() unless this part made it already.
    template <class Make>
    const Point3& At(std::size_t i, const Make& make)
    {
        if (stamps_[i] != stamp_) {
            values_[i] = make();
            stamps_[i] = stamp_;
        }
        return values_[i];
    }

private:
    std::vector<Point3>& values_;
    std::vector<std::uint32_t>& stamps_;
    std::uint32_t stamp_;
};

// A new stamp for a part; the stamps start again when they run out.
std::uint32_t NextStamp(SplitVertexTable::PartScratch& scratch)
{
    if (++scratch.stamp == 0) {
        std::fill(scratch.uvStamps.begin(), scratch.uvStamps.end(), 0);
        scratch.stamp = 1;
    }
    return scratch.stamp;
}

}  // namespace

bool BuildMeshPart(const Mesh& mesh, std::uint32_t entryIndex, const NodeMaterials& nodeMaterials,
                   SplitVertexTable& table, const std::vector<VertexNormal>& normals, const Matrix3& M,
                   const std::string& name, std::shared_ptr<kov::TriangleObject>& part,
                   ReplacedValues& replaced)
{
    part.reset();
    const std::uint32_t slots = nodeMaterials.slotCount;
    const std::int32_t entry = std::int32_t(entryIndex);
    bool mapped = false;
    for (std::uint32_t s = 0; s < slots && !mapped; ++s) mapped = nodeMaterials.slotToEntry[s] == entry;
    if (!mapped) return false;

    // First the corners are shared out, then the part is emitted in one go,
    // so that its arrays are made at their final size.
    SplitVertexTable::PartScratch& scratch = table.scratch;
    const std::uint32_t stamp = NextStamp(scratch);
    std::vector<std::int32_t>& corners = scratch.corners;
    std::vector<SplitVertexTable::PartScratch::Emitted>& emitted = scratch.emitted;
    corners.clear();
    emitted.clear();
    // Room for every corner, taken up only as far as it is used, so that
    // neither array moves while it grows.
    corners.reserve(size_t(mesh.numFaces) * 3);
    emitted.reserve(size_t(mesh.numFaces) * 3);
    const std::size_t firstRecord = table.RecordCount();

    bool firstFace = true;
    bool hasUV = false;
    const UVVert* tverts = nullptr;
    const TVFace* tfaces = nullptr;
    DWORD tvertCount = 0;
    std::int32_t tfaceCount = 0;
    const Matrix3* uvTransform = nullptr;
    std::unique_ptr<PartValues> uvs;
    // Faces come in runs of one material id.
    std::uint32_t lastMaterialId = 0;
    bool lastInPart = nodeMaterials.slotToEntry[0] == entry;

    for (std::int32_t f = 0; f < mesh.numFaces; ++f) {
        const Face& face = mesh.faces[f];
        const std::uint32_t materialId = (face.flags >> 16) & 0xFFFF;
        if (materialId != lastMaterialId) {
            lastMaterialId = materialId;
            lastInPart = nodeMaterials.slotToEntry[materialId % slots] == entry;
        }
        if (!lastInPart) continue;
        if (!FaceInMesh(mesh, f)) continue;
        if (firstFace) {
            firstFace = false;
            const MaterialEntry& materialEntry = *nodeMaterials.entries[entryIndex];
            const int channel = PartChannel(materialEntry);
            if (channel >= 0) {
                tverts = mesh.mapVerts(channel);
                tfaces = mesh.mapFaces(channel);
                hasUV = tverts && tfaces;
                const int n = mesh.getNumMapVerts(channel);
                tvertCount = n > 0 ? DWORD(n) : 0;
                // The channel is only read here; the SDK offers it through a
                // non-const accessor alone.
                tfaceCount = const_cast<Mesh&>(mesh).Map(channel).getNumFaces();
                uvTransform = &materialEntry.uvTransform;
                // The last place stands for every texture vertex outside
                // the channel, and for every corner of a face past the
                // channel's faces: each has no texture coordinate and counts
                // as the origin.
                if (hasUV) uvs.reset(new PartValues(scratch.uvs, scratch.uvStamps, stamp, tvertCount + 1));
            }
        }

        const std::uint32_t bits = face.smGroup;
        for (int k = 0; k < 3; ++k) {
            const DWORD vi = face.v[k];
            SplitVertex candidate;
            candidate.normal = normals[vi].GetNormalForFace(f, bits);
            if (hasUV) {
                const DWORD ti = f < tfaceCount ? tfaces[f].t[k] : tvertCount;
                const bool inside = ti < tvertCount;
                if (!inside) replaced.Add("corners without a texture coordinate, set to the origin");
                const Point3& uv = uvs->At(inside ? ti : tvertCount, [&]() {
                    return (inside ? tverts[ti] : Point3(0.0f, 0.0f, 0.0f)) * *uvTransform;
                });
                candidate.u = uv.x;
                candidate.v = uv.y;
            }
            candidate.index = std::int32_t(emitted.size());
            bool added = false;
            const SplitVertex* record = table.Lookup(vi, candidate, hasUV, added);
            if (added) emitted.push_back({vi, f});
            corners.push_back(record->index);
        }
    }
    if (emitted.empty()) return true;

    // The part's arrays are filled in place, in the memory of the last part
    // written where it was handed back.
    kov::TriangleObject::Arrays& arrays = scratch.arrays;
    const std::size_t count = emitted.size();
    arrays.vertices.clear();
    arrays.vertices.resize(count * 3);
    arrays.normals.clear();
    arrays.normals.resize(count * 3);
    arrays.uv.clear();
    arrays.uv.resize(hasUV ? count * 2 : 0);
    arrays.triangles.assign(corners.begin(), corners.end());
    float* position = arrays.vertices.data();
    float* normal = arrays.normals.data();
    float* uv = arrays.uv.data();
    // Neighbouring corners of a face often carry the same normal.
    Point3 lastNormal, lastWritten;
    bool haveLast = false;
    for (size_t i = 0; i < count; ++i, position += 3, normal += 3) {
        // Every record added for this part was emitted, in this order.
        const SplitVertex& record = table.Record(firstRecord + i);
        const SplitVertexTable::PartScratch::Emitted& e = emitted[i];
        const Point3 p = mesh.verts[e.vertex] * M;
        const char* const notFinite = "vertex coordinates not finite, set to 0";
        position[0] = FiniteOrZero(p.x, replaced, notFinite);
        position[1] = FiniteOrZero(p.y, replaced, notFinite);
        position[2] = FiniteOrZero(p.z, replaced, notFinite);
        const Point3& n = record.normal;
        if (!haveLast || std::memcmp(&n, &lastNormal, sizeof n) != 0) {
            lastNormal = n;
            lastWritten = VectorTransform(M, n).Normalize();
            haveLast = true;
        }
        Point3 written = lastWritten;
        if (!IsFinite(written)) {
            written = FaceNormal(mesh, mesh.faces[e.face], M);
            replaced.Add("normals not finite, set to the face normal or 0 0 1");
        }
        normal[0] = written.x;
        normal[1] = written.y;
        normal[2] = written.z;
        // Corners were shared by the coordinates as they came (a difference
        // that is no number counts as within).
        if (hasUV) {
            const char* const uvNotFinite = "texture coordinates not finite, set to 0";
            uv[0] = FiniteOrZero(record.u, replaced, uvNotFinite);
            uv[1] = FiniteOrZero(record.v, replaced, uvNotFinite);
            uv += 2;
        }
    }
    auto tri = std::make_shared<kov::TriangleObject>(name);
    tri->swapArrays(arrays);
    part = tri;
    return true;
}
