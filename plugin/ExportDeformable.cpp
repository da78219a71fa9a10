// Deformable export: per-frame meshes gathered into one animation per
// material entry.
#include "ExportDeformable.h"

#include <map>
#include <string>

#include "DeformableAnimation.h"
#include "MeshParts.h"
#include "SceneExporter.h"
#include "SmartMaterial.h"
#include "TriangleObject.h"
#include "Utilities.h"
#include "kovSceneapi_oo.h"

DeformExportJob::DeformExportJob(INode* n, TimeValue start, TimeValue end, TimeValue current,
                                 std::int32_t ticks, Interface* host, std::shared_ptr<Kov::Options> opts)
    : node(n),
      startTime(start),
      endTime(end),
      currentTime(current),
      ticksPerFrame(ticks),
      ip(host),
      options(std::move(opts))
{
}

std::shared_ptr<kov::TriangleObject> DeformExportJob::BuildEntryMesh(
    const Mesh& mesh, std::uint32_t entryIndex, const NodeMaterials& nodeMaterials,
    SplitVertexTable& splitTable, const std::vector<VertexNormal>& normals, const Matrix3& M)
{
    std::shared_ptr<kov::TriangleObject> part;
    // The job's own replaced is handed in, so what the parts of all frames leave out adds up
    // there.
    BuildMeshPart(mesh, entryIndex, nodeMaterials, splitTable, normals, M, "temp", part, replaced);
    return part;
}

// Frames form the outer loop and material entries the inner one, so the mesh is prepared once per
// frame and an entry's animation grows by at most one mesh per frame. An entry that first gives a
// mesh in a later frame gets its animation then.
std::vector<std::shared_ptr<kov::DeformableAnimation>> DeformExportJob::Run()
{
    const std::string name = WideToNarrow(node->GetName());
    const float duration = AnimationDuration(startTime, endTime, ticksPerFrame);

    std::int32_t frameCounter = 0;
    std::map<std::uint32_t, std::shared_ptr<kov::DeformableAnimation>> animations;
    std::map<std::uint32_t, std::vector<std::string>> errors;

    for (const TimeValue t : FrameRange(startTime, endTime, ticksPerFrame)) {
        // Cancelling leaves the loop, not the method: the animations gathered up to this frame are
        // still returned, and ExportDeformable writes them.
        if (ip->GetCancel()) {
            cancelled = true;
            break;
        }
        // The frame counter guard: the counter advances for every frame
        // visited, whatever the frame gave.
        std::int32_t* counter = &frameCounter;
        ScopeGuard frameCounterGuard([counter]() { ++*counter; });

        const std::unique_ptr<PreparedMesh> prepared = PrepareMesh(node, t, options->bones, nullptr);
        // The guard still counts this frame, so frame numbers keep their gaps: if the second of
        // three frames gives no mesh, the others have 0 and 2.
        if (!prepared) continue;
        const NodeMaterials& nodeMaterials = *prepared->nodeMaterials;
        replaced.Merge(prepared->replaced);
        const std::int32_t time = AnimationKeyTime(t, startTime, ticksPerFrame);

        for (std::uint32_t entryIndex = 0; entryIndex < nodeMaterials.entries.size(); ++entryIndex) {
            std::shared_ptr<kov::TriangleObject> part =
                BuildEntryMesh(prepared->mesh, entryIndex, nodeMaterials, *prepared->splitTable,
                               prepared->normals, prepared->M);
            // The entries of a frame share one table, so it is emptied before the next entry, and
            // ahead of the null check so that an entry without a mesh is covered too.
            prepared->splitTable->Clear();
            // An entry without faces this frame gives no mesh; the later
            // entries still do.
            if (!part) continue;
            // The lookup inserts a null animation for a new entry, so it must stay behind the
            // check on part; otherwise an entry without any mesh would reach the result as a null
            // pointer.
            std::shared_ptr<kov::DeformableAnimation>& animation = animations[entryIndex];
            const bool created = !animation;
            if (created) animation = std::make_shared<kov::DeformableAnimation>(name, 0.0f, duration);
            animation->addFrame(kov::DeformableAnimation::Frame{part, frameCounter});
            animation->addTimestamp(time);
            // An animation keeps the material of the frame that made it.
            if (created) {
                animation->setMaterial(nodeMaterials.entries[entryIndex]->material);
                errors[entryIndex] = nodeMaterials.entries[entryIndex]->errors;
            }
        }
    }

    std::vector<std::shared_ptr<kov::DeformableAnimation>> result;
    materialErrors.clear();
    // The map runs in ascending entry number and both lists grow together, so materialErrors[i]
    // belongs to result[i].
    for (auto& entry : animations) {
        result.push_back(entry.second);
        materialErrors.push_back(errors[entry.first]);
    }
    return result;
}

bool SceneExporter::ExportDeformable(INode* node)
{
    if (updateMode && changedNodes.count(node) == 0) return false;
    DeformExportJob job(node, startTime, endTime, currentTime, ticksPerFrame, ip, options);
    const std::vector<std::shared_ptr<kov::DeformableAnimation>> animations = job.Run();
    // Only set, never cleared here, so a cancel noted earlier is kept.
    if (job.cancelled) cancelled = true;
    for (size_t i = 0; i < animations.size(); ++i) {
        for (const std::string& error : job.materialErrors[i])
            sceneApi->error(NodeError(node->GetName(), error));
        animations[i]->write(*sceneApi);
    }
    if (!job.replaced.empty()) sceneApi->error(job.replaced.Text(WideToNarrow(node->GetName())));
    return !animations.empty();
}
