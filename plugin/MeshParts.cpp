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

// Records handed out per block of the pool.
const std::size_t kBlockSize = 4096;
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

}  // namespace

struct SplitVertexTable::Slot {
    SplitVertex record;  // first, so that a record's address is its slot's
    Slot* cellNext;      // the next record of the same index cell
    std::size_t order;   // position in the pool: the bucket's order
    bool indexed;        // the head of a bucket with an index

    static Slot* Of(SplitVertex* record) { return reinterpret_cast<Slot*>(record); }
};

struct SplitVertexTable::CellKey {
    std::uint32_t vertex;
    std::int32_t c[5];  // the normal's three cells, then u's and v's

    bool operator==(const CellKey& o) const
    {
        return vertex == o.vertex && c[0] == o.c[0] && c[1] == o.c[1] && c[2] == o.c[2] && c[3] == o.c[3] &&
               c[4] == o.c[4];
    }
};

struct SplitVertexTable::CellKeyHash {
    std::size_t operator()(const CellKey& k) const
    {
        std::uint64_t h = k.vertex;
        for (std::int32_t c : k.c) h = (h ^ std::uint32_t(c)) * 0x9E3779B97F4A7C15ull;
        return std::size_t(h ^ (h >> 29));
    }
};

struct SplitVertexTable::Cell {
    Slot* first;
    Slot* last;
};

// The index of the long buckets, made for one value of hasUV.
struct SplitVertexTable::Index {
    struct Bucket {
        SplitVertex* tail;  // the bucket's last record
        Slot* outside;      // records not placed in cells, in bucket order
        Slot* outsideLast;
    };
    bool hasUV;
    std::unordered_map<CellKey, Cell, CellKeyHash> cells;
    std::unordered_map<std::uint32_t, Bucket> buckets;
};

SplitVertexTable::SplitVertexTable(std::uint32_t n) : count(n), buckets(new SplitVertex*[n]()), used_(0) {}

SplitVertexTable::~SplitVertexTable() { delete[] buckets; }

void SplitVertexTable::Clear()
{
    std::fill(buckets, buckets + count, nullptr);
    used_ = 0;
    index_.reset();
}

SplitVertexTable::Slot* SplitVertexTable::NewRecord(const SplitVertex& candidate)
{
    if (used_ == blocks_.size() * kBlockSize) blocks_.emplace_back(new Slot[kBlockSize]);
    Slot* slot = &blocks_[used_ / kBlockSize][used_ % kBlockSize];
    slot->record = candidate;
    slot->record.next = nullptr;
    slot->cellNext = nullptr;
    slot->order = used_++;
    slot->indexed = false;
    return slot;
}

SplitVertex* SplitVertexTable::Lookup(std::uint32_t vertex, const SplitVertex& candidate, bool hasUV,
                                      bool& added)
{
    SplitVertex*& head = buckets[vertex];
    if (head && Slot::Of(head)->indexed) {
        if (index_->hasUV == hasUV) return LookupIndexed(vertex, candidate, hasUV, added);
        // A part of the other kind in the same table: the index goes.
        for (const auto& indexed : index_->buckets) Slot::Of(buckets[indexed.first])->indexed = false;
        index_.reset();
    }
    added = false;
    SplitVertex** link = &head;
    std::uint32_t length = 0;
    for (SplitVertex* r = head; r; r = r->next, ++length) {
        if (SameVertex(*r, candidate, hasUV)) return r;
        link = &r->next;
    }
    Slot* slot = NewRecord(candidate);
    *link = &slot->record;
    added = true;
    if (length + 1 >= kIndexedLength) BuildIndex(vertex, hasUV);
    return &slot->record;
}

namespace {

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

}  // namespace

void SplitVertexTable::AddToIndex(std::uint32_t vertex, Slot* slot)
{
    Index& index = *index_;
    CellSpan span;
    if (!span.Make(slot->record, index.hasUV)) {
        Index::Bucket& bucket = index.buckets[vertex];
        (bucket.outsideLast ? bucket.outsideLast->cellNext : bucket.outside) = slot;
        bucket.outsideLast = slot;
        return;
    }
    CellKey key;
    key.vertex = vertex;
    std::copy(span.cell, span.cell + 5, key.c);
    Cell& cell = index.cells[key];
    (cell.last ? cell.last->cellNext : cell.first) = slot;
    cell.last = slot;
}

void SplitVertexTable::BuildIndex(std::uint32_t vertex, bool hasUV)
{
    if (!index_) {
        index_.reset(new Index);
        index_->hasUV = hasUV;
    }
    Index::Bucket& bucket = index_->buckets[vertex];
    bucket.outside = bucket.outsideLast = nullptr;
    for (SplitVertex* r = buckets[vertex]; r; r = r->next) {
        AddToIndex(vertex, Slot::Of(r));
        bucket.tail = r;
    }
    Slot::Of(buckets[vertex])->indexed = true;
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
        std::size_t best = 0;
        const auto consider = [&](Slot* first) {
            for (Slot* s = first; s; s = s->cellNext) {
                if (found && s->order > best) return;
                if (SameVertex(s->record, candidate, hasUV)) {
                    found = &s->record;
                    best = s->order;
                    return;
                }
            }
        };
        consider(bucket.outside);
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
            const auto cell = index.cells.find(key);
            if (cell != index.cells.end()) consider(cell->second.first);
        }
    }
    if (found) return found;

    Slot* slot = NewRecord(candidate);
    bucket.tail->next = &slot->record;
    bucket.tail = &slot->record;
    added = true;
    AddToIndex(vertex, slot);
    return &slot->record;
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

    prepared->nodeMaterials = NodeMaterials::Create(mesh, node, t);
    prepared->normals = ComputeVertexNormals(prepared->mesh);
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

// The texture vertices of a part after the entry's UV transform, each
// transformed once, when a corner first names it.
class PartUVs {
public:
    PartUVs(SplitVertexTable::PartScratch& scratch, const UVVert* verts, int count, const Matrix3& transform)
        : scratch_(scratch), verts_(verts), count_(count > 0 ? DWORD(count) : 0), transform_(transform)
    {
        // The last place stands for every texture vertex outside the channel.
        if (scratch_.uvs.size() < count_ + 1) {
            scratch_.uvs.resize(count_ + 1);
            scratch_.uvStamps.resize(count_ + 1, 0);
        }
        if (++scratch_.stamp == 0) {
            std::fill(scratch_.uvStamps.begin(), scratch_.uvStamps.end(), 0);
            scratch_.stamp = 1;
        }
    }

    const Point3& At(DWORD ti)
    {
        // A texture vertex outside the channel counts as the origin.
        const DWORD at = ti < count_ ? ti : count_;
        if (scratch_.uvStamps[at] != scratch_.stamp) {
            scratch_.uvs[at] = (ti < count_ ? verts_[ti] : Point3(0.0f, 0.0f, 0.0f)) * transform_;
            scratch_.uvStamps[at] = scratch_.stamp;
        }
        return scratch_.uvs[at];
    }

private:
    SplitVertexTable::PartScratch& scratch_;
    const UVVert* verts_;
    DWORD count_;
    const Matrix3& transform_;
};

}  // namespace

bool BuildMeshPart(const Mesh& mesh, std::uint32_t entryIndex, const NodeMaterials& nodeMaterials,
                   SplitVertexTable& table, const std::vector<VertexNormal>& normals, const Matrix3& M,
                   const std::string& name, std::shared_ptr<kov::TriangleObject>& part)
{
    part.reset();
    const std::uint32_t slots = nodeMaterials.slotCount;
    const std::int32_t entry = std::int32_t(entryIndex);
    bool mapped = false;
    for (std::uint32_t s = 0; s < slots && !mapped; ++s) mapped = nodeMaterials.slotToEntry[s] == entry;
    if (!mapped) return false;

    // First the corners are shared out, then the part is emitted in one go,
    // so that its arrays are made at their final size.
    bool firstFace = true;
    bool hasUV = false;
    const TVFace* tfaces = nullptr;
    std::unique_ptr<PartUVs> uvs;
    SplitVertexTable::PartScratch& scratch = table.scratch;
    std::vector<std::int32_t>& corners = scratch.corners;
    std::vector<SplitVertexTable::PartScratch::Emitted>& emitted = scratch.emitted;
    corners.clear();
    emitted.clear();

    for (std::int32_t f = 0; f < mesh.numFaces; ++f) {
        const Face& face = mesh.faces[f];
        const std::uint32_t materialId = (face.flags >> 16) & 0xFFFF;
        if (nodeMaterials.slotToEntry[materialId % slots] != entry) continue;
        if (!FaceInMesh(mesh, f)) continue;
        if (firstFace) {
            firstFace = false;
            const MaterialEntry& materialEntry = *nodeMaterials.entries[entryIndex];
            const int channel = PartChannel(materialEntry);
            if (channel >= 0) {
                const UVVert* tverts = mesh.mapVerts(channel);
                tfaces = mesh.mapFaces(channel);
                hasUV = tverts && tfaces;
                if (hasUV)
                    uvs.reset(new PartUVs(scratch, tverts, mesh.getNumMapVerts(channel),
                                          materialEntry.uvTransform));
            }
        }

        const std::uint32_t bits = face.smGroup;
        for (int k = 0; k < 3; ++k) {
            const DWORD vi = face.v[k];
            SplitVertex candidate;
            candidate.normal = normals[vi].GetNormalForFace(f, bits);
            if (hasUV) {
                const Point3& uv = uvs->At(tfaces[f].t[k]);
                candidate.u = uv.x;
                candidate.v = uv.y;
            }
            candidate.index = std::int32_t(emitted.size());
            bool added = false;
            const SplitVertex* record = table.Lookup(vi, candidate, hasUV, added);
            if (added) {
                // The bucket's first record names the first emitted vertex of
                // this mesh vertex, unless the table held records before.
                const SplitVertex* head = table.Bucket(vi);
                std::int32_t same = -1;
                if (head != record && head->index >= 0 && size_t(head->index) < emitted.size() &&
                    emitted[size_t(head->index)].record == head)
                    same = head->index;
                emitted.push_back({record, vi, same});
            }
            corners.push_back(record->index);
        }
    }
    if (emitted.empty()) return true;

    auto tri = std::make_shared<kov::TriangleObject>(name);
    tri->reserve(emitted.size(), corners.size() / 3, hasUV);
    std::vector<Point3>& positions = scratch.positions;
    positions.resize(emitted.size());
    // Neighbouring corners of a face often carry the same normal.
    Point3 lastNormal, lastWritten;
    bool haveLast = false;
    for (size_t i = 0; i < emitted.size(); ++i) {
        const SplitVertexTable::PartScratch::Emitted& e = emitted[i];
        positions[i] = e.samePosition < 0 ? mesh.verts[e.vertex] * M : positions[size_t(e.samePosition)];
        tri->addVertex(positions[i].x, positions[i].y, positions[i].z);
        const Point3& n = e.record->normal;
        if (!haveLast || std::memcmp(&n, &lastNormal, sizeof n) != 0) {
            lastNormal = n;
            lastWritten = VectorTransform(M, n).Normalize();
            haveLast = true;
        }
        tri->addNormal(lastWritten.x, lastWritten.y, lastWritten.z);
        if (hasUV) tri->addUV(e.record->u, e.record->v);
    }
    for (size_t c = 0; c < corners.size(); c += 3)
        tri->addTriangle(corners[c], corners[c + 1], corners[c + 2]);
    part = tri;
    return true;
}
