// Shapes, their conversion to spline shapes, and custom attributes with
// their parameter blocks, as tests make them through kov_standin_shape.h.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ICustAttribContainer.h"
#include "StandinHost.h"
#include "custattrib.h"
#include "iparamb2.h"
#include "kov_standin_shape.h"
#include "splshape.h"

namespace kovstandin {
namespace {

std::wstring TimeAndViewport(TimeValue t, ViewExp* vpt)
{
    return Num(t) + L", " + (vpt ? L"viewport" : L"null");
}

// Counts converted shapes that have not been deleted yet: the StandinShape constructor adds one
// and its destructor takes one away. Shapes made by KovStandin_AddShape are left out.
int& LiveConverted()
{
    static int live = 0;
    return live;
}

class StandinShape final : public SplineShape {
public:
    StandinShape(Class_ID c, bool converted) : classId(c), converted(converted)
    {
        if (converted) ++LiveConverted();
    }
    ~StandinShape() override
    {
        if (converted) --LiveConverted();
    }

    SClass_ID SuperClassID() override { return SHAPE_CLASS_ID; }
    Class_ID ClassID() override { return classId; }
    // Shapes made by tests belong to the stand-in; converted ones to whoever
    // asked for them.
    void DeleteThis() override
    {
        if (converted) delete this;
    }

    Interval ObjectValidity(TimeValue) override { return FOREVER; }
    int IsDeformable() override { return 0; }

    int CanConvertToType(Class_ID obtype) override
    {
        return obtype == splineShapeClassID && conversion != 0 ? 1 : 0;
    }
    Object* ConvertToType(TimeValue t, Class_ID obtype) override
    {
        // The line starts with the request, and the branch taken appends the outcome, so one
        // record holds both.
        std::wstring line =
            L"ConvertToType(" + Num(t) + L", " + Num(obtype.PartA()) + L", " + Num(obtype.PartB()) + L") = ";
        Object* result = nullptr;
        if (obtype == splineShapeClassID && conversion == 1) {
            result = this;
            line += L"self";
        } else if (obtype == splineShapeClassID && conversion == 2) {
            StandinShape* copy = new StandinShape(splineShapeClassID, true);
            // The copy takes the geometry and the reported values but not the conversion mode,
            // which stays at its default of 2. Custom attributes are not carried over either,
            // since they are stored under the handle of the source.
            copy->shape = shape;
            copy->renderable = renderable;
            copy->thickness = thickness;
            copy->canMakeBezier = canMakeBezier;
            copy->local = local;
            copy->world = world;
            result = copy;
            // Recording the handle lets a reader of the log match later entries to this particular
            // copy.
            line += L"new " + Num(static_cast<long long>(GetHandleByAnim(copy)));
        } else {
            line += L"null";
        }
        Record(line);
        return result;
    }

    void GetWorldBoundBox(TimeValue t, INode*, ViewExp* vpt, Box3& box) override
    {
        Record(L"GetWorldBoundBox(" + TimeAndViewport(t, vpt) + L")");
        // Without a viewport the caller gets an empty box, whatever bounds were set. The node
        // plays no part, so the world box is returned just as KovStandin_SetShapeBoxes stored it.
        box = vpt ? world : Box3();
    }
    void GetLocalBoundBox(TimeValue t, INode*, ViewExp* vpt, Box3& box) override
    {
        Record(L"GetLocalBoundBox(" + TimeAndViewport(t, vpt) + L")");
        box = vpt ? local : Box3();
    }

    BOOL GetRenderable() override { return renderable ? TRUE : FALSE; }
    float GetThickness(TimeValue t, Interval& ivalid) override
    {
        // The interval is recorded as it came in and is not narrowed, since the thickness is the
        // same at all times.
        Record(L"GetThickness(" + Num(t) + L", " + Num(ivalid.Start()) + L", " + Num(ivalid.End()) + L")");
        return thickness;
    }
    BOOL CanMakeBezier() override { return canMakeBezier ? TRUE : FALSE; }
    void MakeBezier(TimeValue t, BezierShape& into) override
    {
        Record(L"MakeBezier(" + Num(t) + L")");
        // The assignment replaces what the caller's shape held. The time is recorded but does not
        // affect the result.
        into = shape;
    }

    Class_ID classId;
    bool converted;
    // With 0 the shape refuses conversion, with 1 it returns itself and with 2 it makes a new
    // shape that the caller must delete. KovStandin_AddShape sets this again according to the
    // class.
    int conversion = 2;
    bool renderable = true;
    float thickness = 1.0f;
    bool canMakeBezier = true;
    Box3 local;
    Box3 world;
};

// One parameter block of a custom attribute: floats and points by id.
class AttribBlock final : public IParamBlock2 {
public:
    explicit AttribBlock(const std::wstring& owner) : owner(owner) {}
    ~AttribBlock() override {}

    BlockID ID() override { return 0; }
    int NumParams() override { return int(floats.size() + points.size()); }
    ParamID IndextoID(int) override { return -1; }
    ParamDef& GetParamDef(ParamID) override
    {
        // Every id gets this one definition. It is static because the function returns a
        // reference.
        static ParamDef none{-1, L"", TYPE_FLOAT};
        return none;
    }
    // Points are reported as colours, and an id that is not a point reads as a float, even if it
    // was never set.
    ParamType2 GetParameterType(ParamID id) override { return points.count(id) ? TYPE_RGBA : TYPE_FLOAT; }
#if MAX_VERSION_MAJOR >= 24
    MSTR GetLocalName(ParamID, int, bool) override { return MSTR(); }
#else
    MSTR GetLocalName(ParamID, int) override { return MSTR(); }
#endif
    Color GetColor(ParamID id, TimeValue, int) override
    {
        auto it = points.find(id);
        // The x, y and z of the stored point become the three colour components. An unknown id
        // gives a default Color.
        return it == points.end() ? Color() : Color(it->second.x, it->second.y, it->second.z);
    }
    int GetInt(ParamID, TimeValue, int) override { return 0; }
    float GetFloat(ParamID id, TimeValue, int) override
    {
        auto it = floats.find(id);
        // An unknown id reads as 0, so this getter cannot tell a missing value from a stored zero;
        // GetValue can. Calls here are not recorded, while those to GetValue are.
        return it == floats.end() ? 0.0f : it->second;
    }
    Texmap* GetTexmap(ParamID, TimeValue, int) override { return nullptr; }

    BOOL GetValue(ParamID id, TimeValue t, float& v, Interval&, int) override
    {
        auto it = floats.find(id);
        const bool found = it != floats.end();
        // When the id is missing, v keeps the caller's value and only the return value tells of
        // it. The interval is not touched in either case.
        if (found) v = it->second;
        return Read(id, t, found);
    }
    BOOL GetValue(ParamID id, TimeValue t, Point3& v, Interval&, int) override
    {
        auto it = points.find(id);
        const bool found = it != points.end();
        if (found) v = it->second;
        return Read(id, t, found);
    }

    std::map<ParamID, float> floats;
    std::map<ParamID, Point3> points;

private:
    // Both GetValue overloads finish here, so a failed lookup is recorded as well, with 0 at the
    // end of the line in place of 1.
    BOOL Read(ParamID id, TimeValue t, bool found)
    {
        Record(L"GetValue(" + Text(owner.c_str()) + L", " + Num(id) + L", " + Num(t) + L") = " +
               Num(found ? 1 : 0));
        return found ? TRUE : FALSE;
    }

    // This is a copy of the attribute's name, taken when the block is made, and it labels the
    // block's records.
    std::wstring owner;
};

class StandinCustAttrib final : public CustAttrib {
public:
    StandinCustAttrib(const wchar_t* n, bool withBlock) : name(n ? n : L"")
    {
        // The block gets the name member, not n, so a null name has already become an empty
        // string.
        if (withBlock) block.reset(new AttribBlock(name));
    }
    ~StandinCustAttrib() override {}

    void DeleteThis() override {}
#if MAX_VERSION_MAJOR >= 24
    // A scripted attribute has one name in every language.
    const MCHAR* GetName(bool) override { return name.c_str(); }
#else
    const MCHAR* GetName() override { return name.c_str(); }
#endif
    int NumParamBlocks() override { return block ? 1 : 0; }
    // An attribute has one block at most, so any index but 0 gives null, and so does index 0 when
    // it was made without a block.
    IParamBlock2* GetParamBlock(int i) override { return i == 0 ? block.get() : nullptr; }

    std::wstring name;
    std::unique_ptr<AttribBlock> block;
};

class StandinContainer final : public ICustAttribContainer {
public:
    ~StandinContainer() override {}

    // Store() owns the container through a unique_ptr, so a caller's request to delete it does
    // nothing.
    void DeleteThis() override {}
    int GetNumCustAttribs() override { return int(attribs.size()); }
    CustAttrib* GetCustAttrib(int i) override
    {
        return i >= 0 && size_t(i) < attribs.size() ? attribs[size_t(i)].get() : nullptr;
    }

    std::vector<std::unique_ptr<StandinCustAttrib>> attribs;
};

struct ShapeStore {
    // Each shape has its own allocation, so pointers returned by KovStandin_AddShape stay valid
    // when this vector grows.
    std::vector<std::unique_ptr<StandinShape>> shapes;
    // By handle: handles are never reused, so a container never reaches a
    // later animatable at the same address.
    std::map<AnimHandle, std::unique_ptr<StandinContainer>> containers;
};

ShapeStore& Store()
{
    static ShapeStore store;
    return store;
}

StandinShape* AsShape(Object* obj) { return static_cast<StandinShape*>(obj); }

}  // namespace
}  // namespace kovstandin

using kovstandin::AsShape;
using kovstandin::Store;

ICustAttribContainer* Animatable::GetCustAttribContainer()
{
    auto& containers = Store().containers;
    // Looking up with find, not with the index operator, keeps a mere query from creating an
    // entry. An animatable that was never given an attribute gets null.
    auto it = containers.find(GetHandleByAnim(this));
    return it == containers.end() ? nullptr : it->second.get();
}

Object* KovStandin_AddShape(Class_ID classId)
{
    auto& shapes = Store().shapes;
    shapes.emplace_back(new kovstandin::StandinShape(classId, false));
    kovstandin::StandinShape* shape = shapes.back().get();
    // A shape that is already a spline shape converts to itself, and any other class converts to a
    // new one. KovStandin_SetShapeConversion can change this later.
    shape->conversion = classId == splineShapeClassID ? 1 : 2;
    return shape;
}

void KovStandin_SetShapeConversion(Object* shape, int mode) { AsShape(shape)->conversion = mode; }
void KovStandin_SetShapeRenderable(Object* shape, bool renderable)
{
    AsShape(shape)->renderable = renderable;
}
void KovStandin_SetShapeThickness(Object* shape, float thickness) { AsShape(shape)->thickness = thickness; }
void KovStandin_SetShapeCanMakeBezier(Object* shape, bool can) { AsShape(shape)->canMakeBezier = can; }

void KovStandin_SetShapeBoxes(Object* shape, const Box3& local, const Box3& world)
{
    // The two boxes are stored as given and are not derived from the knots, so adding splines does
    // not change them.
    AsShape(shape)->local = local;
    AsShape(shape)->world = world;
}

int KovStandin_AddSpline(Object* shape, bool closed)
{
    BezierShape& bezier = AsShape(shape)->shape;
    bezier.NewSpline()->SetClosed(closed ? 1 : 0);
    // The new spline is the last one, so its index is the count less one: the first call on an
    // empty shape returns 0. KovStandin_AddKnot takes this index.
    return bezier.SplineCount() - 1;
}

void KovStandin_AddKnot(Object* shape, int spline, const Point3& in, const Point3& knot, const Point3& out)
{
    // The parameters come in the order of the curve, incoming handle, knot, outgoing handle, while
    // SplineKnot takes the knot first. Knots are appended, so the order of calls is their order
    // along the spline.
    AsShape(shape)->shape.GetSpline(spline)->AddKnot(SplineKnot(KTYPE_BEZIER, LTYPE_CURVE, knot, in, out));
}

int KovStandin_LiveConvertedShapes() { return kovstandin::LiveConverted(); }

CustAttrib* KovStandin_AddCustAttrib(Animatable* owner, const wchar_t* name, bool withBlock)
{
    // The index operator makes an empty slot for an owner seen for the first time, and the next
    // line fills it. Later attributes join the same container in the order they are added.
    auto& slot = Store().containers[Animatable::GetHandleByAnim(owner)];
    if (!slot) slot.reset(new kovstandin::StandinContainer());
    slot->attribs.emplace_back(new kovstandin::StandinCustAttrib(name, withBlock));
    return slot->attribs.back().get();
}

void KovStandin_SetCustAttribFloat(CustAttrib* attrib, ParamID id, float value)
{
    auto* a = static_cast<kovstandin::StandinCustAttrib*>(attrib);
    // An attribute made without a block ignores the value. Setting the same id again replaces the
    // earlier one.
    if (a->block) a->block->floats[id] = value;
}

void KovStandin_SetCustAttribPoint3(CustAttrib* attrib, ParamID id, const Point3& value)
{
    auto* a = static_cast<kovstandin::StandinCustAttrib*>(attrib);
    // Points are kept apart from floats. An id set both ways keeps both values, and
    // GetParameterType then reports it as a colour.
    if (a->block) a->block->points[id] = value;
}
