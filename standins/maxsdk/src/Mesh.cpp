// Mesh and MeshNormalSpec of the stand-in host: plain arrays held in this
// library, copied deeply.
#include <algorithm>
#include <vector>

#include "MeshNormalSpec.h"
#include "StandinHost.h"
#include "mesh.h"

// ---- MeshNormalSpec

struct MeshNormalSpec::Data {
    std::vector<Point3> normals;
    std::vector<int> faceNormals;  // three per face
    // This list has its own length: SetNormalExplicit grows it, and SetNumNormals leaves it alone,
    // so it can be shorter or longer than normals.
    std::vector<bool> explicitFlags;
};

MeshNormalSpec::MeshNormalSpec() : data(new Data) {}
MeshNormalSpec::MeshNormalSpec(const MeshNormalSpec& from) : data(new Data(*from.data)) {}
// The contents are copied into the Data already held, so two specs do not share one allocation and
// each destructor frees its own.
MeshNormalSpec& MeshNormalSpec::operator=(const MeshNormalSpec& from)
{
    *data = *from.data;
    return *this;
}
MeshNormalSpec::~MeshNormalSpec() { delete data; }

int MeshNormalSpec::GetNumFaces() const { return int(data->faceNormals.size() / 3); }
// New corners start at -1, meaning no normal. Going from one face to two keeps the first three
// indices and adds three of -1. A negative count is taken as 0.
void MeshNormalSpec::SetNumFaces(int n) { data->faceNormals.resize(size_t(std::max(n, 0)) * 3, -1); }
int MeshNormalSpec::GetNumNormals() const { return int(data->normals.size()); }
void MeshNormalSpec::SetNumNormals(int n) { data->normals.resize(size_t(std::max(n, 0))); }

Point3& MeshNormalSpec::Normal(int normID)
{
    static Point3 none;
    // An id outside the list gets a shared placeholder, reset on each such call so that an earlier
    // write to it does not show. Writing through it does not change the spec. GetNormal ends up
    // here for a corner whose index is still -1.
    if (normID < 0 || normID >= GetNumNormals()) return none = Point3();
    return data->normals[size_t(normID)];
}

int MeshNormalSpec::GetNormalIndex(int face, int corner)
{
    if (face < 0 || face >= GetNumFaces() || corner < 0 || corner > 2) return -1;
    return data->faceNormals[size_t(face) * 3 + size_t(corner)];
}

void MeshNormalSpec::SetNormalIndex(int face, int corner, int normID)
{
    if (face < 0 || face >= GetNumFaces() || corner < 0 || corner > 2) return;
    // The id is stored without comparing it to the number of normals, so indices can be set before
    // the normals exist. Normal() checks the range when the id is used.
    data->faceNormals[size_t(face) * 3 + size_t(corner)] = normID;
}

Point3& MeshNormalSpec::GetNormal(int face, int corner) { return Normal(GetNormalIndex(face, corner)); }

bool MeshNormalSpec::GetNormalExplicit(int normID) const
{
    return normID >= 0 && size_t(normID) < data->explicitFlags.size() && data->explicitFlags[size_t(normID)];
}

void MeshNormalSpec::SetNormalExplicit(int normID, bool value)
{
    if (normID < 0) return;
    // Flags skipped over are filled with false: setting id 4 on an empty list makes five flags, of
    // which the first four are false.
    if (size_t(normID) >= data->explicitFlags.size()) data->explicitFlags.resize(size_t(normID) + 1, false);
    data->explicitFlags[size_t(normID)] = value;
}

int MeshNormalSpec::GetNumExplicitFlags() const { return int(data->explicitFlags.size()); }

// ---- Mesh

int MeshMap::getNumVerts() const { return int(verts.size()); }
int MeshMap::getNumFaces() const { return int(faces.size()); }

namespace {

template <class T>
T* Resized(T* old, int oldCount, int count, bool keep)
{
    // The trailing parentheses value-initialize the new elements. A count of 0 gives a null
    // pointer instead of an empty array.
    T* fresh = count > 0 ? new T[size_t(count)]() : nullptr;
    // Only the smaller of the two counts is copied, so shrinking drops the tail and growing leaves
    // the extra elements at their initial value.
    if (keep && old) std::copy(old, old + std::min(oldCount, count), fresh);
    delete[] old;
    return fresh;
}

bool ValidMap(int mp) { return mp >= 0 && mp < MAX_MESHMAPS; }

}  // namespace

Mesh::Mesh()
    : numVerts(0),
      numFaces(0),
      verts(nullptr),
      faces(nullptr),
      maps(new MeshMap[MAX_MESHMAPS]),
      normalSpec(nullptr)
{
}

// Delegating to the default constructor first gives the assignment null arrays and an allocated
// maps array to work on.
Mesh::Mesh(const Mesh& from) : Mesh() { *this = from; }

Mesh& Mesh::operator=(const Mesh& from)
{
    // Without this check, assigning a mesh to itself would go on to drop its own specified
    // normals.
    if (this == &from) return *this;
    // The arrays must have the source's sizes before the copies below write into them.
    setNumVerts(from.numVerts);
    setNumFaces(from.numFaces);
    std::copy(from.verts, from.verts + from.numVerts, verts);
    std::copy(from.faces, from.faces + from.numFaces, faces);
    std::copy(from.maps, from.maps + MAX_MESHMAPS, maps);
    // The host does not promise a copy its specified normals; here it never
    // gets them.
    ClearSpecifiedNormals();
    return *this;
}

Mesh::~Mesh()
{
    delete[] verts;
    delete[] faces;
    delete[] maps;
    delete normalSpec;
}

int Mesh::getNumVerts() const { return numVerts; }
int Mesh::getNumFaces() const { return numFaces; }

BOOL Mesh::setNumVerts(int ct, BOOL keep)
{
    ct = std::max(ct, 0);
    verts = Resized(verts, numVerts, ct, keep != FALSE);
    numVerts = ct;
    return TRUE;
}

BOOL Mesh::setNumFaces(int ct, BOOL keep)
{
    ct = std::max(ct, 0);
    faces = Resized(faces, numFaces, ct, keep != FALSE);
    numFaces = ct;
    // A supported map channel keeps one face per mesh face, so its list follows the new count. Its
    // existing faces stay even when keep is false.
    for (int mp = 0; mp < MAX_MESHMAPS; ++mp)
        if (maps[mp].supported) maps[mp].faces.resize(size_t(ct));
    return TRUE;
}

Point3& Mesh::getVert(int i) { return verts[i]; }
void Mesh::setVert(int i, const Point3& p) { verts[i] = p; }

BOOL Mesh::mapSupport(int mp) const { return ValidMap(mp) && maps[mp].supported ? TRUE : FALSE; }

void Mesh::setMapSupport(int mp, BOOL support)
{
    if (!ValidMap(mp)) return;
    // The channel is reset in both cases, so turning on support for a channel that already has it
    // discards its vertices and faces.
    maps[mp] = MeshMap();
    if (support) {
        maps[mp].supported = true;
        maps[mp].faces.resize(size_t(numFaces));
    }
}

int Mesh::getNumMapVerts(int mp) const { return mapSupport(mp) ? int(maps[mp].verts.size()) : 0; }

void Mesh::setNumMapVerts(int mp, int ct, BOOL keep)
{
    if (!mapSupport(mp)) return;
    // Clearing first makes the resize below build every vertex anew, not just those past the old
    // count.
    if (!keep) maps[mp].verts.clear();
    maps[mp].verts.resize(size_t(std::max(ct, 0)));
}

MeshMap& Mesh::Map(int mp) { return maps[mp]; }

void Mesh::setNumMapFaces(int mp, int fct, BOOL keep, int /*oldCt*/)
{
    if (!mapSupport(mp)) return;
    if (!keep) maps[mp].faces.clear();
    maps[mp].faces.resize(size_t(std::max(fct, 0)));
}

UVVert* Mesh::mapVerts(int mp) const
{
    // An unsupported channel and one without vertices both read as null.
    return mapSupport(mp) && !maps[mp].verts.empty() ? maps[mp].verts.data() : nullptr;
}

TVFace* Mesh::mapFaces(int mp) const
{
    return mapSupport(mp) && !maps[mp].faces.empty() ? maps[mp].faces.data() : nullptr;
}

MeshNormalSpec* Mesh::GetSpecifiedNormals() { return normalSpec; }

void Mesh::SpecifyNormals()
{
    if (!normalSpec) normalSpec = new MeshNormalSpec;
}

void Mesh::ClearSpecifiedNormals()
{
    delete normalSpec;
    normalSpec = nullptr;
}

void kovstandin::CopyMesh(Mesh& to, const Mesh& from)
{
    to = from;
    // The assignment above leaves the target without specified normals, so they are copied
    // separately and only after it. The cast is there because the getter is not const; the source
    // is only read.
    if (MeshNormalSpec* spec = const_cast<Mesh&>(from).GetSpecifiedNormals()) {
        to.SpecifyNormals();
        *to.GetSpecifiedNormals() = *spec;
    }
}
