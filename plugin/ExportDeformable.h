// Deformable export: a node whose mesh changes over the animation range is
// sampled at every frame, cut into material parts like a plain mesh, and
// each part's frame meshes are gathered into one deformable animation.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "MaxIncludes.h"
#include "Options.h"
#include "Utilities.h"

class Mesh;
class NodeMaterials;
class SplitVertexTable;
class VertexNormal;

namespace kov {
class DeformableAnimation;
class TriangleObject;
}  // namespace kov

// The deformable export of one node.
class DeformExportJob {
public:
    DeformExportJob(INode* node, TimeValue startTime, TimeValue endTime, TimeValue currentTime,
                    std::int32_t ticksPerFrame, Interface* ip, std::shared_ptr<Kov::Options> options);

    // One animation per material entry that gave a mesh in any frame, in
    // entry order; writes nothing. Stops sampling when the user cancels.
    std::vector<std::shared_ptr<kov::DeformableAnimation>> Run();

    // The mesh "temp" of one entry at one frame, without a material; null
    // when no slot maps to the entry or it has no face. Leaves the split
    // table's records in place.
    std::shared_ptr<kov::TriangleObject> BuildEntryMesh(const Mesh& mesh, std::uint32_t entryIndex,
                                                        const NodeMaterials& nodeMaterials,
                                                        SplitVertexTable& splitTable,
                                                        const std::vector<VertexNormal>& normals,
                                                        const Matrix3& M);

    INode* node;  // borrowed
    TimeValue startTime;
    TimeValue endTime;  // inclusive
    TimeValue currentTime;
    std::int32_t ticksPerFrame;
    Interface* ip;  // borrowed; asked for the cancel flag
    std::shared_ptr<Kov::Options> options;
    // For each animation of the last Run, in its order, the errors of the
    // material it wears (MaterialEntry::errors).
    std::vector<std::vector<std::string>> materialErrors;
    // What the run's frames left out or replaced, over all frames.
    ReplacedValues replaced;
    bool cancelled = false;  // Run stopped on the user's cancel
};
