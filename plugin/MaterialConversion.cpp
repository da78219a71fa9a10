// Host materials to smart materials: the material table of a node, the
// conversion of each material class, bitmap textures by path and procedural
// maps baked into PNG files in the renderer's texture folder.
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Log.h"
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

// File names as Windows compares them: ordinal, without regard to case.
struct FileNameLess {
    bool operator()(const std::wstring& a, const std::wstring& b) const
    {
        return CompareStringOrdinal(a.c_str(), int(a.size()), b.c_str(), int(b.size()), TRUE) ==
               CSTR_LESS_THAN;
    }
};

// A map's bake in the current export: its file, and why it was not
// written when it was not.
struct BakeRecord {
    MSTR file;
    bool written;
    std::string failure;
};

// The bakes of the current export, by map, and the file names given out.
struct Bakes {
    std::map<Texmap*, BakeRecord> maps;
    std::set<std::wstring, FileNameLess> files;
};

Bakes& CurrentBakes()
{
    static Bakes bakes;
    return bakes;
}

// The slot names are matched against the English names, so where the host
// offers it the name is asked for in its non-localised form.
MSTR SlotName(MtlBase* owner, int i) { return NonLocalizedSlotName(owner, i); }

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

// Renders the map into the file; empty when the file was opened, written
// and closed, else why not.
std::string Bake(Texmap* map, const MSTR& file)
{
    BitmapInfo info;
    info.SetName(file.data());
    info.SetWidth(WORD(kBakeSize));
    info.SetHeight(WORD(kBakeSize));
    info.SetType(BMM_TRUE_32);
    BakedBitmap baked(TheManager->Create(&info));
    if (!baked.bitmap) return "the host could not make the bitmap";
    map->RenderBitmap(0, baked.bitmap, 1.0f, FALSE);
    // The format follows from the file's extension.
    if (baked.bitmap->OpenOutput(&info) != BMMRES_SUCCESS) return "the file could not be opened";
    const bool written = baked.bitmap->Write(&info, DWORD(BMM_SINGLEFRAME)) == BMMRES_SUCCESS;
    const bool closed = baked.bitmap->Close(&info, 0) == BMMRES_SUCCESS;
    if (!written) return "the file could not be written";
    if (!closed) return "the file could not be closed";
    return std::string();
}

// The texture folder without its last separators, made when it is missing;
// empty when the folder is there, else why it is not.
std::string MakeFolder(const MSTR& folder)
{
    std::wstring path(folder.data());
    while (!path.empty() && (path.back() == L'/' || path.back() == L'\\')) path.pop_back();
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        if (attributes & FILE_ATTRIBUTE_DIRECTORY) return std::string();
        return "a file stands where the texture folder belongs";
    }
    if (CreateDirectoryW(path.c_str(), nullptr)) return std::string();
    return "the texture folder could not be made";
}

bool IsBlankOrDot(wchar_t c) { return c == L' ' || c == L'.'; }

// Whether Windows takes a file name that starts with the text for a device:
// the text up to its first dot, less trailing blanks, is a device name.
bool IsDeviceName(const std::wstring& text)
{
    std::wstring stem = text.substr(0, text.find(L'.'));
    while (!stem.empty() && stem.back() == L' ') stem.pop_back();
    for (wchar_t& c : stem)
        if (c >= L'a' && c <= L'z') c = wchar_t(c - L'a' + L'A');
    if (stem == L"CON" || stem == L"PRN" || stem == L"AUX" || stem == L"NUL") return true;
    if (stem.size() != 4 || (stem.compare(0, 3, L"COM") != 0 && stem.compare(0, 3, L"LPT") != 0))
        return false;
    const wchar_t digit = stem[3];
    return (digit >= L'0' && digit <= L'9') || digit == L'\u00B9' || digit == L'\u00B2' || digit == L'\u00B3';
}

// The material's name as the start of a file name in the texture folder:
// separators, the other characters Windows does not allow in a file name,
// characters above U+00FF and leading and trailing dots and blanks become
// '_', and a device name gets a '_' in front, so that a name never reaches
// outside the folder and the scene names the file that was written.
MSTR FileNamePart(const MSTR& name)
{
    std::wstring part(name.data());
    for (wchar_t& c : part) {
        if (c < 0x20 || c > 0xFF || std::wcschr(L"\\/:*?\"<>|", c)) c = L'_';
    }
    for (size_t i = 0; i < part.size() && IsBlankOrDot(part[i]); ++i) part[i] = L'_';
    for (size_t i = part.size(); i > 0 && IsBlankOrDot(part[i - 1]); --i) part[i - 1] = L'_';
    if (IsDeviceName(part)) part.insert(part.begin(), L'_');
    return MSTR(part.c_str());
}

// The longest file name a folder takes.
const size_t kMaxFileName = 255;

// Eight hex digits of a stable hash of the whole name (FNV-1a over its
// UTF-16 units), which tells apart long names cut to the same start.
std::wstring NameHash(const MSTR& name)
{
    std::uint32_t hash = 2166136261u;
    for (const wchar_t* c = name.data(); *c; ++c) {
        hash ^= std::uint32_t(*c);
        hash *= 16777619u;
    }
    wchar_t text[9];
    std::swprintf(text, sizeof text / sizeof text[0], L"%08x", unsigned(hash));
    return text;
}

// The first file of the folder, the name and the slot that no other map of
// this export has: Name_slot.png, then Name_slot_2.png and so on. A file
// name beyond 255 characters, or a path longer than the scene names whole,
// keeps the start of the name that fits, followed by '~' and the name's
// hash: Name~hash_slot.png. Empty when the folder leaves no room for that.
MSTR FreeFileName(const MSTR& folder, const MSTR& name, TextureSlot slot)
{
    const std::wstring dir(folder.data());
    const std::wstring part(FileNamePart(name).data());
    const std::wstring hash = L"~" + NameHash(name);
    const size_t pathRoom = kMaxSceneCharacters > dir.size() ? kMaxSceneCharacters - dir.size() : 0;
    const size_t room = pathRoom < kMaxFileName ? pathRoom : kMaxFileName;
    std::wstring file;
    for (int n = 1; file.empty() || CurrentBakes().files.count(file) != 0; ++n) {
        const std::wstring tail =
            L"_" + std::wstring(kSlotNames[slot]) + (n > 1 ? L"_" + std::to_wstring(n) : L"") + L".png";
        if (part.size() + tail.size() <= room) {
            file = dir + part + tail;
        } else {
            if (hash.size() + tail.size() >= room) return MSTR();
            file = dir + part.substr(0, room - hash.size() - tail.size()) + hash + tail;
        }
    }
    CurrentBakes().files.insert(file);
    return MSTR(file.c_str());
}

// The map's bake in this export: made at the first request, kept for the
// rest of the export.
const BakeRecord& BakeOnce(Texmap* map, Mtl* mtl, TextureSlot slot)
{
    Bakes& bakes = CurrentBakes();
    auto found = bakes.maps.find(map);
    if (found != bakes.maps.end()) return found->second;
    BakeRecord record{MSTR(), false, std::string()};
    const MSTR folder = GetTexturesFolder();
    if (std::wcscmp(folder.data(), L"/textures/") == 0) {
        record.failure = "no texture folder: the registry names no resource folder";
    } else {
        record.file = FreeFileName(folder, mtl->GetName(), slot);
        if (record.file.Length() == 0)
            record.failure = "the texture folder's path is too long for a file name";
        else
            record.failure = MakeFolder(folder);
        if (record.failure.empty()) record.failure = Bake(map, record.file);
        record.written = record.failure.empty();
    }
    if (!record.written) {
        FILE_LOG(logERROR) << "map of material " << WideToNarrow(mtl->GetName().data()) << " not baked"
                           << (record.file.Length() > 0 ? " into " + WideToNarrow(record.file.data()) : "")
                           << ": " << record.failure;
    }
    return bakes.maps.emplace(map, record).first->second;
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

// A UTF-8 text cut to at most size - 1 bytes, never inside a character.
void CopyWholeCharacters(char* buffer, size_t size, const std::string& text)
{
    size_t length = text.size() < size - 1 ? text.size() : size - 1;
    if (length < text.size())
        while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) --length;
    text.copy(buffer, length);
    buffer[length] = 0;
}

bool IsFinite(const Color& c) { return std::isfinite(c.r) && std::isfinite(c.g) && std::isfinite(c.b); }

// The host's diffuse colour; a colour that is not finite leaves the smart
// material's own.
void SetDiffuse(kov::SmartMaterial& material, const Color& c, ReplacedValues& replaced)
{
    if (IsFinite(c))
        material.setDiffuseColor(c.r, c.g, c.b);
    else
        replaced.Add("diffuse colour not finite, set to the default");
}

// The host's specular colour times its level; black when either is not
// finite, so that the material keeps its specular shader.
void SetSpecular(kov::SmartMaterial& material, const Color& c, float level, ReplacedValues& replaced)
{
    if (IsFinite(c) && std::isfinite(level)) {
        const Color s = c * level;
        material.setSpecularColor(s.r, s.g, s.b);
    } else {
        replaced.Add("specular colour not finite, set to black");
        material.setSpecularColor(0.0f, 0.0f, 0.0f);
    }
}

// A bump strength that is not finite leaves the smart material's own.
void SetBumpStrength(kov::SmartMaterial& material, float strength, ReplacedValues& replaced)
{
    if (std::isfinite(strength))
        material.setBumpStrength(strength);
    else
        replaced.Add("bump strength not finite, set to the default");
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

BakeScope::BakeScope() { CurrentBakes() = Bakes(); }

BakeScope::~BakeScope() { CurrentBakes() = Bakes(); }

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
            SetDiffuse(*material, c, replaced);
            SetSpecular(*material, c, 1.0f, replaced);
        }
        if (IParamBlock2* maps = mtl->GetParamBlockByID(4)) {
            if (maps->GetInt(150, 0) != 0) AddTexture(mtl, mesh, maps->GetTexmap(100, 0), DiffuseSlot);
            if (maps->GetInt(153, 0) != 0) AddTexture(mtl, mesh, maps->GetTexmap(103, 0), BumpSlot);
        }
    } else if (cls == kNamedParamClass) {
        IParamBlock2* block = mtl->GetParamBlockByID(0);
        const int count = block ? block->NumParams() : 0;
        for (int i = 0; i < count; ++i) {
            const ParamID id = ParamID(i);
            const MSTR paramName = DisplayName(block, id);
            const ParamType2 type = block->GetParameterType(id);
            if (i == 5) SetBumpStrength(*material, block->GetFloat(5, time) * 0.05f, replaced);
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
    if (!replaced.empty()) errors.push_back(replaced.Text("material " + WideToNarrow(mtl->GetName().data())));
}

void MaterialEntry::ConvertStandard(const Mesh& mesh, Mtl* mtl)
{
    StdMat2* standard = static_cast<StdMat2*>(mtl);
    SetDiffuse(*material, standard->GetDiffuse(time), replaced);
    const Color specular = standard->GetSpecular(time);
    SetSpecular(*material, specular, standard->GetShinStr(time), replaced);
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
    SetDiffuse(*material, mtl->GetDiffuse(0, FALSE), replaced);
    const Color specular = mtl->GetSpecular(0, FALSE);
    SetSpecular(*material, specular, mtl->GetShininess(0, FALSE), replaced);

    for (int b = 0; b < kMaxBlockIds; ++b) {
        IParamBlock2* block = mtl->GetParamBlockByID(BlockID(b));
        if (!block) continue;
        const int count = block->NumParams();
        for (int i = 0; i < count; ++i) {
            const ParamID id = block->IndextoID(i);
            const ParamDef& def = block->GetParamDef(id);
            const wchar_t* internalName = def.int_name ? def.int_name : L"";
            if (std::wcscmp(internalName, L"bump_map_amt") == 0)
                SetBumpStrength(*material, block->GetFloat(id, 0), replaced);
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
        if (!bitmapTex->GetBitmap(time)) return;
        BitmapInfo info(bitmapTex->GetMapName());
        if (TheManager->GetImageInfo(&info, bitmapTex->GetMapName()) != BMMRES_SUCCESS) return;
        texture = TexturePath(info.GetPathEx().GetResolvedAbsolutePath().GetCStr());
    } else {
        const BakeRecord& bake = BakeOnce(map, mtl, slot);
        if (!bake.written) {
            errors.push_back(std::string("the ") + WideToNarrow(kSlotNames[slot]) + " map of material " +
                             WideToNarrow(mtl->GetName().data()) + " is left out: " + bake.failure);
            return;
        }
        texture = TexturePath(bake.file.data());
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

std::string MaterialEntry::TexturePath(const wchar_t* path)
{
    bool utf8 = false;
    std::string texture = ScenePath(path, utf8);
    if (utf8) errors.push_back(Utf8PathError("texture", texture));
    return texture;
}

void MaterialEntry::MakeEmptyMaterial(INode* node, int slot)
{
    const DWORD wire = node ? node->GetWireColor() : 0;
    const int r = int(wire & 0xFF);
    const int g = int((wire >> 8) & 0xFF);
    const int b = int((wire >> 16) & 0xFF);
    const wchar_t* nodeName = node ? node->GetName() : L"";
    if (IsLatin1(nodeName)) {
        if (std::snprintf(name, sizeof name, "%ls - EmptyMaterial#%d : %d:%d:%d",
                          PrintableName(nodeName).c_str(), slot, r, g, b) < 0)
            name[0] = 0;
    } else {
        // Any other name in UTF-8, as WideToNarrow gives the node's own name.
        char suffix[64];
        std::snprintf(suffix, sizeof suffix, " - EmptyMaterial#%d : %d:%d:%d", slot, r, g, b);
        CopyWholeCharacters(name, sizeof name, WideToNarrow(nodeName) + suffix);
    }
    material = std::make_shared<kov::SmartMaterial>(std::string(name));
    material->setDiffuseColor(float(r) / 255.0f, float(g) / 255.0f, float(b) / 255.0f);
}
