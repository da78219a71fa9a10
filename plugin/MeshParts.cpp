// Cutting a node's host mesh into material parts: one emitted vertex per
// distinct mesh vertex, normal and texture coordinate.
#include "MeshParts.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <unordered_map>

#include <triobj.h>

#include "ParallelWork.h"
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

// The records of one share, and the index of its long buckets. Its share
// writes it with every record it adds: a cache line's room after the
// members keeps those of the next share's record off the same line.
struct SplitVertexTable::Shard {
    // Room for a record, made into one only when it is handed out, so that
    // a block's memory is written once.
    struct RecordRoom {
        alignas(SplitVertex) unsigned char bytes[sizeof(SplitVertex)];
    };
    std::vector<std::unique_ptr<RecordRoom[]>> blocks;
    std::size_t used = 0;          // records handed out since Clear
    std::unique_ptr<Index> index;  // of the long buckets; null while there is none
    char spacing[64] = {};

    bool Indexed(std::uint32_t vertex) const
    {
        return index && (index->marks[vertex / 64] >> (vertex % 64) & 1u) != 0;
    }
};

SplitVertexTable::SplitVertexTable(std::uint32_t n, std::unique_ptr<ParallelFor> threads)
    : count(n), buckets(new SplitVertex*[n]()), pool(std::move(threads)), blockShift_(4)
{
    while (blockShift_ < 12 && (std::uint32_t(1) << blockShift_) < n) ++blockShift_;
    while (shards_.size() < SharesOf(pool.get())) shards_.emplace_back(new Shard);
}

SplitVertexTable::~SplitVertexTable() { delete[] buckets; }

void SplitVertexTable::ReleaseStorage()
{
    delete[] buckets;
    buckets = nullptr;
    count = 0;
    shards_.clear();
    scratch = PartScratch();
}

void SplitVertexTable::Clear()
{
    std::fill(buckets, buckets + count, nullptr);
    for (const std::unique_ptr<Shard>& shard : shards_) {
        shard->used = 0;
        shard->index.reset();
    }
}

SplitVertex* SplitVertexTable::NewRecord(Shard& shard, const SplitVertex& candidate)
{
    const std::size_t blockSize = std::size_t(1) << blockShift_;
    if (shard.used == shard.blocks.size() * blockSize)
        shard.blocks.emplace_back(new Shard::RecordRoom[blockSize]);
    Shard::RecordRoom& room = shard.blocks[shard.used >> blockShift_][shard.used & (blockSize - 1)];
    ++shard.used;
    SplitVertex* record = new (room.bytes) SplitVertex(candidate);
    record->next = nullptr;
    return record;
}

SplitVertex* SplitVertexTable::WorkerLookup(unsigned worker, std::uint32_t vertex,
                                            const SplitVertex& candidate, bool hasUV, bool& added)
{
    Shard& shard = *shards_[worker];
    if (shard.Indexed(vertex)) {
        if (shard.index->hasUV == hasUV) return LookupIndexed(shard, vertex, candidate, hasUV, added);
        // A part of the other kind in the same table: the index goes.
        shard.index.reset();
    }
    added = false;
    SplitVertex** link = &buckets[vertex];
    std::uint32_t length = 0;
    for (SplitVertex* r = *link; r; r = r->next, ++length) {
        if (SameVertex(*r, candidate, hasUV)) return r;
        link = &r->next;
    }
    SplitVertex* record = NewRecord(shard, candidate);
    *link = record;
    added = true;
    if (length + 1 >= kIndexedLength) BuildIndex(shard, vertex, hasUV);
    return record;
}

void SplitVertexTable::BuildIndex(Shard& shard, std::uint32_t vertex, bool hasUV)
{
    if (!shard.index) shard.index.reset(new Index(hasUV, count));
    Index::Bucket& bucket = shard.index->buckets[vertex];
    bucket.length = 0;
    for (SplitVertex* r = buckets[vertex]; r; r = r->next) shard.index->Add(vertex, bucket, r);
    shard.index->marks[vertex / 64] |= std::uint64_t(1) << (vertex % 64);
}

SplitVertex* SplitVertexTable::LookupIndexed(Shard& shard, std::uint32_t vertex, const SplitVertex& candidate,
                                             bool hasUV, bool& added)
{
    added = false;
    Index& index = *shard.index;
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

    SplitVertex* record = NewRecord(shard, candidate);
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

PreparedMesh::PreparedMesh(TriObject* t) : deleteTri(nullptr), tri(t) {}

PreparedMesh::~PreparedMesh()
{
    ParallelFor* const pool = splitTable ? splitTable->pool.get() : nullptr;
    if (!pool) return;
    const unsigned last = pool->Size() - 1;
    try {
        pool->Run([this, last](unsigned w) {
            if (w == 0) mesh = Mesh();
            if (w == std::min(1u, last)) std::vector<VertexNormal>().swap(normals);
            if (w == std::min(2u, last)) splitTable->ReleaseStorage();
        });
    } catch (...) {
        // Then the rest goes as the members end.
    }
}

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
    std::unique_ptr<PreparedMesh> prepared;
    {
        ScopeGuard deleteTri(DeleteTriObjectAction(temporary, tri));
        prepared.reset(new PreparedMesh(tri));
        // From here on the prepared mesh's guard deletes the object.
        prepared->deleteTri.action.swap(deleteTri.action);
    }
    Mesh& source = tri->GetMesh();
    if (source.getNumVerts() < 1 || source.getNumFaces() < 1) return nullptr;

    // A large mesh is shared out over a thread pool, whose threads begin on
    // the normals while this thread copies the mesh. The normals come from
    // the triangle object's own mesh, as a copy of a mesh need not carry the
    // specified normals along. Every parallel for below has ended when it
    // returns, on every exit path, so that nothing reads the object after.
    const unsigned workers = MeshWorkers(size_t(source.getNumFaces()));
    std::unique_ptr<ParallelFor> pool(workers > 1 ? new ParallelFor(workers) : nullptr);
    Mesh& mesh = prepared->mesh;
    prepared->normals = ComputeVertexNormals(source, pool.get(), [&]() { mesh = source; });

    std::vector<std::int64_t> broken(SharesOf(pool.get()), 0);
    RunShares(pool.get(), [&](unsigned w) {
        const WorkShare share(w, SharesOf(pool.get()), size_t(mesh.getNumFaces()));
        std::int64_t n = 0;
        for (std::size_t f = share.begin; f < share.end; ++f)
            if (!FaceInMesh(mesh, std::int32_t(f))) ++n;
        broken[w] = n;
    });
    std::int64_t brokenFaces = 0;
    for (std::int64_t n : broken) brokenFaces += n;
    prepared->replaced.Add("faces with a vertex outside the mesh, left out", brokenFaces);

    // Host code (the materials' maps and their baking), now that no thread
    // of the pool reads the host's mesh.
    prepared->nodeMaterials = NodeMaterials::Create(mesh, node, t);
    prepared->splitTable.reset(new SplitVertexTable(std::uint32_t(mesh.getNumVerts()), std::move(pool)));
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

// A corner's entry in the part's corner table: its record, with the low bit
// set at the corner that added the record (records are aligned to more than
// two bytes).
std::uintptr_t CornerEntry(const SplitVertex* record, bool added)
{
    return reinterpret_cast<std::uintptr_t>(record) | (added ? 1u : 0u);
}
SplitVertex* CornerRecord(std::uintptr_t entry)
{
    return reinterpret_cast<SplitVertex*>(entry & ~std::uintptr_t(1));
}
bool AddedAt(std::uintptr_t entry) { return (entry & 1u) != 0; }

// The coordinates of the texture vertices met last, after the entry's UV
// transform: neighbouring faces share most of theirs.
class UVCache {
public:
    explicit UVCache(DWORD tvertCount) : mask_(1)
    {
        while (mask_ + 1 < 4096 && mask_ < tvertCount) mask_ = mask_ * 2 + 1;
        slots_.resize(mask_ + 1);
    }

    // The value of texture vertex t, made by make() unless it is held.
    template <class Make>
    Point3 At(DWORD t, const Make& make)
    {
        Slot& slot = slots_[t & mask_];
        if (!slot.held || slot.vertex != t) {
            slot.value = make();
            slot.vertex = t;
            slot.held = true;
        }
        return slot.value;
    }

private:
    struct Slot {
        Point3 value;
        DWORD vertex = 0;
        bool held = false;
    };
    DWORD mask_;
    std::vector<Slot> slots_;
};

// What a part is made of: the mesh and its tables, the entry, and the
// entry's texture channel.
class PartInput {
public:
    PartInput(const Mesh& m, std::uint32_t entryIndex, const NodeMaterials& materials,
              const std::vector<VertexNormal>& n, const Matrix3& toNode)
        : mesh(m), entry(std::int32_t(entryIndex)), nodeMaterials(materials), normals(n), M(toNode)
    {
    }

    // Whether the part has an entry of its own in the slots.
    bool Mapped() const
    {
        bool mapped = false;
        for (std::uint32_t s = 0; s < nodeMaterials.slotCount && !mapped; ++s)
            mapped = nodeMaterials.slotToEntry[s] == entry;
        return mapped;
    }

    // Picks the entry's texture channel, at the part's first face.
    void TakeChannel()
    {
        const MaterialEntry& materialEntry = *nodeMaterials.entries[size_t(entry)];
        uvTransform = &materialEntry.uvTransform;
        const int channel = PartChannel(materialEntry);
        if (channel < 0) return;
        tverts = mesh.mapVerts(channel);
        tfaces = mesh.mapFaces(channel);
        hasUV = tverts && tfaces;
        const int n = mesh.getNumMapVerts(channel);
        tvertCount = n > 0 ? DWORD(n) : 0;
        // The channel is only read here; the SDK offers it through a
        // non-const accessor alone.
        tfaceCount = const_cast<Mesh&>(mesh).Map(channel).getNumFaces();
    }

    // The faces of the part in [begin, end), in order; faces come in runs of
    // one material id.
    template <class Take>
    void Faces(std::size_t begin, std::size_t end, const Take& take) const
    {
        std::uint32_t lastMaterialId = 0;
        bool lastInPart = nodeMaterials.slotToEntry[0] == entry;
        for (std::size_t i = begin; i < end; ++i) {
            const std::int32_t f = std::int32_t(i);
            const Face& face = mesh.faces[f];
            const std::uint32_t materialId = (face.flags >> 16) & 0xFFFF;
            if (materialId != lastMaterialId) {
                lastMaterialId = materialId;
                lastInPart = nodeMaterials.slotToEntry[materialId % nodeMaterials.slotCount] == entry;
            }
            if (lastInPart && FaceInMesh(mesh, f)) take(f, face);
        }
    }

    // The candidate of corner k of face f: its normal, and with texture
    // coordinates its coordinate. A corner whose face lies past the
    // channel's faces, or whose texture vertex lies outside the channel,
    // counts as the origin.
    SplitVertex Candidate(std::int32_t f, const Face& face, int k, UVCache& uvs, ReplacedValues& found) const
    {
        SplitVertex candidate;
        candidate.normal = normals[face.v[k]].GetNormalForFace(f, face.smGroup);
        if (hasUV) {
            const DWORD ti = f < tfaceCount ? tfaces[f].t[k] : tvertCount;
            const bool inside = ti < tvertCount;
            if (!inside) found.Add("corners without a texture coordinate, set to the origin");
            const Point3 uv = uvs.At(inside ? ti : tvertCount, [&]() {
                return (inside ? tverts[ti] : Point3(0.0f, 0.0f, 0.0f)) * *uvTransform;
            });
            candidate.u = uv.x;
            candidate.v = uv.y;
        }
        return candidate;
    }

    // Writes the emitted vertex of `record`, first met at mesh vertex vi of
    // face f, at position, normal and uv (the last only with texture
    // coordinates). Coordinates that are not finite become 0, a normal the
    // face normal, each counted in found.
    void Emit(const SplitVertex& record, std::int32_t f, DWORD vi, float* position, float* normal, float* uv,
              ReplacedValues& found)
    {
        const Point3 p = mesh.verts[vi] * M;
        const char* const notFinite = "vertex coordinates not finite, set to 0";
        position[0] = FiniteOrZero(p.x, found, notFinite);
        position[1] = FiniteOrZero(p.y, found, notFinite);
        position[2] = FiniteOrZero(p.z, found, notFinite);
        // Neighbouring corners of a face often carry the same normal.
        const Point3& n = record.normal;
        if (!haveLast_ || std::memcmp(&n, &lastNormal_, sizeof n) != 0) {
            lastNormal_ = n;
            lastWritten_ = VectorTransform(M, n).Normalize();
            haveLast_ = true;
        }
        Point3 written = lastWritten_;
        if (!IsFinite(written)) {
            written = FaceNormal(mesh, mesh.faces[f], M);
            found.Add("normals not finite, set to the face normal or 0 0 1");
        }
        normal[0] = written.x;
        normal[1] = written.y;
        normal[2] = written.z;
        // Corners were shared by the coordinates as they came (a difference
        // that is no number counts as within).
        if (hasUV) {
            const char* const uvNotFinite = "texture coordinates not finite, set to 0";
            uv[0] = FiniteOrZero(record.u, found, uvNotFinite);
            uv[1] = FiniteOrZero(record.v, found, uvNotFinite);
        }
    }

    // The emission's memory of the last normal, for one worker's share.
    void Forget() { haveLast_ = false; }

    const Mesh& mesh;
    const std::int32_t entry;
    const NodeMaterials& nodeMaterials;
    const std::vector<VertexNormal>& normals;
    const Matrix3& M;
    bool hasUV = false;
    const UVVert* tverts = nullptr;
    const TVFace* tfaces = nullptr;
    DWORD tvertCount = 0;
    std::int32_t tfaceCount = 0;
    const Matrix3* uvTransform = nullptr;

private:
    Point3 lastNormal_, lastWritten_;
    bool haveLast_ = false;
};

// The part's arrays, made for `count` emitted vertices and `corners`
// corners, in the memory of the last part written where it was handed back.
// What they hold from that part stays, as the caller writes every element:
// only the elements beyond it are set to 0 first.
void SizeArrays(kov::TriangleObject::Arrays& arrays, std::size_t count, std::size_t corners, bool hasUV)
{
    arrays.vertices.resize(count * 3);
    arrays.normals.resize(count * 3);
    arrays.uv.resize(hasUV ? count * 2 : 0);
    arrays.triangles.resize(corners);
}

// One thread: the corners are shared out as they come, and the part is
// emitted in one go, so that its arrays are made at their final size. False
// when the part has no face.
bool BuildAlone(PartInput& in, SplitVertexTable& table, ReplacedValues& replaced)
{
    SplitVertexTable::PartScratch& scratch = table.scratch;
    std::vector<std::int32_t>& corners = scratch.cornerIndices;
    std::vector<SplitVertexTable::PartScratch::Emitted>& emitted = scratch.emittedVertices;
    corners.clear();
    emitted.clear();
    // Room for every corner, taken up only as far as it is used, so that
    // neither array moves while it grows.
    corners.reserve(size_t(std::max(in.mesh.getNumFaces(), 0)) * 3);
    emitted.reserve(size_t(std::max(in.mesh.getNumFaces(), 0)) * 3);
    std::unique_ptr<UVCache> uvs;
    in.Faces(0, std::size_t(std::max(in.mesh.getNumFaces(), 0)), [&](std::int32_t f, const Face& face) {
        if (!uvs) {
            in.TakeChannel();
            uvs.reset(new UVCache(in.tvertCount + 1));
        }
        for (int k = 0; k < 3; ++k) {
            SplitVertex candidate = in.Candidate(f, face, k, *uvs, replaced);
            candidate.index = std::int32_t(emitted.size());
            bool added = false;
            SplitVertex* record = table.Lookup(face.v[k], candidate, in.hasUV, added);
            if (added) emitted.push_back({record, face.v[k], f});
            corners.push_back(record->index);
        }
    });
    if (emitted.empty()) return false;

    kov::TriangleObject::Arrays& arrays = scratch.arrays;
    SizeArrays(arrays, emitted.size(), 0, in.hasUV);
    arrays.triangles.assign(corners.begin(), corners.end());
    for (std::size_t i = 0; i < emitted.size(); ++i)
        in.Emit(*emitted[i].record, emitted[i].face, emitted[i].vertex, &arrays.vertices[i * 3],
                &arrays.normals[i * 3], in.hasUV ? &arrays.uv[i * 2] : nullptr, replaced);
    return true;
}

// A thread pool: the work is shared out in four steps of parallel fors,
// each share writing only what is its own, so that the part is the same as
// one thread makes it:
// 1. the part's faces are listed, per range of faces;
// 2. per range of vertices, the corners are shared out in face order, each
//    corner taking the record that it matches or adds, and the records
//    added are counted per range of corners;
// 3. per range of corners, the records added there are numbered in the
//    order of the corners that added them, which is the order of first use;
// 4. the triangles take their corners' numbers, and the emitted vertices are
//    written, per range of each.
// False when the part has no face.
bool BuildShared(PartInput& in, SplitVertexTable& table, ParallelFor& pool, ReplacedValues& replaced)
{
    const Mesh& mesh = in.mesh;
    SplitVertexTable::PartScratch& scratch = table.scratch;
    const unsigned workers = pool.Size();
    const std::size_t meshFaces = std::size_t(std::max(mesh.getNumFaces(), 0));

    // 1. Counted first, with the span of their vertices, then written where
    // the faces of the ranges before end.
    std::vector<std::size_t> firstFace(workers + 1, 0);
    std::vector<DWORD> lowest(workers, DWORD(mesh.getNumVerts())), highest(workers, 0);
    // Each range's faces of the part first go where the range begins.
    std::int32_t* const rangeFaces = scratch.rangeFaces.Take(meshFaces);
    pool.Run([&](unsigned w) {
        const WorkShare share(w, workers, meshFaces);
        std::size_t n = share.begin;
        DWORD low = DWORD(mesh.getNumVerts()), high = 0;
        in.Faces(share.begin, share.end, [&](std::int32_t f, const Face& face) {
            low = std::min(low, std::min(face.v[0], std::min(face.v[1], face.v[2])));
            high = std::max(high, std::max(face.v[0], std::max(face.v[1], face.v[2])));
            rangeFaces[n++] = f;
        });
        firstFace[w + 1] = n - share.begin;
        lowest[w] = low;
        highest[w] = high;
    });
    for (unsigned w = 0; w < workers; ++w) firstFace[w + 1] += firstFace[w];
    const std::size_t faceCount = firstFace[workers];
    if (faceCount == 0) return false;
    in.TakeChannel();
    const Shares vertexShares(workers, std::size_t(*std::max_element(highest.begin(), highest.end())) + 1,
                              *std::min_element(lowest.begin(), lowest.end()));
    std::int32_t* const faces = scratch.faces.Take(faceCount);
    // With each face the set of the shares whose vertices it has, a bit per
    // share (for pools that a set can hold), so that a share need not read
    // every face.
    WorkerSet* const owners = workers <= kWorkerSetSize ? scratch.owners.Take(faceCount) : nullptr;
    pool.Run([&](unsigned w) {
        ShareFinder vertexShare(vertexShares);
        const std::size_t begin = WorkShare(w, workers, meshFaces).begin;
        std::size_t r = firstFace[w];
        for (std::size_t i = begin; i < begin + (firstFace[w + 1] - firstFace[w]); ++i) {
            const std::int32_t f = rangeFaces[i];
            faces[r] = f;
            if (owners) {
                const Face& face = mesh.faces[f];
                WorkerSet set = 0;
                for (int k = 0; k < 3; ++k) set |= WorkerBit(vertexShare.Of(face.v[k]));
                owners[r] = set;
            }
            ++r;
        }
    });

    // 2.
    const std::size_t cornerCount = faceCount * 3;
    std::uintptr_t* const corners = scratch.corners.Take(cornerCount);
    std::vector<ReplacedValues> found(workers);
    // Each share visits only the faces that have its vertices.
    if (owners) scratch.lists.Make(pool, owners, faceCount);
    // Per share and range of corners, the records that the share added
    // there, for step 3.
    const Shares cornerShares(workers, cornerCount);
    std::vector<std::size_t> addedIn(std::size_t(workers) * workers, 0);
    pool.Run([&](unsigned w) {
        std::vector<std::size_t> added(workers, 0);
        ShareFinder cornerShare(cornerShares);
        const DWORD lo = DWORD(vertexShares.Begin(w)), hi = DWORD(vertexShares.End(w));
        UVCache uvs(in.tvertCount + 1);
        const std::uint32_t* const listed = owners ? scratch.lists.Begin(w) : nullptr;
        const std::size_t n = owners ? std::size_t(scratch.lists.End(w) - listed) : faceCount;
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t r = listed ? listed[i] : i;
            const std::int32_t f = faces[r];
            const Face& face = mesh.faces[f];
            for (int k = 0; k < 3; ++k) {
                const DWORD vi = face.v[k];
                if (vi < lo || vi >= hi) continue;
                bool isNew = false;
                const SplitVertex* record =
                    table.WorkerLookup(w, vi, in.Candidate(f, face, k, uvs, found[w]), in.hasUV, isNew);
                const std::size_t c = r * 3 + size_t(k);
                corners[c] = CornerEntry(record, isNew);
                if (isNew) ++added[cornerShare.Of(c)];
            }
        }
        std::copy(added.begin(), added.end(), addedIn.begin() + std::ptrdiff_t(w) * workers);
    });

    // 3.
    std::vector<std::size_t> firstIndex(workers + 1, 0);
    for (unsigned w = 0; w < workers; ++w) {
        std::size_t n = 0;
        for (unsigned v = 0; v < workers; ++v) n += addedIn[std::size_t(v) * workers + w];
        firstIndex[w + 1] = firstIndex[w] + n;
    }
    const std::size_t count = firstIndex[workers];
    std::uint32_t* const emitted = scratch.emitted.Take(count);
    pool.Run([&](unsigned w) {
        const WorkShare share(w, workers, cornerCount);
        std::size_t index = firstIndex[w];
        for (std::size_t c = share.begin; c < share.end; ++c) {
            if (!AddedAt(corners[c])) continue;
            // Only this worker writes the record, and no worker reads it.
            CornerRecord(corners[c])->index = std::int32_t(index);
            emitted[index++] = std::uint32_t(c);
        }
    });

    // 4.
    kov::TriangleObject::Arrays& arrays = scratch.arrays;
    SizeArrays(arrays, count, cornerCount, in.hasUV);
    std::vector<ReplacedValues> emittedFound(workers);
    pool.Run([&](unsigned w) {
        const WorkShare cornerShare(w, workers, cornerCount);
        for (std::size_t c = cornerShare.begin; c < cornerShare.end; ++c)
            arrays.triangles[c] = CornerRecord(corners[c])->index;
        PartInput mine = in;
        mine.Forget();
        const WorkShare share(w, workers, count);
        for (std::size_t i = share.begin; i < share.end; ++i) {
            const std::size_t c = emitted[i];
            const std::int32_t f = faces[c / 3];
            mine.Emit(*CornerRecord(corners[c]), f, mesh.faces[f].v[c % 3], &arrays.vertices[i * 3],
                      &arrays.normals[i * 3], in.hasUV ? &arrays.uv[i * 2] : nullptr, emittedFound[w]);
        }
    });
    // As one worker would have told them: the corners first, then the
    // emitted vertices in order.
    for (const ReplacedValues& values : found) replaced.Merge(values);
    for (const ReplacedValues& values : emittedFound) replaced.Merge(values);
    return true;
}

}  // namespace

bool BuildMeshPart(const Mesh& mesh, std::uint32_t entryIndex, const NodeMaterials& nodeMaterials,
                   SplitVertexTable& table, const std::vector<VertexNormal>& normals, const Matrix3& M,
                   const std::string& name, std::shared_ptr<kov::TriangleObject>& part,
                   ReplacedValues& replaced)
{
    part.reset();
    PartInput in(mesh, entryIndex, nodeMaterials, normals, M);
    if (!in.Mapped()) return false;
    const bool built =
        table.pool ? BuildShared(in, table, *table.pool, replaced) : BuildAlone(in, table, replaced);
    if (!built) return true;
    auto tri = std::make_shared<kov::TriangleObject>(name);
    tri->swapArrays(table.scratch.arrays);
    part = tri;
    return true;
}
