// The stand-in host's lights, their parameter blocks and sky maps, and the
// asset manager's search folders, as tests build them through
// kov_standin_lights.h.
#include <windows.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "maxapi.h"
#include "StandinBitmap.h"
#include "StandinHost.h"
#include "bitmap.h"
#include "kov_standin_lights.h"
#include "stdmat.h"

namespace kovstandin {
namespace {

// Lets tests build lights, parameter blocks, sky maps and asset folder lists, and answers the
// host's queries from the stored values. TheLights() owns the objects; the pointers that tests,
// lights and blocks hold to them are plain and end with KovStandin_ClearLights. The setters reach
// the concrete objects through Of(), so they must be given pointers made here. Intensity and
// colour temperature are keyed by time and read through KeyAt, and those reads are logged with the
// time and interval the caller passed.
std::wstring Span(TimeValue t, const Interval& valid)
{
    return Num(t) + L", " + Num(valid.Start()) + L", " + Num(valid.End());
}

// The value of the last key at or before t (of the first before all keys).
float KeyAt(const std::map<TimeValue, float>& keys, TimeValue t)
{
    if (keys.empty()) return 0.0f;
    // upper_bound finds the first key after t, so one step back gives the last at or before it.
    // With keys at 0 and 160, t = 100 reads key 0 and t = 160 reads key 160; t = -5 finds the
    // first key and must not step back.
    auto at = keys.upper_bound(t);
    if (at != keys.begin()) --at;
    return at->second;
}

// Has two bases so that one object can serve both as a light's parameter block and as an entry in
// its reference list. Values are found by ParamID only: enumeration reports no parameters even
// when some are set.
class StandinParamBlock final : public ReferenceTarget, public IParamBlock2 {
public:
    explicit StandinParamBlock(BlockID i) : id(i) {}
    ~StandinParamBlock() override {}

    SClass_ID SuperClassID() override { return PARAMETER_BLOCK2_CLASS_ID; }

    BlockID ID() override { return id; }
    int NumParams() override { return 0; }
    ParamID IndextoID(int) override { return -1; }
    ParamDef& GetParamDef(ParamID) override { return none; }
    ParamType2 GetParameterType(ParamID) override { return TYPE_FLOAT; }
#if MAX_VERSION_MAJOR >= 24
    MSTR GetLocalName(ParamID, int, bool) override { return MSTR(); }
#else
    MSTR GetLocalName(ParamID, int) override { return MSTR(); }
#endif
    Color GetColor(ParamID, TimeValue, int) override { return Color(); }
    int GetInt(ParamID, TimeValue, int) override { return 0; }
    float GetFloat(ParamID p, TimeValue, int) override
    {
        // find() is used because the index operator would add an entry for each id merely asked
        // about.
        auto it = floats.find(p);
        return it == floats.end() ? 0.0f : it->second;
    }
    Texmap* GetTexmap(ParamID p, TimeValue, int) override
    {
        auto it = maps.find(p);
        return it == maps.end() ? nullptr : it->second;
    }
    const MCHAR* GetStr(ParamID p, TimeValue, int) override
    {
        auto it = strings.find(p);
        // Null means the parameter was never set; one set to null reads as an empty string. The
        // pointer holds until the parameter is set again.
        return it == strings.end() ? nullptr : it->second.c_str();
    }

    BlockID id;
    std::map<ParamID, float> floats;
    std::map<ParamID, std::wstring> strings;
    std::map<ParamID, Texmap*> maps;
    // GetParamDef returns a reference, so the one answer for all ids has to live as long as the
    // block.
    ParamDef none{-1, L"", TYPE_FLOAT};
};

class StandinSkyBitmap final : public Bitmap {
public:
    explicit StandinSkyBitmap(std::wstring from) : file(std::move(from)) {}
    ~StandinSkyBitmap() override {}

    int Width() override { return 1; }
    int Height() override { return 1; }
    int PutPixels(int, int, int, const BMM_Color_64*) override { return 0; }
    BMMRES OpenOutput(BitmapInfo*) override { return BMMRES_ERRORTAKESPLACE; }
    BMMRES Write(BitmapInfo*, DWORD) override { return BMMRES_ERRORTAKESPLACE; }
    BMMRES Close(BitmapInfo*, int) override { return BMMRES_ERRORTAKESPLACE; }
    // Does nothing because the sky map owns this bitmap through a unique_ptr; deleting here would
    // free it twice.
    void DeleteThis() override {}

    std::wstring file;
};

class StandinSkyMap final : public BitmapTex {
public:
    StandinSkyMap(Class_ID c, std::wstring name) : classId(c), mapName(std::move(name)) {}
    ~StandinSkyMap() override {}

    SClass_ID SuperClassID() override { return TEXMAP_CLASS_ID; }
    Class_ID ClassID() override { return classId; }

    MSTR GetName() const override { return MSTR(L"Map"); }
    int NumSubTexmaps() override { return 0; }
    Texmap* GetSubTexmap(int) override { return nullptr; }
#if MAX_VERSION_MAJOR >= 24
    MSTR GetSubTexmapSlotName(int, bool) override { return MSTR(); }
#else
    MSTR GetSubTexmapSlotName(int) override { return MSTR(); }
#endif
    int SubTexmapOn(int) override { return 0; }
    IParamBlock2* GetParamBlockByID(BlockID) override { return nullptr; }
    int GetMapChannel() override { return 1; }
    // Leaves the caller's matrix as it was.
    void GetUVTransform(Matrix3&) override {}
    void RenderBitmap(TimeValue, Bitmap*, float, BOOL) override {}
    const MCHAR* GetMapName() override { return mapName.c_str(); }
    // Null when the map was made without a loaded file, even though GetMapName still gives a name.
    Bitmap* GetBitmap(TimeValue) override { return bitmap.get(); }

    Class_ID classId;
    std::wstring mapName;
    std::unique_ptr<StandinSkyBitmap> bitmap;
};

class StandinLight final : public LightscapeLight {
public:
    StandinLight(Class_ID c, int t) : classId(c), type(t) {}
    ~StandinLight() override {}

    SClass_ID SuperClassID() override { return LIGHT_CLASS_ID; }
    Class_ID ClassID() override { return classId; }
    Interval ObjectValidity(TimeValue) override { return FOREVER; }
    int IsDeformable() override { return 0; }
    // A light converts to its own class and to the one set by KovStandin_SetLightConvertible.
    int CanConvertToType(Class_ID c) override { return c == classId || c == convertible ? 1 : 0; }

    int NumRefs() override { return int(references.size()); }
    ReferenceTarget* GetReference(int i) override
    {
        return i >= 0 && size_t(i) < references.size() ? references[size_t(i)] : nullptr;
    }

    int Type() override { return type; }
    float GetIntensity(TimeValue t, Interval& valid) override
    {
        // The interval is logged as it came in and is not narrowed, so the caller gets it back
        // unchanged even when the intensity has several keys.
        Record(L"GetIntensity(" + Span(t, valid) + L")");
        return KeyAt(intensity, t);
    }
    Point3 GetRGBColor(TimeValue t, Interval& valid) override
    {
        Record(L"GetRGBColor(" + Span(t, valid) + L")");
        return color;
    }

    int GetDistribution() const override { return distribution; }
    float GetKelvin(TimeValue t, Interval& valid) override
    {
        Record(L"GetKelvin(" + Span(t, valid) + L")");
        return KeyAt(kelvin, t);
    }
    int GetShape(Point3* shapedata, int bufSize) const override
    {
        // A null buffer asks for the number of points. Otherwise at most bufSize points are copied
        // and that count is returned: a shape of 4 with a buffer of 2 yields 2.
        if (!shapedata) return int(shape.size());
        int n = 0;
        for (; n < bufSize && size_t(n) < shape.size(); ++n) shapedata[n] = shape[size_t(n)];
        return n;
    }
    float GetRadius(TimeValue, Interval&) override { return radius; }
    IParamBlock2* GetParamBlockByID(BlockID id) override
    {
        auto it = blocks.find(id);
        return it == blocks.end() ? nullptr : it->second;
    }

    Class_ID classId;
    Class_ID convertible;
    int type;
    int distribution = 0;
    Point3 color{1.0f, 1.0f, 1.0f};
    float radius = 0.0f;
    std::map<TimeValue, float> intensity;
    std::map<TimeValue, float> kelvin;
    std::vector<Point3> shape;
    // Not owned: the blocks belong to TheLights().
    std::map<BlockID, IParamBlock2*> blocks;
    std::vector<ReferenceTarget*> references;
};

struct Lights {
    std::vector<std::unique_ptr<StandinLight>> lights;
    std::vector<std::unique_ptr<StandinParamBlock>> blocks;
    std::vector<std::unique_ptr<StandinSkyMap>> maps;
    std::map<int, std::vector<std::wstring>> assetDirs;  // by kind
};

Lights& TheLights()
{
    static Lights lights;
    return lights;
}

// These casts are unchecked. Materials.cpp has its own, different StandinParamBlock, so a block
// made there must not be passed to the functions here.
StandinLight* Of(LightscapeLight* light) { return static_cast<StandinLight*>(light); }
StandinParamBlock* Of(IParamBlock2* block) { return static_cast<StandinParamBlock*>(block); }

}  // namespace

bool SkyImageFile(const std::wstring& name, std::wstring& file)
{
    for (const auto& map : TheLights().maps) {
        // A map with the right name but no loaded image does not end the search, so a later one of
        // the same name can still answer. On failure the caller's file is left unchanged.
        if (map->mapName != name || !map->bitmap) continue;
        file = map->bitmap->file;
        return true;
    }
    return false;
}

}  // namespace kovstandin

using kovstandin::Of;
using kovstandin::TheLights;

int kovstandin::AssetDirCount(int kind)
{
    const auto& dirs = TheLights().assetDirs;
    auto it = dirs.find(kind);
    return it == dirs.end() ? 0 : int(it->second.size());
}

const wchar_t* kovstandin::AssetDir(int i, int kind)
{
    const auto& dirs = TheLights().assetDirs;
    auto it = dirs.find(kind);
    // Tests the kind and both ends of the range before indexing, so a bad request gives null. A
    // valid pointer holds until the folders of that kind are replaced or cleared.
    if (it == dirs.end() || i < 0 || size_t(i) >= it->second.size()) return nullptr;
    return it->second[size_t(i)].c_str();
}

void KovStandin_ClearLights()
{
    TheLights().lights.clear();
    TheLights().blocks.clear();
    TheLights().maps.clear();
    TheLights().assetDirs.clear();
}

LightscapeLight* KovStandin_AddLight(Class_ID classId, int type)
{
    auto& lights = TheLights().lights;
    lights.emplace_back(new kovstandin::StandinLight(classId, type));
    // The pointer stays valid as more lights are added, because the vector moves only the
    // unique_ptrs and not the lights.
    return lights.back().get();
}

void KovStandin_SetLightConvertible(LightscapeLight* light, Class_ID classId)
{
    Of(light)->convertible = classId;
}

void KovStandin_SetLightIntensity(LightscapeLight* light, TimeValue t, float intensity)
{
    // A second value at the same time replaces the first.
    Of(light)->intensity[t] = intensity;
}

void KovStandin_SetLightKelvin(LightscapeLight* light, TimeValue t, float kelvin)
{
    Of(light)->kelvin[t] = kelvin;
}

void KovStandin_SetLightColor(LightscapeLight* light, Point3 color) { Of(light)->color = color; }

void KovStandin_SetLightDistribution(LightscapeLight* light, int distribution)
{
    Of(light)->distribution = distribution;
}

void KovStandin_SetLightRadius(LightscapeLight* light, float radius) { Of(light)->radius = radius; }

void KovStandin_SetLightShape(LightscapeLight* light, const Point3* points, int n)
{
    // A count of zero or less empties the shape, and points is then not read.
    Of(light)->shape.assign(points, points + (n > 0 ? n : 0));
}

void KovStandin_SetLightParamBlock(LightscapeLight* light, IParamBlock2* block)
{
    // Filed under the block's own id, so a second block with the same id replaces the first. The
    // block must not be null.
    Of(light)->blocks[block->ID()] = block;
}

void KovStandin_AddLightReference(LightscapeLight* light, ReferenceTarget* target)
{
    Of(light)->references.push_back(target);
}

// The two bases are unrelated, so the pointer has to go through the concrete class that has both.
ReferenceTarget* KovStandin_ParamBlockTarget(IParamBlock2* block) { return Of(block); }

IParamBlock2* KovStandin_NewLightParamBlock(BlockID id)
{
    auto& blocks = TheLights().blocks;
    blocks.emplace_back(new kovstandin::StandinParamBlock(id));
    return blocks.back().get();
}

void KovStandin_SetLightParamFloat(IParamBlock2* block, ParamID id, float value)
{
    Of(block)->floats[id] = value;
}

void KovStandin_SetLightParamStr(IParamBlock2* block, ParamID id, const wchar_t* value)
{
    Of(block)->strings[id] = value ? value : L"";
}

void KovStandin_SetLightParamTexmap(IParamBlock2* block, ParamID id, Texmap* map)
{
    Of(block)->maps[id] = map;
}

Texmap* KovStandin_NewSkyMap(Class_ID classId, const wchar_t* mapName, const wchar_t* loadedFrom)
{
    auto& maps = TheLights().maps;
    maps.emplace_back(new kovstandin::StandinSkyMap(classId, mapName ? mapName : L""));
    // Without loadedFrom the map keeps its name but has no bitmap. With it, SkyImageFile answers
    // mapName with this path, and the two may differ.
    if (loadedFrom) maps.back()->bitmap.reset(new kovstandin::StandinSkyBitmap(loadedFrom));
    return maps.back().get();
}

void KovStandin_SetAssetDirs(int kind, const wchar_t* const* dirs, int n)
{
    auto& list = TheLights().assetDirs[kind];
    // The new list replaces the old one for this kind; a count of zero leaves it empty.
    list.clear();
    // A null entry is kept as an empty string so that later folders keep their index.
    for (int i = 0; i < n; ++i) list.emplace_back(dirs[i] ? dirs[i] : L"");
}
