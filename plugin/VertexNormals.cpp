// Vertex normals from smoothing groups and specified normals.
#include "VertexNormals.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <MeshNormalSpec.h>
#include <mesh.h>

#include "ParallelWork.h"

VertexNormal::VertexNormal() : normal(0.0f, 0.0f, 0.0f), smoothing(0), initialised(0) {}

VertexNormal::~VertexNormal()
{
    // Unlink the chain one record at a time, so that a long chain does not
    // recurse.
    std::unique_ptr<VertexNormal> rest = std::move(next);
    while (rest) rest = std::move(rest->next);
}

void VertexNormal::AddToLaterRecord(const Point3& n, std::uint32_t bits)
{
    VertexNormal* last = this;
    for (VertexNormal* r = next.get(); r; r = r->next.get()) {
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

void VertexNormal::SetSpecifiedNormal(const Point3& n, std::int32_t face) { specified.Set(face, n); }

namespace {

bool FaceBefore(const std::pair<std::int32_t, Point3>& entry, std::int32_t face)
{
    return entry.first < face;
}

}  // namespace

void SpecifiedNormals::Set(std::int32_t face, const Point3& n)
{
    if (!entries_) entries_.reset(new std::vector<std::pair<std::int32_t, Point3>>);
    std::vector<std::pair<std::int32_t, Point3>>& entries = *entries_;
    // Faces come in ascending order while the table is computed.
    if (entries.empty() || entries.back().first < face) {
        entries.emplace_back(face, n);
        return;
    }
    const auto at = std::lower_bound(entries.begin(), entries.end(), face, FaceBefore);
    if (at != entries.end() && at->first == face)
        at->second = n;
    else
        entries.emplace(at, face, n);
}

void SpecifiedNormals::ForgetLast(std::int32_t face)
{
    if (!empty() && entries_->back().first == face) entries_->pop_back();
}

const Point3* SpecifiedNormals::Find(std::int32_t face) const
{
    if (!entries_) return nullptr;
    const auto at = std::lower_bound(entries_->begin(), entries_->end(), face, FaceBefore);
    return at != entries_->end() && at->first == face ? &at->second : nullptr;
}

namespace {

// The arc cosine of the corners' cosines. The arc cosine is the dearest
// step of the normals, and meshes made of few corner shapes (grids,
// primitives, subdivided surfaces) meet the same cosine again and again: a
// direct-mapped table of the cosines met keeps their angles.
class ArcCosines {
public:
    // Room in proportion to the corners to come, so that a small mesh pays
    // little; no slot holds a cosine at first: 2 is none (cosines are
    // clamped to [-1, 1], and one that is not a number has other bits).
    explicit ArcCosines(std::int32_t faces) : shift_(32 - kMinBits)
    {
        int bits = kMinBits;
        while (bits < kMaxBits && (std::int64_t(1) << bits) < std::int64_t(faces) * 3) ++bits;
        shift_ = 32 - bits;
        slots_.assign(std::size_t(1) << bits, Slot{kNone, 0.0f});
    }

    float Of(float d)
    {
        std::uint32_t bits;
        std::memcpy(&bits, &d, sizeof bits);
        Slot& slot = slots_[(bits ^ (bits >> 15)) * 0x9E3779B1u >> shift_];
        if (slot.cosine != bits) {
            slot.cosine = bits;
            slot.angle = std::acos(d);
        }
        return slot.angle;
    }

private:
    struct Slot {
        std::uint32_t cosine;
        float angle;
    };
    static const int kMinBits = 4;
    static const int kMaxBits = 14;
    static const std::uint32_t kNone = 0x40000000u;  // the bits of 2.0f
    int shift_;
    std::vector<Slot> slots_;
};

// The cosine of the turn from the entering edge to the leaving edge of a
// corner, given the leaving edge a and the entering edge b with their
// lengths, each edge already scaled to unit length where its length is not
// 0; false when either length is 0 (the corner weighs nothing).
bool TurnCosine(const Point3& a, float la, const Point3& b, float lb, float& d)
{
    if (la == 0.0f || lb == 0.0f) return false;
    d = a % b;
    if (d < -1.0f) d = -1.0f;
    if (d > 1.0f) d = 1.0f;
    return true;
}

// An edge of a face with its length, scaled to unit length unless it has
// none.
struct FaceEdge {
    explicit FaceEdge(const Point3& e) : length(Length(e)), unit(length == 0.0f ? e : e * (1.0f / length)) {}
    float length;
    Point3 unit;
};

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

float CornerAngle(const Mesh& mesh, std::int32_t face, int corner)
{
    const Face& f = mesh.faces[face];
    const Point3& p = mesh.verts[f.v[corner]];
    const Point3& next = mesh.verts[f.v[(corner + 1) % 3]];
    const Point3& previous = mesh.verts[f.v[(corner + 2) % 3]];
    const FaceEdge leaving(next - p);
    const FaceEdge entering(p - previous);
    float d;
    return TurnCosine(leaving.unit, leaving.length, entering.unit, entering.length, d) ? std::acos(d) : 0.0f;
}

namespace {

// The computation of a mesh's normals, range of vertices by range of
// vertices: each range takes the corners of its own vertices, face by face in
// index order, as one worker taking every vertex would.
class NormalsWork {
public:
    explicit NormalsWork(Mesh& m)
        : mesh(m),
          spec(m.GetSpecifiedNormals()),
          vertexCount(size_t(std::max(m.getNumVerts(), 0))),
          faceCount(size_t(std::max(m.getNumFaces(), 0)))
    {
    }

    // Before any range: the unit normals of the faces without smoothing
    // groups, when there are any, each written by the range of the face's
    // first vertex; and where a vertex has a corner of such a face, for the
    // heads to be given the shared table afterwards, on one thread.
    void MakeFlatTable()
    {
        for (std::int32_t f = 0; f < std::int32_t(faceCount) && !flat; ++f)
            if (FaceInMesh(mesh, f) && mesh.faces[f].smGroup == 0)
                flat = std::make_shared<std::vector<Point3>>(faceCount);
        usesFlat.assign(flat ? vertexCount : 0, 0);
    }

    // The corners of the vertices in [lo, hi), and then their normals made
    // unit vectors. With a list, only the listed faces (in the mesh, in
    // order), else every face in the mesh.
    void AddRange(std::vector<VertexNormal>& normals, DWORD lo, DWORD hi, const std::uint32_t* listed,
                  const std::uint32_t* listedEnd)
    {
        ArcCosines arcCosines(mesh.getNumFaces());
        const std::size_t n = listed ? std::size_t(listedEnd - listed) : faceCount;
        for (std::size_t i = 0; i < n; ++i) {
            const std::int32_t f = std::int32_t(listed ? listed[i] : i);
            if (!listed && !FaceInMesh(mesh, f)) continue;
            Face& face = mesh.faces[f];
            bool mine[3];
            for (int k = 0; k < 3; ++k) mine[k] = face.v[k] >= lo && face.v[k] < hi;
            if (!mine[0] && !mine[1] && !mine[2]) continue;
            const Point3& p0 = mesh.verts[face.v[0]];
            const Point3& p1 = mesh.verts[face.v[1]];
            const Point3& p2 = mesh.verts[face.v[2]];
            // Edge k leaves corner k and enters corner k + 1.
            const Point3 e0 = p1 - p0, e1 = p2 - p1, e2 = p0 - p2;
            // Twice the face's area long, so that larger faces weigh more.
            const Point3 nf = e0 ^ e1;
            const std::uint32_t bits = face.smGroup;
            float weights[3] = {0.0f, 0.0f, 0.0f};
            if (bits == 0) {
                if (mine[0]) (*flat)[size_t(f)] = Normalize(nf);
            } else {
                const FaceEdge edges[3] = {FaceEdge(e0), FaceEdge(e1), FaceEdge(e2)};
                for (int k = 0; k < 3; ++k) {
                    const FaceEdge& leaving = edges[k];
                    const FaceEdge& entering = edges[(k + 2) % 3];
                    float d;
                    if (TurnCosine(leaving.unit, leaving.length, entering.unit, entering.length, d))
                        weights[k] = arcCosines.Of(d);
                }
            }

            for (int k = 0; k < 3; ++k) {
                if (!mine[k]) continue;
                VertexNormal& head = normals[face.v[k]];
                Point3 given;
                if (ExplicitNormal(spec, f, k, given)) {
                    head.SetSpecifiedNormal(given, f);
                } else if (bits == 0) {
                    // The face's own normal serves this corner; it replaces
                    // what an earlier corner of the face at this vertex
                    // specified.
                    usesFlat[face.v[k]] = 1;
                    head.specified.ForgetLast(f);
                } else {
                    head.AddNormal(nf * weights[k], bits);
                }
            }
        }
        for (std::size_t v = lo; v < hi; ++v) normals[v].Normalize();
    }

    // Once every range is done.
    void GiveFlatNormals(std::vector<VertexNormal>& normals) const
    {
        for (std::size_t v = 0; v < usesFlat.size(); ++v)
            if (usesFlat[v]) normals[v].flatNormals = flat;
    }

    Mesh& mesh;
    MeshNormalSpec* const spec;
    const std::size_t vertexCount;
    const std::size_t faceCount;
    std::shared_ptr<std::vector<Point3>> flat;
    std::vector<std::uint8_t> usesFlat;
};

}  // namespace

std::vector<VertexNormal> ComputeVertexNormals(Mesh& mesh, ParallelFor* pool,
                                               const std::function<void()>& alongside)
{
    NormalsWork work(mesh);
    std::vector<VertexNormal> normals;
    const unsigned workers = SharesOf(pool);
    const Shares vertexShares(workers, work.vertexCount);
    // So that a share need not read every face, each face first gets the set
    // of the shares whose vertices it has (for pools that a set can hold).
    std::unique_ptr<WorkerSet[]> owners(
        workers > 1 && workers <= kWorkerSetSize ? new WorkerSet[work.faceCount] : nullptr);
    // The first parallel for: `alongside` on the calling thread, the heads of
    // the table and the flat normals' table on the next share, the sets of
    // the faces on the shares after it (on that one too when it is the last).
    const unsigned tables = workers > 1 ? 1 : 0;
    const unsigned firstSetter = workers > 2 ? 2 : 1;
    RunShares(pool, [&](unsigned w) {
        if (w == 0 && alongside) alongside();
        if (w == tables) {
            work.MakeFlatTable();
            std::vector<VertexNormal>(work.vertexCount).swap(normals);
        }
        if (!owners || w < firstSetter) return;
        const WorkShare share(w - firstSetter, workers - firstSetter, work.faceCount);
        ShareFinder vertexShare(vertexShares);
        for (std::size_t f = share.begin; f < share.end; ++f) {
            const std::int32_t face = std::int32_t(f);
            WorkerSet set = 0;
            if (FaceInMesh(mesh, face))
                for (int k = 0; k < 3; ++k) set |= WorkerBit(vertexShare.Of(mesh.faces[face].v[k]));
            owners[f] = set;
        }
    });
    // Then each share visits only the faces that have its vertices.
    ShareLists lists;
    if (owners) lists.Make(*pool, owners.get(), work.faceCount);
    RunShares(pool, [&](unsigned w) {
        work.AddRange(normals, DWORD(vertexShares.Begin(w)), DWORD(vertexShares.End(w)),
                      owners ? lists.Begin(w) : nullptr, owners ? lists.End(w) : nullptr);
    });
    work.GiveFlatNormals(normals);
    return normals;
}
