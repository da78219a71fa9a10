// The stand-in host's materials, texture maps and parameter blocks, as tests
// build them through kov_standin_material.h.
#include <windows.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "StandinBitmap.h"
#include "StandinHost.h"
#include "imtl.h"
#include "kov_standin_material.h"
#include "stdmat.h"

namespace kovstandin {
namespace {

// A value keyed by time: at t the value of the last key at or before t, of
// the first key before all keys, the default without keys.
template <class T>
class Keyed {
public:
    void Set(TimeValue from, const T& value) { keys[from] = value; }
    T At(TimeValue t) const
    {
        if (keys.empty()) return T();
        auto at = keys.upper_bound(t);
        if (at != keys.begin()) --at;
        return at->second;
    }

private:
    std::map<TimeValue, T> keys;
};

class StandinParamBlock final : public IParamBlock2 {
public:
    struct Param {
        ParamDef def;
        std::wstring internalName;
        std::wstring displayName;
        Keyed<float> floatValue;
        Keyed<Color> colorValue;
        int intValue = 0;
        Texmap* mapValue = nullptr;
    };

    explicit StandinParamBlock(BlockID i) : id(i)
    {
        unknown.ID = -1;
        unknown.int_name = L"";
        unknown.type = TYPE_FLOAT;
    }
    ~StandinParamBlock() override {}

    BlockID ID() override { return id; }
    int NumParams() override { return int(params.size()); }
    ParamID IndextoID(int i) override
    {
        return i >= 0 && size_t(i) < params.size() ? params[size_t(i)]->def.ID : ParamID(-1);
    }
    ParamDef& GetParamDef(ParamID pid) override
    {
        Param* p = Find(pid);
        return p ? p->def : unknown;
    }
    ParamType2 GetParameterType(ParamID pid) override
    {
        Param* p = Find(pid);
        return p ? p->def.type : TYPE_FLOAT;
    }
#if MAX_VERSION_MAJOR >= 24
    MSTR GetLocalName(ParamID pid, int, bool localized) override
    {
        if (!localized) Record(L"NonLocalisedParamName(" + Num(pid) + L")");
#else
    MSTR GetLocalName(ParamID pid, int) override
    {
#endif
        Param* p = Find(pid);
        return MSTR(p ? p->displayName.c_str() : L"");
    }
    Color GetColor(ParamID pid, TimeValue t, int) override
    {
        Param* p = Find(pid);
        return p && p->def.type == TYPE_RGBA ? p->colorValue.At(t) : Color();
    }
    int GetInt(ParamID pid, TimeValue, int) override
    {
        Param* p = Find(pid);
        return p && (p->def.type == TYPE_INT || p->def.type == TYPE_BOOL) ? p->intValue : 0;
    }
    float GetFloat(ParamID pid, TimeValue t, int) override
    {
        Param* p = Find(pid);
        return p && p->def.type == TYPE_FLOAT ? p->floatValue.At(t) : 0.0f;
    }
    Texmap* GetTexmap(ParamID pid, TimeValue, int) override
    {
        Param* p = Find(pid);
        return p && p->def.type == TYPE_TEXMAP ? p->mapValue : nullptr;
    }

    Param* Find(ParamID pid)
    {
        for (auto& p : params)
            if (p->def.ID == pid) return p.get();
        return nullptr;
    }

    BlockID id;
    std::vector<std::unique_ptr<Param>> params;
    ParamDef unknown;
};

struct SubMap {
    std::wstring name;
    Texmap* map = nullptr;
    bool on = false;
};

// What materials and maps share: name, sub-map slots, parameter blocks.
template <class Base>
class MtlBaseImpl : public Base {
public:
    MSTR GetName() const override { return MSTR(name.c_str()); }

    int NumSubTexmaps() override { return int(subMaps.size()); }
    Texmap* GetSubTexmap(int i) override { return InRange(i) ? subMaps[size_t(i)].map : nullptr; }
#if MAX_VERSION_MAJOR >= 24
    MSTR GetSubTexmapSlotName(int i, bool localized) override
    {
        if (localized) Record(L"LocalisedSlotName(" + Text(name.c_str()) + L", " + Num(i) + L")");
#else
    MSTR GetSubTexmapSlotName(int i) override
    {
#endif
        return MSTR(InRange(i) ? subMaps[size_t(i)].name.c_str() : L"");
    }
    int SubTexmapOn(int i) override { return InRange(i) && subMaps[size_t(i)].on ? 1 : 0; }

    int NumParamBlocks() override { return int(blocks.size()); }
    IParamBlock2* GetParamBlock(int i) override
    {
        return i >= 0 && size_t(i) < blocks.size() ? blocks[size_t(i)].get() : nullptr;
    }
    IParamBlock2* GetParamBlockByID(BlockID id) override
    {
        for (auto& b : blocks)
            if (b->id == id) return b.get();
        return nullptr;
    }

    // A slot the object does not have is recorded: the host may not check.
    bool InRange(int i) const
    {
        if (i >= 0 && size_t(i) < subMaps.size()) return true;
        Record(L"SubTexmapOutOfRange(" + Text(name.c_str()) + L", " + Num(i) + L")");
        return false;
    }

    std::wstring name;
    std::vector<SubMap> subMaps;
    std::vector<std::unique_ptr<StandinParamBlock>> blocks;
};

struct Shading {
    Color diffuse;
    Color specular;
    float shininess = 0.0f;
};

// Every material is a StdMat2 here; the plug-in treats it as one only for
// the standard material's class id.
class StandinMtl final : public MtlBaseImpl<StdMat2> {
public:
    StandinMtl(const wchar_t* n, Class_ID c) : classId(c) { name = n ? n : L""; }
    ~StandinMtl() override {}

    SClass_ID SuperClassID() override { return MATERIAL_CLASS_ID; }
    Class_ID ClassID() override { return classId; }

    int NumSubMtls() override { return int(subMtls.size()); }
    Mtl* GetSubMtl(int i) override
    {
        return i >= 0 && size_t(i) < subMtls.size() ? subMtls[size_t(i)] : nullptr;
    }
    Color GetDiffuse(int, BOOL) override { return shading.At(0).diffuse; }
    Color GetSpecular(int, BOOL) override { return shading.At(0).specular; }
    float GetShininess(int, BOOL) override { return shading.At(0).shininess; }

    Color GetDiffuse(TimeValue t) override { return shading.At(t).diffuse; }
    Color GetSpecular(TimeValue t) override { return shading.At(t).specular; }
    float GetShinStr(TimeValue t) override { return shading.At(t).shininess; }
    BOOL MapEnabled(int i) override { return SubTexmapOn(i); }

    Class_ID classId;
    std::vector<Mtl*> subMtls;
    Keyed<Shading> shading;
};

// What both kinds of map share: channel and UV transform.
template <class Base>
class TexmapImpl : public MtlBaseImpl<Base> {
public:
    SClass_ID SuperClassID() override { return TEXMAP_CLASS_ID; }
    int GetMapChannel() override { return channel; }
    void GetUVTransform(Matrix3& uvtrans) override { uvtrans = uvTransform; }

    int channel = 1;
    Matrix3 uvTransform = IdentityTM();
};

void RecordRender(const std::wstring& name, TimeValue t, float scale3D, BOOL filter)
{
    wchar_t scale[32];
    std::swprintf(scale, 32, L"%g", double(scale3D));
    Record(L"RenderBitmap(" + Text(name.c_str()) + L", " + Num(t) + L", " + scale + L", " +
           Num(filter ? 1 : 0) + L")");
}

class StandinBitmapTex final : public TexmapImpl<BitmapTex> {
public:
    StandinBitmapTex(const wchar_t* n, const wchar_t* f) : file(f ? f : L""), loaded(1, 1)
    {
        name = n ? n : L"";
    }
    ~StandinBitmapTex() override {}

    Class_ID ClassID() override { return Class_ID(BMTEX_CLASS_ID, 0); }
    const MCHAR* GetMapName() override { return file.c_str(); }
    Bitmap* GetBitmap(TimeValue) override { return state == 1 ? nullptr : &loaded; }
    void RenderBitmap(TimeValue t, Bitmap*, float scale3D, BOOL filter) override
    {
        RecordRender(name, t, scale3D, filter);
    }

    std::wstring file;
    int state = 0;
    StandinBitmap loaded;  // as if loaded from `file`
};

class StandinProceduralMap final : public TexmapImpl<Texmap> {
public:
    StandinProceduralMap(const wchar_t* n, Class_ID c, BMM_Color_64 col) : classId(c), color(col)
    {
        name = n ? n : L"";
    }
    ~StandinProceduralMap() override {}

    Class_ID ClassID() override { return classId; }
    void RenderBitmap(TimeValue t, Bitmap* bm, float scale3D, BOOL filter) override
    {
        RecordRender(name, t, scale3D, filter);
        if (!bm) return;
        std::vector<BMM_Color_64> row(size_t(bm->Width() > 0 ? bm->Width() : 0), color);
        for (int y = 0; y < bm->Height(); ++y) bm->PutPixels(0, y, bm->Width(), row.data());
    }

    Class_ID classId;
    BMM_Color_64 color;
};

struct Store {
    std::vector<std::unique_ptr<Animatable>> items;
};

Store& TheStore()
{
    static Store store;
    return store;
}

template <class T>
T* Keep(T* item)
{
    TheStore().items.emplace_back(item);
    return item;
}

// Materials and maps made here are one of these; tests pass back only what
// they were given.
SubMap& SubMapSlot(MtlBase* owner, int slot, std::vector<SubMap>*& maps)
{
    if (auto* m = dynamic_cast<StandinMtl*>(owner))
        maps = &m->subMaps;
    else if (auto* b = dynamic_cast<StandinBitmapTex*>(owner))
        maps = &b->subMaps;
    else
        maps = &static_cast<StandinProceduralMap*>(owner)->subMaps;
    if (maps->size() <= size_t(slot)) maps->resize(size_t(slot) + 1);
    return (*maps)[size_t(slot)];
}

std::vector<std::unique_ptr<StandinParamBlock>>& Blocks(MtlBase* owner)
{
    if (auto* m = dynamic_cast<StandinMtl*>(owner)) return m->blocks;
    if (auto* b = dynamic_cast<StandinBitmapTex*>(owner)) return b->blocks;
    return static_cast<StandinProceduralMap*>(owner)->blocks;
}

template <class F>
void WithTexmap(Texmap* map, F f)
{
    if (auto* b = dynamic_cast<StandinBitmapTex*>(map))
        f(*b);
    else if (auto* p = dynamic_cast<StandinProceduralMap*>(map))
        f(*p);
}

StandinParamBlock::Param* FindParam(IParamBlock2* block, ParamID id)
{
    return block ? static_cast<StandinParamBlock*>(block)->Find(id) : nullptr;
}

}  // namespace

bool MaterialImageFile(const std::wstring& name, std::wstring& file)
{
    for (const auto& item : TheStore().items) {
        auto* map = dynamic_cast<StandinBitmapTex*>(item.get());
        if (!map || map->file != name) continue;
        if (map->state != 0) return false;
        file = map->file;
        return true;
    }
    return false;
}

}  // namespace kovstandin

using namespace kovstandin;

extern "C" {

void KovStandin_ClearMaterials()
{
    TheStore().items.clear();
    KovStandin_SetBitmapCreateFails(false);
}

Mtl* KovStandin_AddMaterial(const wchar_t* name, Class_ID classId)
{
    return Keep(new StandinMtl(name, classId));
}

void KovStandin_SetSubMaterialCount(Mtl* mtl, int count)
{
    static_cast<StandinMtl*>(mtl)->subMtls.assign(size_t(count > 0 ? count : 0), nullptr);
}

void KovStandin_SetSubMaterial(Mtl* mtl, int slot, Mtl* sub)
{
    auto& subs = static_cast<StandinMtl*>(mtl)->subMtls;
    if (slot >= 0 && size_t(slot) < subs.size()) subs[size_t(slot)] = sub;
}

void KovStandin_SetColors(Mtl* mtl, TimeValue from, const Color& diffuse, const Color& specular,
                          float shininess)
{
    Shading s;
    s.diffuse = diffuse;
    s.specular = specular;
    s.shininess = shininess;
    static_cast<StandinMtl*>(mtl)->shading.Set(from, s);
}

void KovStandin_SetSubTexmap(MtlBase* owner, int slot, const wchar_t* slotName, Texmap* map, bool on)
{
    if (slot < 0) return;
    std::vector<SubMap>* maps = nullptr;
    SubMap& s = SubMapSlot(owner, slot, maps);
    s.name = slotName ? slotName : L"";
    s.map = map;
    s.on = on;
}

IParamBlock2* KovStandin_AddParamBlock(MtlBase* owner, BlockID id)
{
    auto& blocks = Blocks(owner);
    blocks.emplace_back(new StandinParamBlock(id));
    return blocks.back().get();
}

void KovStandin_AddParam(IParamBlock2* block, ParamID id, const wchar_t* internalName,
                         const wchar_t* displayName, ParamType2 type)
{
    auto* b = static_cast<StandinParamBlock*>(block);
    std::unique_ptr<StandinParamBlock::Param> p(new StandinParamBlock::Param);
    p->internalName = internalName ? internalName : L"";
    p->displayName = displayName ? displayName : L"";
    p->def.ID = id;
    p->def.type = type;
    p->def.int_name = p->internalName.c_str();
    b->params.push_back(std::move(p));
}

void KovStandin_SetParamFloat(IParamBlock2* block, ParamID id, TimeValue from, float value)
{
    if (auto* p = FindParam(block, id)) p->floatValue.Set(from, value);
}

void KovStandin_SetParamColor(IParamBlock2* block, ParamID id, TimeValue from, const Color& value)
{
    if (auto* p = FindParam(block, id)) p->colorValue.Set(from, value);
}

void KovStandin_SetParamInt(IParamBlock2* block, ParamID id, int value)
{
    if (auto* p = FindParam(block, id)) p->intValue = value;
}

void KovStandin_SetParamTexmap(IParamBlock2* block, ParamID id, Texmap* value)
{
    if (auto* p = FindParam(block, id)) p->mapValue = value;
}

Texmap* KovStandin_AddBitmapTex(const wchar_t* name, const wchar_t* file, int channel)
{
    auto* map = Keep(new StandinBitmapTex(name, file));
    map->channel = channel;
    return map;
}

void KovStandin_SetBitmapState(Texmap* map, int state)
{
    if (auto* b = dynamic_cast<StandinBitmapTex*>(map)) b->state = state;
}

Texmap* KovStandin_AddProceduralMap(const wchar_t* name, Class_ID classId, int channel, BMM_Color_64 color)
{
    auto* map = Keep(new StandinProceduralMap(name, classId, color));
    map->channel = channel;
    return map;
}

void KovStandin_SetProceduralColor(Texmap* map, BMM_Color_64 color)
{
    if (auto* p = dynamic_cast<kovstandin::StandinProceduralMap*>(map)) p->color = color;
}

void KovStandin_SetUVTransform(Texmap* map, const Matrix3& uvTransform)
{
    WithTexmap(map, [&](auto& m) { m.uvTransform = uvTransform; });
}

}  // extern "C"
