// The material table of a node: one entry per distinct sub-material that
// the node's faces wear, in the order of their first face.
#include "NodeMaterials.h"

#include "VertexNormals.h"

std::unique_ptr<NodeMaterials> NodeMaterials::Create(const Mesh& mesh, INode* node, TimeValue time)
{
    return std::unique_ptr<NodeMaterials>(new NodeMaterials(mesh, node, time));
}

NodeMaterials::NodeMaterials(const Mesh& mesh, INode* node, TimeValue time) : slotCount(1)
{
    slotToEntry.fill(-1);
    Mtl* mtl = node ? node->GetMtl() : nullptr;
    int subCount = mtl ? mtl->NumSubMtls() : 0;
    if (subCount < 0) subCount = 0;
    if (subCount > int(MaxSlots)) subCount = int(MaxSlots);
    slotCount = subCount > 1 ? std::uint32_t(subCount) : 1;

    std::uint32_t used = 0;
    const int faceCount = mesh.getNumFaces();
    for (int f = 0; f < faceCount; ++f) {
        // A face with a vertex outside the mesh is in no part, so its
        // material is not wanted either.
        if (!FaceInMesh(mesh, f)) continue;
        const std::uint32_t slot = std::uint32_t(mesh.faces[f].getMatID()) % slotCount;
        if (slotToEntry[slot] != -1) continue;
        Mtl* slotMtl = subCount > 0 ? mtl->GetSubMtl(int(slot)) : mtl;
        std::uint32_t i = 0;
        while (i < used && entries[i]->source != slotMtl) ++i;
        slotToEntry[slot] = std::int32_t(i);
        if (i < used) continue;
        entries[i].reset(new MaterialEntry(slotMtl, time));
        ++used;
        if (slotMtl)
            entries[i]->Convert(mesh, slotMtl);
        else
            entries[i]->MakeEmptyMaterial(node, int(slot));
    }
}

NodeMaterials::~NodeMaterials() {}
