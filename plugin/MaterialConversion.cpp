// Host materials to smart materials: the material table of a node, the
// conversion of each material class, bitmap textures by path and procedural
// maps baked into PNG files in the renderer's texture folder.
#include <cstdio>
#include <climits>
#include <cstdlib>
#include <cwchar>
#include <set>
#include <string>
#include <vector>

#include "NodeMaterials.h"
#include "Platform.h"
#include "RendererRegistry.h"
#include "SmartMaterial.h"
#include "Utilities.h"

namespace {

const Class_ID kFirstParamClass(0x37BF3F2F, 0x7034695C);
const Class_ID kNamedParamClass(0x3F2C5FAA, 0x750008BC);
const Class_ID kStandardClass(DMTL_CLASS_ID, 0);
const Class_ID kBitmapTexClass(BMTEX_CLASS_ID, 0);

// Sub-map slots and parameter blocks looked at, at most.
const int kMaxSubMaps = 20;
const int kMaxBlockIds = 20;

const int kBakeSize = 1024;

// Names of TextureSlot in baked file names.
const wchar_t* const kSlotNames[] = {L"diffuse", L"bump", L"specular", L"opacity"};

UVChannelIndex ChannelIndex(TextureSlot slot)
{
    switch (slot) {
        case DiffuseSlot:
            return DiffuseChannel;
        case BumpSlot:
            return BumpChannel;
        case SpecularSlot:
            return SpecularChannel;
        case OpacitySlot:
            break;
    }
    return OpacityChannel;
}

// Every texture file baked while the host runs; each is rendered once.
std::set<MSTR>& BakedFiles()
{
    static std::set<MSTR> files;
    return files;
}

// The localised names (what the 2022 SDK's defaulted argument asks for).
MSTR SlotName(MtlBase* owner, int i) { return owner->GetSubTexmapSlotName(i); }

MSTR DisplayName(IParamBlock2* block, ParamID id) { return block->GetLocalName(id, -1); }

bool Is(const MSTR& text, const wchar_t* name) { return std::wcscmp(text.data(), name) == 0; }

// The name or the name followed by " Map".
bool IsOrMap(const MSTR& text, const wchar_t* name)
{
    return Is(text, name) || Is(text, (std::wstring(name) + L" Map").c_str());
}

// The sub-map slots looked at: the first twenty the material has.
int SubMapCount(MtlBase* owner)
{
    const int n = owner->NumSubTexmaps();
    return n < kMaxSubMaps ? n : kMaxSubMaps;
}

// Deletes the bitmap a map is baked into on every way out.
struct BakedBitmap {
    explicit BakedBitmap(Bitmap* b) : bitmap(b) {}
    ~BakedBitmap()
    {
        if (bitmap) bitmap->DeleteThis();
    }
    BakedBitmap(const BakedBitmap&) = delete;
    BakedBitmap& operator=(const BakedBitmap&) = delete;
    Bitmap* bitmap;
};

void Bake(Texmap* map, const MSTR& file)
{
    BitmapInfo info;
    info.SetName(file.data());
    info.SetWidth(WORD(kBakeSize));
    info.SetHeight(WORD(kBakeSize));
    info.SetType(BMM_TRUE_32);
    BakedBitmap baked(TheManager->Create(&info));
    if (!baked.bitmap) return;
    map->RenderBitmap(0, baked.bitmap, 1.0f, FALSE);
    // The format follows from the file's extension; failures are not
    // detected, and the file stays recorded as baked.
    baked.bitmap->OpenOutput(&info);
    baked.bitmap->Write(&info, DWORD(BMM_SINGLEFRAME));
    baked.bitmap->Close(&info, 0);
}

// The material's name as a file name in the texture folder: separators and
// the other characters that Windows does not allow in a file name become
// '_', so that a name never reaches outside the folder.
MSTR FileNamePart(const MSTR& name)
{
    std::wstring part(name.data());
    for (wchar_t& c : part) {
        if (c < 0x20 || std::wcschr(L"\\/:*?\"<>|", c)) c = L'_';
    }
    return MSTR(part.c_str());
}

// The node name for "%ls": characters that the runtime's conversion cannot
// express become '?', so that the conversion never fails and the rest of
// the name stays.
std::wstring PrintableName(const wchar_t* name)
{
    std::wstring out;
    for (const wchar_t* c = name; *c; ++c) {
        char bytes[MB_LEN_MAX];
        out += std::wctomb(bytes, *c) == -1 ? L'?' : *c;
    }
    std::wctomb(nullptr, 0);
    return out;
}

}  // namespace

MSTR GetTexturesFolder()
{
    std::wstring folder;
    kov::RegKey key = kov::RegKey::open(HKEY_LOCAL_MACHINE, RendererRegistry::baseKeyName() + L"Tessaro 10");
    if (key) kov::readRegistryText(key.get(), L"ResourceFolder", 0, folder, true);
    folder += L"/textures/";
    return MSTR(folder.c_str());
}

MaterialEntry::MaterialEntry(Mtl* mtl, TimeValue t)
    : uvTransform(IdentityMatrix3()), source(mtl), uvChannel{{-1, -1, -1, -1}}, name{}, time(t)
{
}

MaterialEntry::~MaterialEntry() {}

void MaterialEntry::Convert(const Mesh& mesh, Mtl* mtl)
{
    uvTransform = IdentityMatrix3();
    material = std::make_shared<kov::SmartMaterial>(WideToNarrow(mtl->GetName().data()));
    const Class_ID cls = mtl->ClassID();
    if (cls == kFirstParamClass) {
        if (IParamBlock2* colors = mtl->GetParamBlockByID(1)) {
            const Color c = colors->GetColor(1, time, 0);
            material->setDiffuseColor(c.r, c.g, c.b);
            material->setSpecularColor(c.r, c.g, c.b);
        }
        if (IParamBlock2* maps = mtl->GetParamBlockByID(4)) {
            if (maps->GetInt(150, 0) != 0) AddTexture(mtl, mesh, maps->GetTexmap(100, 0), DiffuseSlot);
            if (maps->GetInt(153, 0) != 0) AddTexture(mtl, mesh, maps->GetTexmap(103, 0), BumpSlot);
        }
    } else if (cls == kNamedParamClass) {
        IParamBlock2* block = mtl->GetParamBlockByID(0);
        if (!block) return;
        const int count = block->NumParams();
        for (int i = 0; i < count; ++i) {
            const ParamID id = ParamID(i);
            const MSTR paramName = DisplayName(block, id);
            const ParamType2 type = block->GetParameterType(id);
            if (i == 5) material->setBumpStrength(block->GetFloat(5, time) * 0.05f);
            if (type != TYPE_TEXMAP) continue;
            Texmap* map = block->GetTexmap(id, 0);
            if (Is(paramName, L"texmap_bump"))
                AddTexture(mtl, mesh, map, BumpSlot);
            else if (Is(paramName, L"texmap_diffuse_color"))
                AddTexture(mtl, mesh, map, DiffuseSlot);
            else if (Is(paramName, L"texmap_specular_glossiness"))
                AddTexture(mtl, mesh, map, SpecularSlot);
        }
    } else if (cls == kStandardClass) {
        ConvertStandard(mesh, mtl);
    } else {
        ConvertGeneric(mesh, mtl);
    }
}

void MaterialEntry::ConvertStandard(const Mesh& mesh, Mtl* mtl)
{
    StdMat2* standard = static_cast<StdMat2*>(mtl);
    const Color d = standard->GetDiffuse(time);
    material->setDiffuseColor(d.r, d.g, d.b);
    const Color s = standard->GetSpecular(time) * standard->GetShinStr(time);
    material->setSpecularColor(s.r, s.g, s.b);
    const int count = SubMapCount(mtl);
    for (int i = 0; i < count; ++i) {
        const MSTR slotName = SlotName(mtl, i);
        Texmap* map = mtl->GetSubTexmap(i);
        if (!standard->MapEnabled(i)) continue;
        if (Is(slotName, L"Diffuse Color"))
            AddTexture(mtl, mesh, map, DiffuseSlot);
        else if (Is(slotName, L"Opacity"))
            AddTexture(mtl, mesh, map, OpacitySlot);
        else if (Is(slotName, L"Bump"))
            AddTexture(mtl, mesh, map, BumpSlot);
        else if (Is(slotName, L"Specular Color") || Is(slotName, L"Specular Level"))
            AddTexture(mtl, mesh, map, SpecularSlot);
    }
}

void MaterialEntry::ConvertGeneric(const Mesh& mesh, Mtl* mtl)
{
    const Color d = mtl->GetDiffuse(0, FALSE);
    material->setDiffuseColor(d.r, d.g, d.b);
    const Color s = mtl->GetSpecular(0, FALSE) * mtl->GetShininess(0, FALSE);
    material->setSpecularColor(s.r, s.g, s.b);

    for (int b = 0; b < kMaxBlockIds; ++b) {
        IParamBlock2* block = mtl->GetParamBlockByID(BlockID(b));
        if (!block) continue;
        const int count = block->NumParams();
        for (int i = 0; i < count; ++i) {
            const ParamID id = block->IndextoID(i);
            const ParamDef& def = block->GetParamDef(id);
            const wchar_t* internalName = def.int_name ? def.int_name : L"";
            if (std::wcscmp(internalName, L"bump_map_amt") == 0)
                material->setBumpStrength(block->GetFloat(id, 0));
            else if (def.type == TYPE_TEXMAP && std::wcscmp(internalName, L"bump_map") == 0)
                AddTexture(mtl, mesh, block->GetTexmap(id, 0), BumpSlot);
        }
    }

    const int count = SubMapCount(mtl);
    for (int i = 0; i < count; ++i) {
        const MSTR slotName = SlotName(mtl, i);
        Texmap* map = mtl->GetSubTexmap(i);
        if (!map || !mtl->SubTexmapOn(i)) continue;
        if (IsOrMap(slotName, L"Diffuse Color"))
            AddTexture(mtl, mesh, map, DiffuseSlot);
        else if (IsOrMap(slotName, L"Opacity"))
            AddTexture(mtl, mesh, map, OpacitySlot);
        else if (IsOrMap(slotName, L"Bump"))
            AddTexture(mtl, mesh, map, BumpSlot);
        else if (IsOrMap(slotName, L"Specular"))
            AddTexture(mtl, mesh, map, SpecularSlot);
    }
}

void MaterialEntry::AddTexture(Mtl* mtl, const Mesh& mesh, Texmap* map, TextureSlot slot)
{
    if (!map) return;
    const int channel = map->GetMapChannel();
    if (!mesh.mapSupport(channel)) return;
    const UVChannelIndex index = ChannelIndex(slot);
    uvChannel[index] = channel;

    std::string texture;
    if (map->ClassID() == kBitmapTexClass) {
        BitmapTex* bitmapTex = static_cast<BitmapTex*>(map);
        map->GetUVTransform(uvTransform);
        Bitmap* bitmap = bitmapTex->GetBitmap(time);
        if (!bitmap) return;
        BitmapInfo info(bitmapTex->GetMapName());
        if (!bitmap->GetImageInfo(&info)) return;
        texture = WideToNarrow(info.GetPathEx().GetResolvedAbsolutePath().GetCStr());
    } else {
        const MSTR file = GetTexturesFolder() + FileNamePart(mtl->GetName()) + MSTR(L"_") +
                          MSTR(kSlotNames[slot]) + MSTR(L".png");
        if (BakedFiles().insert(file).second) Bake(map, file);
        texture = WideToNarrow(file.data());
        uvChannel[index] = channel;
    }
    switch (slot) {
        case DiffuseSlot:
            material->setDiffuseTexture(texture);
            break;
        case BumpSlot:
            material->setBumpTexture(texture);
            break;
        case SpecularSlot:
            material->setSpecularTexture(texture);
            break;
        case OpacitySlot:
            material->setOpacityTexture(texture);
            break;
    }
}

void MaterialEntry::MakeEmptyMaterial(INode* node, int slot)
{
    const DWORD wire = node ? node->GetWireColor() : 0;
    const int r = int(wire & 0xFF);
    const int g = int((wire >> 8) & 0xFF);
    const int b = int((wire >> 16) & 0xFF);
    const std::wstring nodeName = PrintableName(node ? node->GetName() : L"");
    if (std::snprintf(name, sizeof name, "%ls - EmptyMaterial#%d : %d:%d:%d", nodeName.c_str(), slot, r, g,
                      b) < 0)
        name[0] = 0;
    material = std::make_shared<kov::SmartMaterial>(std::string(name));
    material->setDiffuseColor(float(r) / 255.0f, float(g) / 255.0f, float(b) / 255.0f);
}
