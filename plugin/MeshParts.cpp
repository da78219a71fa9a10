// Cutting a node's host mesh into material parts: one emitted vertex per
// distinct mesh vertex, normal and texture coordinate.
#include "MeshParts.h"

#include <cmath>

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

}  // namespace

SplitVertexTable::SplitVertexTable(std::uint32_t n) : count(n), buckets(new SplitVertex*[n]()) {}

SplitVertexTable::~SplitVertexTable()
{
    Clear();
    delete[] buckets;
}

void SplitVertexTable::Clear()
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
bool BuildMeshPart(const Mesh& mesh, std::uint32_t entryIndex, const NodeMaterials& nodeMaterials,
                   SplitVertexTable& table, const std::vector<VertexNormal>& normals, const Matrix3& M,
                   const std::string& name, std::shared_ptr<kov::TriangleObject>& part)
{
    part.reset();
    const std::uint32_t slots = nodeMaterials.slotCount;
    bool mapped = false;
    for (std::uint32_t s = 0; s < slots && !mapped; ++s)
        mapped = nodeMaterials.slotToEntry[s] == std::int32_t(entryIndex);
    if (!mapped) return false;

    auto tri = std::make_shared<kov::TriangleObject>(name);
    bool firstFace = true;
    bool hasUV = false;
    const UVVert* tverts = nullptr;
    const TVFace* tfaces = nullptr;
    int tvertCount = 0;
    const Matrix3* uvTransform = nullptr;
    std::int32_t emitted = 0;

    for (std::int32_t f = 0; f < mesh.numFaces; ++f) {
        const Face& face = mesh.faces[f];
        if (nodeMaterials.slotToEntry[face.getMatID() % slots] != std::int32_t(entryIndex)) continue;
        if (!FaceInMesh(mesh, f)) continue;
        if (firstFace) {
            firstFace = false;
            const MaterialEntry& entry = *nodeMaterials.entries[entryIndex];
            uvTransform = &entry.uvTransform;
            // Diffuse, then opacity, then bump; specular never.
            int channel = -1;
            for (int i = 0; i < 3 && channel < 0; ++i)
                if (entry.uvChannel[size_t(i)] >= 0) channel = entry.uvChannel[size_t(i)];
            if (channel >= 0) {
                tverts = mesh.mapVerts(channel);
                tfaces = mesh.mapFaces(channel);
                tvertCount = mesh.getNumMapVerts(channel);
                hasUV = tverts && tfaces;
            }
        }

        std::int32_t corners[3];
        for (int k = 0; k < 3; ++k) {
            const DWORD vi = face.v[k];
            SplitVertex candidate;
            candidate.normal = normals[vi].GetNormalForFace(f, face.getSmGroup());
            if (hasUV) {
                const DWORD ti = tfaces[f].t[k];
                // A texture vertex outside the channel counts as the origin.
                const Point3 uvw = ti < DWORD(tvertCount) ? tverts[ti] : Point3(0.0f, 0.0f, 0.0f);
                const Point3 uv = uvw * *uvTransform;
                candidate.u = uv.x;
                candidate.v = uv.y;
            }

            SplitVertex*& head = table.Bucket(vi);
            SplitVertex** link = &head;
            const SplitVertex* match = nullptr;
            for (SplitVertex* r = head; r; r = r->next) {
                if (SameVertex(*r, candidate, hasUV)) {
                    match = r;
                    break;
                }
                link = &r->next;
            }
            if (match) {
                corners[k] = match->index;
                continue;
            }

            candidate.index = emitted++;
            *link = new SplitVertex(candidate);
            const Point3 p = mesh.verts[vi] * M;
            tri->addVertex(p.x, p.y, p.z);
            const Point3 n = VectorTransform(M, candidate.normal).Normalize();
            tri->addNormal(n.x, n.y, n.z);
            if (hasUV) tri->addUV(candidate.u, candidate.v);
            corners[k] = candidate.index;
        }
        tri->addTriangle(corners[0], corners[1], corners[2]);
    }

    if (emitted > 0) part = tri;
    return true;
}
