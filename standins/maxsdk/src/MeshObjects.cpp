// Triangle-mesh objects of the stand-in host (kov_standin_mesh.h).
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "StandinHost.h"
#include "kov_standin_mesh.h"
#include "maxapi.h"

namespace kovstandin {
namespace {

// The constructor adds to this and the destructor subtracts, for conversion copies only. A copy
// that its receiver did not delete therefore stays visible through
// KovStandin_TemporaryObjectsAlive.
int temporariesAlive = 0;

class StandinMeshObject final : public TriObject {
public:
    StandinMeshObject(std::wstring l, SClass_ID s, Class_ID c, bool temp)
        : label(std::move(l)), superClass(s), classId(c), temporary(temp)
    {
        if (temporary) ++temporariesAlive;
    }
    ~StandinMeshObject() override
    {
        if (temporary) --temporariesAlive;
    }

    SClass_ID SuperClassID() override { return superClass; }
    Class_ID ClassID() override { return classId; }
    int IsDeformable() override { return deformable ? 1 : 0; }
    // Owned by the stand-in unless made by a conversion.
    void DeleteThis() override
    {
        // Objects made by KovStandin_AddMeshObject are held by a unique_ptr in MeshObjects(), so
        // deleting them here would free them twice.
        if (temporary) delete this;
    }

    Interval ObjectValidity(TimeValue t) override
    {
        // With one key or none, the mesh is the same at all times.
        if (keys.size() < 2) return FOREVER;
        auto at = KeyAt(t);
        const auto next = std::next(at);
        // A key holds until one tick before the next, and the first also covers all earlier times.
        // With keys at 0, 100 and 200, time 150 gives 100 to 199, time -5 gives everything up to
        // 99, and time 250 gives 200 onward.
        const TimeValue start = at == keys.begin() ? TIME_NegInfinity : at->first;
        const TimeValue end = next == keys.end() ? TIME_PosInfinity : next->first - 1;
        return Interval(start, end);
    }

    int CanConvertToType(Class_ID obtype) override
    {
        return obtype == triObjectClassID && conversion != KOVSTANDIN_CONVERT_NONE ? 1 : 0;
    }

    Object* ConvertToType(TimeValue t, Class_ID obtype) override
    {
        // This comes before the type check, so refused conversions are recorded too.
        Record(L"ConvertToType(" + Text(label.c_str()) + L", " + Num(t) + L")");
        if (obtype != triObjectClassID) return nullptr;
        switch (conversion) {
            case KOVSTANDIN_CONVERT_SELF:
                // The caller will read the mesh member of this same object, so it must first hold
                // the mesh for t.
                Hold(t);
                return this;
            case KOVSTANDIN_CONVERT_TEMPORARY: {
                auto* copy =
                    new StandinMeshObject(label + L" copy", GEOMOBJECT_CLASS_ID, triObjectClassID, true);
                // The copy receives the one mesh in force at t and none of the keys. Without keys
                // in the source, its mesh stays as constructed.
                if (!keys.empty()) CopyMesh(copy->mesh, KeyAt(t)->second);
                return copy;
            }
            default:
                return nullptr;
        }
    }

    void GetWorldBoundBox(TimeValue t, INode* inode, ViewExp* vpt, Box3& box) override
    {
        const wchar_t* viewport = vpt == nullptr                                    ? L"null"
                                  : vpt == &GetCOREInterface()->GetViewExp(nullptr) ? L"active viewport"
                                                                                    : L"other";
        Record(L"GetWorldBoundBox(" + Text(label.c_str()) + L", " + Num(t) + L", " +
               Text(inode ? inode->GetName() : nullptr) + L", " + viewport + L")");
        // Whatever the caller had in the box is discarded, and an object without vertices returns
        // it empty.
        box.Init();
        const Mesh& m = MeshAt(t);
        // Without a node the vertices stay in object space. The identity is spelled out because a
        // default Matrix3 is all zeros in the older form of the class.
        const Matrix3 tm = inode
                               ? inode->GetObjTMAfterWSM(t)
                               : Matrix3(Point3(1, 0, 0), Point3(0, 1, 0), Point3(0, 0, 1), Point3(0, 0, 0));
        for (int i = 0; i < m.numVerts; ++i) box += m.verts[i] * tm;
    }

    std::map<TimeValue, Mesh>::const_iterator KeyAt(TimeValue t) const
    {
        // upper_bound finds the first key after t, so one step back is the last key at or before
        // it. A time before the first key uses the first. With no keys this returns end(), so
        // callers check for that before using the result.
        auto at = keys.upper_bound(t);
        if (at != keys.begin()) --at;
        return at;
    }
    const Mesh& MeshAt(TimeValue t) const
    {
        static const Mesh none;
        return keys.empty() ? none : KeyAt(t)->second;
    }
    // The object's own mesh becomes the one at t; copied only when it holds
    // another key's (a large mesh is not copied again at every evaluation).
    void Hold(TimeValue t)
    {
        const Mesh* key = &MeshAt(t);
        // Keys are compared by address, which works because std::map leaves its elements in place
        // when others are added.
        if (key == held) return;
        CopyMesh(mesh, *key);
        held = key;
    }

    std::wstring label;
    SClass_ID superClass;
    Class_ID classId;
    bool temporary;
    bool deformable = false;
    int conversion = KOVSTANDIN_CONVERT_SELF;
    std::map<TimeValue, Mesh> keys;
    const Mesh* held = nullptr;  // the key whose copy `mesh` is
};

std::vector<std::unique_ptr<StandinMeshObject>>& MeshObjects()
{
    // Each object is allocated on its own, so pointers already handed out stay valid when the
    // vector grows.
    static std::vector<std::unique_ptr<StandinMeshObject>> objects;
    return objects;
}

StandinMeshObject* AsMeshObject(Object* obj) { return static_cast<StandinMeshObject*>(obj); }

}  // namespace
}  // namespace kovstandin

using kovstandin::AsMeshObject;

Object* KovStandin_AddMeshObject(const wchar_t* label, SClass_ID superClass, Class_ID classId)
{
    auto& objects = kovstandin::MeshObjects();
    objects.emplace_back(new kovstandin::StandinMeshObject(label ? label : L"", superClass, classId, false));
    return objects.back().get();
}

void KovStandin_SetMesh(Object* obj, TimeValue t, const Mesh& mesh)
{
    kovstandin::CopyMesh(AsMeshObject(obj)->keys[t], mesh);
    // Replacing the mesh of an existing key keeps its address, so without this reset Hold would
    // take the old copy for the current one and skip the update.
    AsMeshObject(obj)->held = nullptr;
    AsMeshObject(obj)->Hold(t);
}

void KovStandin_SetConversion(Object* obj, int mode) { AsMeshObject(obj)->conversion = mode; }

void KovStandin_SetMeshDeformable(Object* obj, bool deformable)
{
    AsMeshObject(obj)->deformable = deformable;
}

int KovStandin_TemporaryObjectsAlive() { return kovstandin::temporariesAlive; }

// Pointers returned by KovStandin_AddMeshObject are invalid after this. Conversion copies are not
// in the list and stay with whoever received them.
void KovStandin_ClearMeshObjects() { kovstandin::MeshObjects().clear(); }
