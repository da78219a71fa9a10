// Mesh export: one triangle object per material entry of a geometry node,
// written in entry order with the entry's material.
#include <memory>
#include <string>
#include <vector>

#include "MeshParts.h"
#include "SceneExporter.h"
#include "SmartMaterial.h"
#include "TriangleObject.h"
#include "Utilities.h"
#include "kovSceneapi_oo.h"

// Writes a geometry node at the current time as one triangle object per material entry. ExportMesh
// prepares the mesh once and hands it to ExportMeshPart for each entry, which builds the part,
// gives it its material, writes it and clears the shared split table for the next one. Values
// replaced on the way are collected over all parts and reported once at the end.
bool SceneExporter::ExportMesh(INode* node)
{
    if (updateMode && changedNodes.count(node) == 0) return false;
    const TimeValue t = currentTime;

    const std::unique_ptr<PreparedMesh> prepared = PrepareMesh(node, t, options->bones, [&](Object* obj) {
        // Skipped nodes still widen the scene bounds.
        WidenSceneBounds(node, obj);
        // Later frame files hold only the meshes that change at their time.
        return !(animationMode && obj->ObjectValidity(t).Start() != t && t != startTime);
    });
    if (!prepared) return false;

    // A false from ExportMeshPart ends the loop; a null part by itself does not.
    for (std::uint32_t entryIndex = 0; entryIndex < prepared->nodeMaterials->slotCount; ++entryIndex)
        if (!ExportMeshPart(node, prepared->mesh, *prepared->splitTable, entryIndex, prepared->normals,
                            *prepared->nodeMaterials, prepared->M, &prepared->replaced))
            break;
    if (!prepared->replaced.empty()) sceneApi->error(prepared->replaced.Text(WideToNarrow(node->GetName())));
    // True even if no entry had a face to write.
    return true;
}

bool SceneExporter::ExportMeshPart(INode* node, const Mesh& mesh, SplitVertexTable& table,
                                   std::uint32_t entryIndex, const std::vector<VertexNormal>& normals,
                                   const NodeMaterials& nodeMaterials)
{
    // No collector is passed here, so the part reports its replaced values itself.
    return ExportMeshPart(node, mesh, table, entryIndex, normals, nodeMaterials,
                          ObjectToNodeMatrix(node, currentTime));
}

bool SceneExporter::ExportMeshPart(INode* node, const Mesh& mesh, SplitVertexTable& table,
                                   std::uint32_t entryIndex, const std::vector<VertexNormal>& normals,
                                   const NodeMaterials& nodeMaterials, const Matrix3& M,
                                   ReplacedValues* replaced)
{
    std::shared_ptr<kov::TriangleObject> part;
    ReplacedValues own;
    const std::string name = WideToNarrow(node->GetName());
    const bool mapped = BuildMeshPart(mesh, entryIndex, nodeMaterials, table, normals, M, name, part,
                                      replaced ? *replaced : own);
    if (part) {
        const MaterialEntry& entry = *nodeMaterials.entries[entryIndex];
        for (const std::string& error : entry.errors) sceneApi->error(NodeError(node->GetName(), error));
        part->setMaterial(entry.material);
        part->write(*sceneApi);
        // Must follow the write: the swap takes the part's arrays away and leaves them in the
        // scratch space for the next part.
        part->swapArrays(table.scratch.arrays);
    }
    if (!own.empty()) sceneApi->error(own.Text(name));
    // Done for a null part too, since building may have left records behind.
    table.Clear();
    return mapped;
}
