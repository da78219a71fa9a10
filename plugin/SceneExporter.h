// The export driver and the context of every conversion: one SceneExporter
// serves one export action. Export writes the host scene to a live
// connection, to one Zev file or to one Zev file per animation frame; the
// conversion of each kind of scene object is an operation of this class, in
// the source file of its kind.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "MaxIncludes.h"
#include "Options.h"

namespace kov {
class kovSceneapi_oo;
}

class LightConverter;
class ReplacedValues;
class Mesh;
class NodeMaterials;
class SplitVertexTable;
class VertexNormal;

class SceneExporter {
public:
    // Reads the host's current time, animation range and ticks per frame.
    SceneExporter(Interface* host, INode* root, std::shared_ptr<Kov::Options> exportOptions,
                  std::set<INode*> changed);
    SceneExporter(const SceneExporter&) = delete;
    SceneExporter& operator=(const SceneExporter&) = delete;
    virtual ~SceneExporter();

    // path: the chosen file, UTF-8 (the live forms ignore it). A failed live
    // connection and a file that cannot be written are told to the user in a
    // message box over the host's main window (a file export then leaves the
    // file that was there as it was). A file export that the user cancels
    // leaves it as it was too: in a per-frame export, the frame being
    // written when the cancel came; the frames finished before it stay. A per-frame export switches transform
    // and camera animations off while it writes its frames and puts both back
    // when it ends; it writes the render script once every frame file is
    // written. True when everything was sent or written; false after such a
    // failure or a cancel (the action handler then keeps its changed-node
    // set).
    bool Export(std::string path, bool update, bool toFile, bool animation);

    // One scene pass into writer: module, root group "object" with its flags
    // directive, cameras, then the hierarchy or the layers. Runs the
    // hair-and-fur texts around it; the delete text also when the pass is
    // left by an exception, which then goes on to the caller.
    void WriteScene(kov::kovSceneapi_oo* writer, bool adjustCamera, bool adjustEnvironment,
                    std::uint32_t flags);
    // Visits node and its subtree (node is a child unless it is the root);
    // true when anything in it exported an object.
    bool ExportHierarchy(INode* node, bool isChild);
    void ExportLayers();
    // Adds the number of nodes in node's subtree, node included, to nodeCount.
    void CountNodes(INode* node);

    // The node's object, its transform relative to its parent and its
    // transform animation; true when the object or a child exported anything.
    bool ExportNode(INode* node, bool childExported);
    // The same for the layer pass, with the world transform.
    bool ExportLayerNode(INode* node);

    // The conversions by kind, each given the node; true when they exported
    // anything.
    virtual bool ExportMesh(INode* node);
    virtual bool ExportDeformable(INode* node);
    virtual bool ExportLight(INode* node);
    virtual bool ExportShape(INode* node);
    // One material part of the node's mesh: false when no material slot
    // maps to the entry; leaves the split table empty.
    bool ExportMeshPart(INode* node, const Mesh& mesh, SplitVertexTable& splitTable, std::uint32_t entryIndex,
                        const std::vector<VertexNormal>& normals, const NodeMaterials& nodeMaterials);
    // The same with the node's matrix M from the object's space into its own
    // space, which the mesh export computes once for all parts. What the
    // part replaced is counted in replaced, which the caller tells; without
    // it the part writes its own error line.
    bool ExportMeshPart(INode* node, const Mesh& mesh, SplitVertexTable& splitTable, std::uint32_t entryIndex,
                        const std::vector<VertexNormal>& normals, const NodeMaterials& nodeMaterials,
                        const Matrix3& M, ReplacedValues* replaced = nullptr);
    // Every camera under node.
    virtual void ExportCameras(INode* node);
    // One camera node, written through sceneApi.
    void ExportCamera(INode* node);

    Interface* ip;                            // borrowed
    INode* rootNode;                          // borrowed
    kov::kovSceneapi_oo* sceneApi = nullptr;  // the output being written; null outside one
    std::int32_t nodeCount = 0;               // nodes one scene pass visits
    std::int32_t nodesDone = 0;               // nodes visited so far
    TimeValue startTime = 0;
    TimeValue endTime = 0;      // inclusive
    TimeValue currentTime = 0;  // time at which nodes are evaluated
    std::int32_t ticksPerFrame = 0;
    std::shared_ptr<Kov::Options> options;           // the plug-in's one options object
    std::set<INode*> changedNodes;                   // read in update mode
    std::unique_ptr<LightConverter> lightConverter;  // one per output
    Box3 sceneBounds;
    bool animationMode = false;  // a per-frame export is running
    bool updateMode = false;     // the "Update" action

    // The host's cancel flag; a cancel is remembered for the end of the
    // export.
    bool CancelRequested();

private:
    // The export path (which conversion) that a node's object at time 0
    // takes.
    enum class ObjectExport { None, Shape, Light, Deformable, Mesh };
    ObjectExport ExportOf(Object* obj, bool deformableAllowed) const;
    // The object dispatch of both node operations, by the super class of the
    // node's object at time 0.
    bool ExportObject(INode* node, Object* obj, bool deformableAllowed);
    // The cameras' pre-pass, which gathers what they need before the
    // hierarchy or layer pass has run: the sky light's image (into the light
    // converter) and the scene bounds, from the nodes that pass will visit,
    // in its order and by its filters (but not the update filter: the
    // cameras describe the whole scene).
    void PrePassScene();
    void PrePassNode(INode* node, bool deformableAllowed);
    // Adds the object's world bounds at currentTime to sceneBounds.
    void WidenSceneBounds(INode* node, Object* obj);
    // The node's world transform at currentTime (nodeTM) as its group
    // writes it (WrittenNodeTM, keyed when a transform animation follows);
    // a replacement is counted in replaced.
    Matrix3 WrittenTransform(INode* node, const Matrix3& nodeTM, bool keyed, ReplacedValues& replaced) const;
    // The node's transform animation relative to `written`, the transform
    // just written for it; parentRelative is false in the layer pass.
    // Keys that were not finite are written as the identity and counted in
    // replaced.
    void ExportTransformAnimation(INode* node, const Matrix3& written, bool parentRelative,
                                  ReplacedValues& replaced);
    // The progress bar after one more node.
    void NodeVisited(INode* node);
    // Replaces the light conversion context with a new one.
    void NewLightConverter();
    // One Zev file through a factory and a writer of its own; false when it
    // could not be written, which the user has been told, or when the user
    // cancelled its pass. Either way the file that was there stays as it
    // was.
    bool ExportFile(const std::string& path, bool adjust);
    // Both false when the output failed, which the user has been told.
    bool ExportLive(bool update);
    bool ExportFrames(const std::string& path);
    void RunScript(const MCHAR* text);
    // The message box for a file that could not be written: its name and
    // the reason, both UTF-8.
    void ReportFileFailure(const std::string& path, const std::string& reason);

    bool cancelled = false;  // the user cancelled during this export
};
