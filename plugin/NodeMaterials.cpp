// The material table of a node: one entry per distinct sub-material that
// the node's faces wear, in the order of their first face.
#include "NodeMaterials.h"

#include <map>
#include <string>
#include <utility>

#include "Utilities.h"
#include "VertexNormals.h"

namespace {

const Class_ID kMultiMaterialClass(0x200, 0);

// Material IDs are 16 bits: with this many slots a face's slot is its ID.
const std::uint32_t kIdSlots = 0x10000;

// The material IDs an error line names, at most.
const size_t kListedIds = 8;

std::uint64_t Gcd(std::uint64_t a, std::uint64_t b)
{
    while (b != 0) {
        const std::uint64_t r = a % b;
        a = b;
        b = r;
    }
    return a;
}

// The least common multiple of slots and count, kIdSlots when that is
// larger: slots in which every ID that shares a slot picks the same
// sub-material of a material with count sub-materials.
std::uint32_t WidenSlots(std::uint32_t slots, std::uint32_t count)
{
    const std::uint64_t multiple = std::uint64_t(slots) / Gcd(slots, count) * count;
    return multiple > kIdSlots ? kIdSlots : std::uint32_t(multiple);
}

// What the faces of one material ID wear.
struct Worn {
    Mtl* mtl;
    // mtl is a Multi/Sub-Object material MaxNesting levels down, whose
    // sub-materials are not looked at.
    bool cut;
};

// The material that faces of material ID id wear under top, a material of
// topCount sub-materials (0: top itself, which may be null); slots grows by
// the counts of the Multi/Sub-Object materials passed below top.
Worn Resolve(Mtl* top, int topCount, std::uint32_t id, std::uint32_t& slots)
{
    if (topCount <= 0) return {top, false};
    Mtl* mtl = top->GetSubMtl(int(id % std::uint32_t(topCount)));
    for (int level = 1; mtl && mtl->ClassID() == kMultiMaterialClass; ++level) {
        const int count = mtl->NumSubMtls();
        if (count <= 0) break;
        if (level == NodeMaterials::MaxNesting) return {mtl, true};
        slots = WidenSlots(slots, std::uint32_t(count));
        mtl = mtl->GetSubMtl(int(id % std::uint32_t(count)));
    }
    return {mtl, false};
}

// The error of an entry whose faces of the given IDs stopped at a
// Multi/Sub-Object material too deep to follow.
std::string CutError(Mtl* mtl, const std::vector<std::uint32_t>& ids, std::int64_t faces)
{
    std::string list;
    for (size_t i = 0; i < ids.size() && i < kListedIds; ++i)
        list += (i ? ", " : "") + std::to_string(ids[i]);
    if (ids.size() > kListedIds) list += " and " + std::to_string(ids.size() - kListedIds) + " more";
    return std::to_string(faces) + " x faces of material ID" + (ids.size() > 1 ? "s " : " ") + list +
           " wear the Multi/Sub-Object material " + WideToNarrow(mtl->GetName().data()) + " nested " +
           std::to_string(NodeMaterials::MaxNesting) + " levels deep: its sub-materials are not used";
}

}  // namespace

std::unique_ptr<NodeMaterials> NodeMaterials::Create(const Mesh& mesh, INode* node, TimeValue time)
{
    return std::unique_ptr<NodeMaterials>(new NodeMaterials(mesh, node, time));
}

NodeMaterials::NodeMaterials(const Mesh& mesh, INode* node, TimeValue time) : slotCount(1)
{
    Mtl* mtl = node ? node->GetMtl() : nullptr;
    int subCount = mtl ? mtl->NumSubMtls() : 0;
    if (subCount < 0) subCount = 0;
    std::uint32_t slots = subCount > 1 ? WidenSlots(1, std::uint32_t(subCount)) : 1;

    // What each material ID of the faces wears, and on how many faces; a
    // face with a vertex outside the mesh is in no part, so its material is
    // not wanted either.
    struct IdUse {
        Worn worn;
        std::int64_t faces;
    };
    std::map<std::uint32_t, IdUse> ids;
    const int faceCount = mesh.getNumFaces();
    IdUse* last = nullptr;
    std::uint32_t lastId = 0;
    for (int f = 0; f < faceCount; ++f) {
        if (!FaceInMesh(mesh, f)) continue;
        const std::uint32_t id = std::uint32_t(mesh.faces[f].getMatID());
        if (!last || id != lastId) {
            auto found = ids.find(id);
            if (found == ids.end())
                found = ids.emplace(id, IdUse{Resolve(mtl, subCount, id, slots), 0}).first;
            last = &found->second;
            lastId = id;
        }
        ++last->faces;
    }

    slotCount = slots;
    slotToEntry.assign(slotCount, -1);
    for (int f = 0; f < faceCount; ++f) {
        if (!FaceInMesh(mesh, f)) continue;
        const std::uint32_t id = std::uint32_t(mesh.faces[f].getMatID());
        const std::uint32_t slot = id % slotCount;
        if (slotToEntry[slot] != -1) continue;
        Mtl* slotMtl = ids.at(id).worn.mtl;
        std::uint32_t i = 0;
        while (i < entries.size() && entries[i]->source != slotMtl) ++i;
        slotToEntry[slot] = std::int32_t(i);
        if (i < entries.size()) continue;
        entries.emplace_back(new MaterialEntry(slotMtl, time));
        if (slotMtl)
            entries[i]->Convert(mesh, slotMtl);
        else
            entries[i]->MakeEmptyMaterial(node, int(slot));
    }

    std::map<std::int32_t, std::pair<std::vector<std::uint32_t>, std::int64_t>> cut;
    for (const auto& use : ids) {
        if (!use.second.worn.cut) continue;
        auto& entryCut = cut[slotToEntry[use.first % slotCount]];
        entryCut.first.push_back(use.first);
        entryCut.second += use.second.faces;
    }
    for (const auto& entryCut : cut) {
        MaterialEntry& entry = *entries[size_t(entryCut.first)];
        entry.errors.push_back(CutError(entry.source, entryCut.second.first, entryCut.second.second));
    }
}

NodeMaterials::~NodeMaterials() {}
