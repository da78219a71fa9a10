// The material table of one node at one time: which faces wear which
// converted material, the map channel of each texture and the transform of
// the texture coordinates. The mesh export and the deformable export build
// one per node with NodeMaterials::Create and destroy it after the node's
// mesh parts are written.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "MaxIncludes.h"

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
};

// The material table of one node at one time. A face's slot is its
// material ID modulo slotCount; slotToEntry gives the slot's index in
// entries (-1 while no face of the slot has been met); entries are dense
// from index 0 in the order of their first face, one per distinct
// sub-material, and owned by the table.
class NodeMaterials {
public:
    static constexpr std::uint32_t MaxSlots = 128;

    // The table of node's material for the faces of mesh at time; the caller
    // owns it.
    static std::unique_ptr<NodeMaterials> Create(const Mesh& mesh, INode* node, TimeValue time);

    NodeMaterials(const Mesh& mesh, INode* node, TimeValue time);
    NodeMaterials(const NodeMaterials&) = delete;
    NodeMaterials& operator=(const NodeMaterials&) = delete;
    ~NodeMaterials();

    std::uint32_t slotCount;  // 1 to 128
    std::array<std::int32_t, MaxSlots> slotToEntry;
    std::array<std::unique_ptr<MaterialEntry>, MaxSlots> entries;
};

// The folder for baked textures: the "ResourceFolder" of the version-10
// installation followed by "/textures/" ("/textures/" alone without one).
MSTR GetTexturesFolder();
