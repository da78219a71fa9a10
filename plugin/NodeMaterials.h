// The material table of one node at one time: which faces wear which
// converted material, the map channel of each texture and the transform of
// the texture coordinates. The mesh export and the deformable export build
// one per node with NodeMaterials::Create and destroy it after the node's
// mesh parts are written.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "MaxIncludes.h"
#include "Utilities.h"

class Mesh;
class Mtl;
class Texmap;

namespace kov {
class SmartMaterial;
}

// The texture slots of a converted material.
enum TextureSlot { DiffuseSlot = 0, BumpSlot = 1, SpecularSlot = 2, OpacitySlot = 3 };

// Indices into MaterialEntry::uvChannel (not the order of TextureSlot).
enum UVChannelIndex { DiffuseChannel = 0, OpacityChannel = 1, BumpChannel = 2, SpecularChannel = 3 };

// One converted material.
class MaterialEntry {
public:
    MaterialEntry(Mtl* source, TimeValue time);
    MaterialEntry(const MaterialEntry&) = delete;
    MaterialEntry& operator=(const MaterialEntry&) = delete;
    ~MaterialEntry();

    // Makes `material` from a host material, by the material's class.
    void Convert(const Mesh& mesh, Mtl* mtl);
    // The host's standard material (class (2, 0)).
    void ConvertStandard(const Mesh& mesh, Mtl* mtl);
    // Every class without a conversion of its own.
    void ConvertGeneric(const Mesh& mesh, Mtl* mtl);
    // One texture map (may be null) for one slot; mtl's name names baked
    // files.
    void AddTexture(Mtl* mtl, const Mesh& mesh, Texmap* map, TextureSlot slot);
    // The plain material, in the node's wire colour, of faces without a
    // material in the given slot.
    void MakeEmptyMaterial(INode* node, int slot);
    // A texture's path for the scene (ScenePath); notes in errors a path
    // that had to stay UTF-8.
    std::string TexturePath(const wchar_t* path);

    // Applied to the texture coordinates of this material's faces; the UV
    // transform of the last bitmap texture handled, else the identity.
    Matrix3 uvTransform;
    // The host material the entry was made for; null for faces without one.
    // Borrowed.
    Mtl* source;
    // Host map channels by UVChannelIndex; -1 where the slot has no map.
    std::array<std::int32_t, 4> uvChannel;
    std::shared_ptr<kov::SmartMaterial> material;
    // The name of the empty material; unused by converted materials.
    char name[256];
    // When colours, parameters and bitmaps are evaluated.
    TimeValue time;
    // What the conversion had to leave out or could not write exactly (a
    // texture path in UTF-8, a map that was not baked), one text for each
    // "#error" line that the material's mesh writes for it.
    std::vector<std::string> errors;
    // Colours and strengths of the host material that were not finite and
    // were replaced; Convert tells them in one of the errors.
    ReplacedValues replaced;
};

// The material table of one node at one time. A face's slot is its
// material ID modulo slotCount; slotToEntry gives the slot's index in
// entries (-1 while no face of the slot has been met); entries are dense
// from index 0 in the order of their first face, one per distinct
// sub-material, and owned by the table.
//
// A face wears the sub-material the host renders for it: the sub-material
// of the node's material chosen by the face's ID modulo that material's
// count of sub-materials, and below it, through every Multi/Sub-Object
// material, the sub-material chosen by the same ID modulo that one's count,
// down to MaxNesting levels. slotCount is the least common multiple of the
// counts that the faces' IDs pass through (at least the node's material's
// own count), or 65536, where the slot is the ID itself, when that multiple
// is larger. Faces whose IDs reach a Multi/Sub-Object material below
// MaxNesting levels wear that material itself, told in an error of its
// entry.
class NodeMaterials {
public:
    static constexpr int MaxNesting = 64;

    // The table of node's material for the faces of mesh at time; the caller
    // owns it.
    static std::unique_ptr<NodeMaterials> Create(const Mesh& mesh, INode* node, TimeValue time);

    NodeMaterials(const Mesh& mesh, INode* node, TimeValue time);
    NodeMaterials(const NodeMaterials&) = delete;
    NodeMaterials& operator=(const NodeMaterials&) = delete;
    ~NodeMaterials();

    std::uint32_t slotCount;                // 1 to 65536
    std::vector<std::int32_t> slotToEntry;  // slotCount values
    std::vector<std::unique_ptr<MaterialEntry>> entries;
};

// The procedural maps baked during one export: each map is baked at most
// once while a scope lives, into a file of its own, and again in the scope
// of the next export. An export holds one scope from start to end.
class BakeScope {
public:
    BakeScope();
    ~BakeScope();
    BakeScope(const BakeScope&) = delete;
    BakeScope& operator=(const BakeScope&) = delete;
};

// The folder for baked textures: the "ResourceFolder" of the version-10
// installation followed by "/textures/" ("/textures/" alone without one).
MSTR GetTexturesFolder();
