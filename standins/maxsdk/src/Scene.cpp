// The stand-in host's scene: nodes, objects and layers, as tests build them
// through kov_standin_scene.h, and the layer manager core interface.
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "StandinHost.h"
#include "ilayerproperties.h"
#include "inode.h"
#include "kov_standin_mesh.h"
#include "kov_standin_scene.h"
#include "object.h"

namespace kovstandin {
namespace {

class StandinObject final : public Object {
public:
    StandinObject(SClass_ID s, Class_ID c) : superClass(s), classId(c) {}
    ~StandinObject() override {}

    SClass_ID SuperClassID() override { return superClass; }
    Class_ID ClassID() override { return classId; }
    Interval ObjectValidity(TimeValue) override { return validity; }
    int IsDeformable() override { return deformable ? 1 : 0; }
    // Owned by the scene: DeleteMe records the call and leaves it alone.
    void DeleteThis() override {}

    SClass_ID superClass;
    Class_ID classId;
    Interval validity = FOREVER;
    bool deformable = false;
};

// Nodes point to their layer and layers list their nodes, so one of the two types has to be
// declared ahead of the other.
class StandinLayer;

class StandinNode final : public INode {
public:
    StandinNode(std::wstring n, StandinNode* p) : name(std::move(n)), parent(p) {}
    ~StandinNode() override {}

    SClass_ID SuperClassID() override { return BASENODE_CLASS_ID; }
    Class_ID ClassID() override { return Class_ID(1, 0); }

    const MCHAR* GetName() override { return name.c_str(); }
    int NumberOfChildren() override { return int(children.size()); }
    INode* GetChildNode(int i) override
    {
        // A negative or too large index gives null instead of reading past the list; the sign is
        // tested before the cast to size_t.
        return i >= 0 && size_t(i) < children.size() ? children[size_t(i)] : nullptr;
    }
    INode* GetParentNode() override { return parent; }
    // Only the scene's root has no parent, because KovStandin_AddNode puts the root in place of a
    // null parent.
    BOOL IsRootNode() override { return parent == nullptr; }
    // Defined after StandinLayer, since it reads the layer's own flag. A hidden parent node does
    // not hide its children here.
    int IsNodeHidden(BOOL forRenderer) override;
    const ObjectState& EvalWorldState(TimeValue time, BOOL evalHidden) override
    {
        Record(L"EvalWorldState(" + Text(name.c_str()) + L", " + Num(time) + L", " + Num(evalHidden ? 1 : 0) +
               L")");
        // The caller gets a reference, so the result is kept in the node. The next call on the
        // same node overwrites it, and its object is null when none was set.
        state = ObjectState(object);
        return state;
    }
    Matrix3 GetNodeTM(TimeValue t, Interval* valid) override
    {
        // A node without keys stands still at the identity, so valid is left as the caller passed
        // it.
        if (keys.empty()) return IdentityTM();
        // The key in force at t: the last at or before t, else the first.
        auto at = keys.upper_bound(t);
        // upper_bound finds the first key after t, so the key in force is the one before it. With
        // keys at 0 and 100, t = 50 finds 100 and steps back to 0; t = -10 finds 0, which is the
        // first and stays.
        if (at != keys.begin()) --at;
        // A single key holds for all time and does not narrow valid. With more, the matrix jumps
        // from key to key without blending, and each holds until the tick before the next.
        if (valid && keys.size() > 1) {
            const auto next = std::next(at);
            // The first key also serves the time before it, so its interval is open to the left.
            // With keys at 0 and 100, t = 50 gives everything up to 99, and t = 150 gives 100
            // onwards.
            const TimeValue start = at == keys.begin() ? TIME_NegInfinity : at->first;
            const TimeValue end = next == keys.end() ? TIME_PosInfinity : next->first - 1;
            *valid &= Interval(start, end);
        }
        return at->second;
    }

    Matrix3 GetObjTMAfterWSM(TimeValue t, Interval* valid) override
    {
        if (spaceWarped) return IdentityTM();
        // Row vectors are multiplied from the left, so the offset acts first and the node's
        // transform second. The offset has no keys, so only the node's part can narrow valid.
        return objectOffset * GetNodeTM(t, valid);
    }
    Point3 GetObjOffsetPos() override { return offsetPos; }
    Quat GetObjOffsetRot() override { return offsetRot; }
    ScaleValue GetObjOffsetScale() override { return offsetScale; }

    Mtl* GetMtl() override { return material; }
    DWORD GetWireColor() override { return wireColor; }

    std::wstring name;
    StandinNode* parent;
    std::vector<StandinNode*> children;
    bool hidden = false;
    // Kept in step with the layer's nodes list by MoveToLayer; set one without the other and Nodes
    // and IsNodeHidden disagree. It stays null for the root.
    StandinLayer* layer = nullptr;
    Object* object = nullptr;
    Mtl* material = nullptr;
    DWORD wireColor = 0;
    // One matrix for each key time, sorted by time, which the search in GetNodeTM relies on.
    std::map<TimeValue, Matrix3> keys;
    Matrix3 objectOffset = IdentityTM();
    // objectOffset in the parts the host keeps.
    Point3 offsetPos;
    Quat offsetRot = Quat(0.0f, 0.0f, 0.0f, 1.0f);
    ScaleValue offsetScale = ScaleValue(Point3(1.0f, 1.0f, 1.0f), Quat(0.0f, 0.0f, 0.0f, 1.0f));
    // Its object's vertices are in world space (GetObjTMAfterWSM is the
    // identity), as those of an object bound to a space warp.
    bool spaceWarped = false;
    ObjectState state;
};

class StandinLayer final : public ILayerProperties {
public:
    explicit StandinLayer(std::wstring n) : name(std::move(n)) {}

    const MCHAR* getName() override { return name.c_str(); }
    void Nodes(Tab<INode*>& layerNodes) override
    {
        for (StandinNode* node : nodes) {
            // Append takes the address of an INode pointer, and the address of a StandinNode
            // pointer does not convert to that. The nodes are added to what the table already
            // holds.
            INode* n = node;
            layerNodes.Append(1, &n);
        }
    }

    std::wstring name;
    bool hidden = false;
    std::vector<StandinNode*> nodes;
};

// No hiding by category here, which is all that forRenderer leaves out.
int StandinNode::IsNodeHidden(BOOL /*forRenderer*/) { return hidden || (layer && layer->hidden) ? 1 : 0; }

// Sole owner of what tests add. The lists hold unique_ptr, so they can grow without moving the
// items that raw pointers refer to.
struct Scene {
    std::vector<std::unique_ptr<StandinNode>> nodes;  // nodes[0] is the root
    std::vector<std::unique_ptr<StandinObject>> objects;
    std::vector<std::unique_ptr<StandinLayer>> layers;

    Scene()
    {
        // The functions below take the front of both lists without testing for empty, so the root
        // and the first layer must be there from the start. The root itself is put on no layer.
        nodes.emplace_back(new StandinNode(L"Scene Root", nullptr));
        layers.emplace_back(new StandinLayer(L"0"));
    }
};

Scene& TheScene()
{
    // Made on first use, so callers do not depend on the order in which static objects are set up.
    static Scene scene;
    return scene;
}

class StandinLayerManager final : public IFPLayerManager {
public:
    int getCount() override { return int(TheScene().layers.size()); }
    ILayerProperties* getLayer(int which) override
    {
        // Looked up on each call and not kept, so the one manager object goes on working after the
        // scene is replaced.
        auto& layers = TheScene().layers;
        return which >= 0 && size_t(which) < layers.size() ? layers[size_t(which)].get() : nullptr;
    }
};

// Takes the node out of its old layer before adding it to the new one, so that it is listed once.
// Moving it to the layer it is already on puts it at the end of that list; a null layer leaves it
// on none.
void MoveToLayer(StandinNode* node, StandinLayer* layer)
{
    if (node->layer) {
        auto& list = node->layer->nodes;
        list.erase(std::remove(list.begin(), list.end(), node), list.end());
    }
    node->layer = layer;
    if (layer) layer->nodes.push_back(node);
}

}  // namespace
}  // namespace kovstandin

using kovstandin::StandinNode;
using kovstandin::StandinObject;
using kovstandin::TheScene;

FPInterface* GetCOREInterface(Interface_ID id)
{
    static kovstandin::StandinLayerManager layerManager;
    return id == LAYERMANAGER_INTERFACE ? &layerManager : nullptr;
}

// Moves a fresh scene over the old one, which frees the old nodes, objects and layers. Pointers
// handed out earlier must not be used after this. Materials are not owned by the scene and are
// left alone.
void KovStandin_ClearScene() { TheScene() = kovstandin::Scene(); }

INode* KovStandin_RootNode() { return TheScene().nodes.front().get(); }

INode* KovStandin_AddNode(const wchar_t* name, INode* parent)
{
    auto& scene = TheScene();
    // Without a parent the node goes under the root; a null name below becomes an empty one.
    StandinNode* over = parent ? static_cast<StandinNode*>(parent) : scene.nodes.front().get();
    scene.nodes.emplace_back(new StandinNode(name ? name : L"", over));
    StandinNode* node = scene.nodes.back().get();
    over->children.push_back(node);
    kovstandin::MoveToLayer(node, scene.layers.front().get());
    return node;
}

void KovStandin_SetHidden(INode* node, bool hidden) { static_cast<StandinNode*>(node)->hidden = hidden; }

void KovStandin_SetNodeTM(INode* node, TimeValue t, const Matrix3& tm)
{
    // A second matrix for the same time replaces the first.
    static_cast<StandinNode*>(node)->keys[t] = tm;
}

// Stores the offset whole, for GetObjTMAfterWSM, and in parts, for the GetObjOffset getters. Both
// must come from the same matrix, so change them only together here.
void KovStandin_SetObjectOffset(INode* node, const Matrix3& offset)
{
    StandinNode* n = static_cast<StandinNode*>(node);
    n->objectOffset = offset;
    // The parts: the translation; the axes' lengths as the scale (the last
    // one negative for a mirror), along the object's own axes; the axes made
    // unit as the rotation, as the quaternion that Quat::MakeMatrix turns
    // back into them.
    const Point3 rows[3] = {kovstandin::MatrixRow(offset, 0), kovstandin::MatrixRow(offset, 1),
                            kovstandin::MatrixRow(offset, 2)};
    Point3 scale(rows[0].Length(), rows[1].Length(), rows[2].Length());
    // The cross product of the first two axes points away from the third when the matrix mirrors.
    // For rows (1,0,0), (0,1,0), (0,0,-2) the product is -2, so scale.z becomes -2 and dividing by
    // it turns the third axis into (0,0,1), a plain rotation.
    if (((rows[0] ^ rows[1]) % rows[2]) < 0.0f) scale.z = -scale.z;
    double r[3][3];
    // An axis of length zero has no direction, so the matching identity row stands in for it and
    // nothing is divided by zero.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r[i][j] = scale[i] != 0.0f ? double(rows[i][j]) / scale[i] : (i == j ? 1.0 : 0.0);
    double x, y, z, w;
    const double trace = r[0][0] + r[1][1] + r[2][2];
    // Each branch takes the root for a component that is well away from zero, because the others
    // are divided by it. A half turn about x has the diagonal 1, -1, -1 and trace -1: w would be
    // 0, so the next branch finds x = sqrt(4) / 2 = 1 and w = 0.
    if (trace > 0.0) {
        w = std::sqrt(1.0 + trace) / 2.0;
        x = (r[1][2] - r[2][1]) / (4.0 * w);
        y = (r[2][0] - r[0][2]) / (4.0 * w);
        z = (r[0][1] - r[1][0]) / (4.0 * w);
    } else if (r[0][0] >= r[1][1] && r[0][0] >= r[2][2]) {
        x = std::sqrt(1.0 + r[0][0] - r[1][1] - r[2][2]) / 2.0;
        w = (r[1][2] - r[2][1]) / (4.0 * x);
        y = (r[0][1] + r[1][0]) / (4.0 * x);
        z = (r[0][2] + r[2][0]) / (4.0 * x);
    } else if (r[1][1] >= r[2][2]) {
        y = std::sqrt(1.0 - r[0][0] + r[1][1] - r[2][2]) / 2.0;
        w = (r[2][0] - r[0][2]) / (4.0 * y);
        x = (r[0][1] + r[1][0]) / (4.0 * y);
        z = (r[1][2] + r[2][1]) / (4.0 * y);
    } else {
        z = std::sqrt(1.0 - r[0][0] - r[1][1] + r[2][2]) / 2.0;
        w = (r[0][1] - r[1][0]) / (4.0 * z);
        x = (r[0][2] + r[2][0]) / (4.0 * z);
        y = (r[1][2] + r[2][1]) / (4.0 * z);
    }
    n->offsetPos = kovstandin::MatrixRow(offset, 3);
    n->offsetRot = Quat(float(x), float(y), float(z), float(w));
    // The scale was measured along the object's own axes, so the rotation of its axis system is
    // the identity.
    n->offsetScale = ScaleValue(scale, Quat(0.0f, 0.0f, 0.0f, 1.0f));
}

void KovStandin_SetSpaceWarped(INode* node, bool spaceWarped)
{
    static_cast<StandinNode*>(node)->spaceWarped = spaceWarped;
}

void KovStandin_SetNodeObject(INode* node, Object* obj) { static_cast<StandinNode*>(node)->object = obj; }
void KovStandin_SetNodeMaterial(INode* node, Mtl* mtl) { static_cast<StandinNode*>(node)->material = mtl; }
void KovStandin_SetWireColor(INode* node, DWORD color) { static_cast<StandinNode*>(node)->wireColor = color; }

// The scene owns the new object, but no node shows it until KovStandin_SetNodeObject. Several
// nodes may be given the same one.
Object* KovStandin_AddObject(SClass_ID superClass, Class_ID classId)
{
    auto& objects = TheScene().objects;
    objects.emplace_back(new StandinObject(superClass, classId));
    return objects.back().get();
}

void KovStandin_SetObjectValidity(Object* obj, Interval validity)
{
    static_cast<StandinObject*>(obj)->validity = validity;
}

void KovStandin_SetDeformable(Object* obj, bool deformable)
{
    static_cast<StandinObject*>(obj)->deformable = deformable;
}

int KovStandin_AddLayer(const wchar_t* name)
{
    auto& layers = TheScene().layers;
    layers.emplace_back(new kovstandin::StandinLayer(name ? name : L""));
    // The index that the other layer functions take. The first layer added gets 1, as layer 0
    // comes with the scene. Names are not compared, so two layers may share one.
    return int(layers.size()) - 1;
}

void KovStandin_SetLayerHidden(int layer, bool hidden)
{
    // at() throws std::out_of_range for an unknown index; a negative one becomes a huge size_t and
    // throws too.
    TheScene().layers.at(size_t(layer))->hidden = hidden;
}

void KovStandin_SetNodeLayer(INode* node, int layer)
{
    kovstandin::MoveToLayer(static_cast<StandinNode*>(node), TheScene().layers.at(size_t(layer)).get());
}
